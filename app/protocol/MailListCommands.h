// Command ids of the mail-list screen; the rows, each with what it means,
// are in MailListCommands.inc.
#pragma once

#include "platform/base/WinTypes.h"

#define QV_COMMAND(group, name, number) constexpr UINT name = number;
#include "app/protocol/MailListCommands.inc"
