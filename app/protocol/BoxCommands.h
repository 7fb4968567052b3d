// Command ids of the box screens (the folder screen and the settings
// launcher); the rows, each with what it means, are in BoxCommands.inc.
#pragma once

#include "platform/base/WinTypes.h"

#define QV_COMMAND(group, name, number) constexpr UINT name = number;
#include "app/protocol/BoxCommands.inc"
