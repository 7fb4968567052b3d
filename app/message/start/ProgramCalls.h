// The program's start-up fills, in this one place, every table through
// which a lower layer opens a window of a higher one: the engine's
// certificate question, the contacts' history chooser, the file browser's
// folder-name dialog, the mail list's and the main frame's message window,
// and the tables that are still filled here until they become plain calls.
#pragma once

#include "app/foundation/CallSlots.h"

// Called once by the entry point before the application starts.
void InstallProgramCalls();
// Every slot of those tables, named, with whether it is filled.
CallSlots ProgramCallSlots();
