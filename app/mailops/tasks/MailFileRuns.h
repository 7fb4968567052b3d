// The import and export runs the tasks make: plain mail files into a folder
// of an account, and messages of an account out as plain mail files. Each
// runs on the task's thread, on objects of its own of `account` (the account
// that was current when the task was made), and drives the engine's importer
// or exporter, which read and write the files themselves. Neither asks
// anything of the user: the windows around them are the dialogs' own.
#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "platform/base/WinTypes.h"

// Program error code: the exporter could not be made.
constexpr uint32_t kErrorNoExporter = 20498;

// A file that cannot be taken (unreadable, empty, not a mail) is set aside
// and the rest go on; the result is false only when nothing was imported of
// what was asked, or a cancel or a store failure stopped the run. `code` is
// the engine's reason (0 when the import was refused because another import
// or export runs). The files set aside: TakeImportFailures (MailTaskState.h).
bool ImportMessages(const std::wstring& account, DWORD folderId, const std::list<std::wstring>& files, HWND owner,
                    uint32_t* code);

// One file per message into `folder`. An id that cannot be opened fails the
// whole export before anything is written; `code` is then the store's reason.
bool ExportMessages(const std::wstring& account, const std::vector<unsigned long>& ids, const std::wstring& folder,
                    HWND owner, uint32_t* code);
