// The flags of the system power state (DeviceServices.h), on their own so
// that the shell's test seam, which keeps the state a test set, needs nothing
// else of the power calls.
#pragma once

#define POWER_NAME 0x00000001u
#define POWER_FORCE 0x00001000u
#define POWER_STATE_ON 0x00010000u
#define POWER_STATE_OFF 0x00020000u
#define POWER_STATE_CRITICAL 0x00040000u
#define POWER_STATE_BOOT 0x00080000u
#define POWER_STATE_IDLE 0x00100000u
#define POWER_STATE_SUSPEND 0x00200000u
#define POWER_STATE_UNATTENDED 0x00400000u
#define POWER_STATE_RESET 0x00800000u
#define POWER_STATE_USERIDLE 0x01000000u
#define PPN_UNATTENDEDMODE 0x00000003u
