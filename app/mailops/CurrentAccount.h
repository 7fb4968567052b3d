// Switching the current account: opening one makes a new session of its
// objects and puts it in the old one's place, closing puts an empty one
// there. The session itself and what the program reads of it are below
// (session/UiSession.h), included here for the callers of both.
#pragma once

#include <string>

#include "app/foundation/QvMiddleError.h"
#include "app/mailops/session/UiSession.h"

// Closes the open account and opens `name` with its storage, rules and
// folders. Refused (false, nothing changed) off the owner thread and while a
// task works on the open account. When the named account cannot be opened,
// the account that was open stays open (or none); the name never stands
// without its engine objects.
bool OpenCurrentAccount(const std::wstring& name);
void CloseCurrentAccount();

// When the main frame goes: stops the background receive threads (waiting
// for them) and closes the account.
void ShutdownMailOperations();
