// The import the user starts: plain mail files chosen, then imported into a
// folder of the current account behind the progress window. The runs
// themselves are the tasks' (MailFileRuns.h).
#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "app/mailops/MailTaskState.h"
#include "platform/base/WinTypes.h"
#include "platform/framework/CWnd.h"

// The most files one import takes.
constexpr int kImportFileLimit = 1000;

// UI entry: the user picks .eml files, which are imported with progress;
// the files that could not be taken are then named in a box of their own.
void ImportMessagesToFolder(CWnd* parent, DWORD folderId);
