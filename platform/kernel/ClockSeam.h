// The clock's test seam: a fixed or shifted UTC clock and the time-zone bias.
// Unset, the clock is the host's real clock and the zone is JST.
#pragma once

#include <string>

#include "platform/base/WinTypes.h"

namespace qv::clock_seam {

// Fixes UTC at a moment (100 ns units since 1601); it stands still unless advanced.
QV_PLATFORM_API void FixAt(ULONGLONG fileTime);
// Moves the clock (fixed or real) on; GetTickCount follows.
QV_PLATFORM_API void Advance(LONGLONG milliseconds);
// Back to the real clock, no advance.
QV_PLATFORM_API void Clear();
// Minutes, UTC = local + bias; JST is -540.
QV_PLATFORM_API void SetBias(LONG minutes);
QV_PLATFORM_API void Reset();

// The device's clock is one for all its programs: a test that starts them
// names a clock file in $QVMAIL_DEVICE_CLOCK (made by MakeDeviceClock), and
// every process of the platform started with it adds the file's advance to
// its time of day (not to GetTickCount). Advancing the file touches it, so
// that a process waiting for a time hears of the change.
inline constexpr char kDeviceClockVariable[] = "QVMAIL_DEVICE_CLOCK";
QV_PLATFORM_API bool MakeDeviceClock(const std::string& hostPath);
QV_PLATFORM_API bool AdvanceDeviceClock(const std::string& hostPath, LONGLONG milliseconds);
// The clock file this process follows ("" for none).
QV_PLATFORM_API std::string DeviceClockFile();

// What the kernel's time functions read.
ULONGLONG NowFileTime();
LONGLONG Advanced();
LONG Bias();

}  // namespace qv::clock_seam
