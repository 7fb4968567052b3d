// The program's start-up fills, in this one place, every table through
// which a lower layer opens a window of a higher one: the engine's
// certificate question, the contacts' history chooser, the file browser's
// folder-name dialog, the mail list's and the main frame's message window,
// the reading pages' message sheet, and the mail tasks' runs (the receive
// and send ask the password dialog above them; the import, export and
// periodic passes run behind the progress window the tests replace).
#pragma once

#include "app/foundation/CallSlots.h"

// Called once by the entry point before the application starts.
void InstallProgramCalls();
// Every slot of those tables, named, with whether it is filled.
CallSlots ProgramCallSlots();
