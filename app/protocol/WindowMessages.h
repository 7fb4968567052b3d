// The program's private window messages: every message one of its windows
// sends or posts to another, by the kind of window that receives it. The
// rows, each with what it means, are in WindowMessages.inc.
#pragma once

#include "platform/ui/WinUser.h"

#define QV_WINDOW_MESSAGE(group, name, number) constexpr UINT name = number;
#define QV_PROTOCOL_VALUE(type, name, value) constexpr type name = value;
#include "app/protocol/WindowMessages.inc"
