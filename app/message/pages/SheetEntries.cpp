#include "app/message/pages/SheetEntries.h"

namespace {

SheetEntries g_entries;

}  // namespace

void SetSheetEntries(const SheetEntries& entries) { g_entries = entries; }

const SheetEntries& GetSheetEntries() { return g_entries; }

CallSlots SheetEntrySlots() {
  return {{"ViewSheetEntries.compose", g_entries.compose != nullptr},
          {"ViewSheetEntries.editAsNew", g_entries.editAsNew != nullptr}};
}
