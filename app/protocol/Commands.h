// Command ids that travel between windows as WM_COMMAND: from a soft key or
// menu of one window to the page or field that answers them. The rows, each
// with what it means, are in Commands.inc.
#pragma once

#include "platform/base/WinTypes.h"

#define QV_COMMAND(group, name, number) constexpr UINT name = number;
#include "app/protocol/Commands.inc"
