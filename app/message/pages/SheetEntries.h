// The message window's entries the reading pages open other windows of it
// through, filled at start-up (the window's sheet stands above its pages):
// compose to an address (`mailto`: the argument of a "mailto:" link, which
// may carry more than one address), and edit a stored message as a new one.
#pragma once

#include <cstdint>

#include "app/foundation/CallSlots.h"
#include "platform/framework/CString.h"

class CWnd;

struct SheetEntries {
  bool (*compose)(CWnd* owner, const CString& to, bool mailto) = nullptr;
  bool (*editAsNew)(CWnd* owner, uint32_t folder, uint32_t messageId) = nullptr;
};

void SetSheetEntries(const SheetEntries& entries);
const SheetEntries& GetSheetEntries();
CallSlots SheetEntrySlots();
