// The mail lists' rows of the current session, made from the folder's
// header records on a miss and kept in the session's row cache
// (session/HeaderRows.h), which the kept folders' observer keeps true.
#pragma once

#include <cstddef>
#include <vector>

#include "app/mailops/QvMailListItem.h"
#include "app/mailops/session/HeaderRows.h"

// One row per listed id, in list order (cached rows reused, the folder's
// header records read once on the first miss). False with the error box when
// a row cannot be made; quietly false while the automatic receive waits.
bool LoadMessageHeaders(DWORD folderId, const std::vector<unsigned long>& ids, std::vector<QvMailListItem>* rows);
void DropCachedHeader(DWORD messageId);
void DropCachedHeadersOf(const std::vector<unsigned long>& ids);
void ClearHeaderCache();
size_t CachedHeaderCount();
bool IsHeaderCached(DWORD messageId);
