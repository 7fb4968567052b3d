// The names of the private messages and commands, for the tests' message
// recorder: a failed sequence prints "kBackMessage", not "WM_USER+142". They
// come from the same rows as the constants, so every one is named.
#pragma once

#include <span>

#include "app/protocol/BoxCommands.h"
#include "app/protocol/Commands.h"
#include "app/protocol/MailListCommands.h"
#include "app/protocol/WindowMessages.h"

struct ProtocolName {
  const char* group;  // the kind of window that receives it
  UINT number;
  const char* name;
};

#define QV_NAME_ROW(group, name, number) {#group, name, #name},

inline std::span<const ProtocolName> PrivateMessageNames() {
#define QV_WINDOW_MESSAGE QV_NAME_ROW
  static constexpr ProtocolName kNames[] = {
#include "app/protocol/WindowMessages.inc"
  };
  return kNames;
}

// The commands of all windows: those between windows, the box screens' and the mail list's.
inline std::span<const ProtocolName> CommandNames() {
#define QV_COMMAND QV_NAME_ROW
  static constexpr ProtocolName kNames[] = {
#include "app/protocol/Commands.inc"
#define QV_COMMAND QV_NAME_ROW
#include "app/protocol/BoxCommands.inc"
#define QV_COMMAND QV_NAME_ROW
#include "app/protocol/MailListCommands.inc"
  };
  return kNames;
}

#undef QV_NAME_ROW
