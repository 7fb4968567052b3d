// The Back message a screen hears (kBackMessage) and whether it leaves.
#pragma once

#include "app/protocol/WindowMessages.h"
#include "platform/ui/WinUser.h"

// The device's Back key deletes in an enabled field that holds text and
// leaves the screen only from an empty one; the desktop's Escape
// (kBackStepsOut) leaves whatever the field holds.
inline bool BackLeaves(WPARAM backParam, HWND field) {
  return backParam == kBackStepsOut || !(field && ::IsWindowEnabled(field) && ::GetWindowTextLengthW(field) > 0);
}
