// Power. The device's power and idle calls have nothing to drive here:
// they succeed and are counted. The system power state is kept: on at
// start; SetSystemPowerState moves it between on, the idle states and
// unattended (what a program may hold the device in), while suspend, off and
// reset have nothing to stop and leave it on.
#pragma once

#include "platform/base/WinTypes.h"
#include "platform/shell/PowerStates.h"
#include "platform/ui/Sound.h"

enum CEDEVICE_POWER_STATE { PwrDeviceUnspecified = -1, D0 = 0, D1, D2, D3, D4, PwrDeviceMaximum };

extern "C" {
QV_PLATFORM_API void SystemIdleTimerReset();
QV_PLATFORM_API HANDLE SetPowerRequirement(LPCWSTR device, CEDEVICE_POWER_STATE state, ULONG flags, LPVOID system,
                                           ULONG systemFlags);
QV_PLATFORM_API DWORD ReleasePowerRequirement(HANDLE requirement);
QV_PLATFORM_API BOOL PowerPolicyNotify(DWORD message, DWORD flags);
QV_PLATFORM_API DWORD SetSystemPowerState(LPCWSTR state, DWORD stateFlags, DWORD options);
// The state's name ("on", "unattended"...) into `buffer` (may be null) and
// its POWER_STATE_* flag into `flags`.
QV_PLATFORM_API DWORD GetSystemPowerState(LPWSTR buffer, DWORD chars, DWORD* flags);
}
