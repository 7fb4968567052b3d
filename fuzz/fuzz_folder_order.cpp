// The folder order files ("\RTray.lst", "\STray.lst") are read back after
// crashes and may hold any bytes: the reader gives only ids the file names,
// never 0; what it gives, written again as the page writes it, reads back
// the same; and ordering a box's folders by it keeps every folder once,
// the listed ones first in the file's order, the rest in the engine's.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/mailops/FolderOperations.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::vector<unsigned long> order = ParseFolderOrder(bytes);
  // A line of one digit and its LF at the least.
  if (order.size() > size / 2 + 1) __builtin_trap();
  std::string again;
  for (unsigned long id : order) {
    if (id == 0 || id > UINT32_MAX) __builtin_trap();
    again += std::to_string(static_cast<int32_t>(static_cast<uint32_t>(id))) + "\n";
  }
  if (ParseFolderOrder(again) != order) __builtin_trap();

  // Folders 1..8 and the last ids the file names, in the engine's order.
  std::vector<QvFolderItem> items;
  for (unsigned long id = 1; id <= 8; ++id) items.push_back(QvFolderItem{L"", 0, 4, static_cast<DWORD>(id), false});
  for (size_t i = order.size() > 4 ? order.size() - 4 : 0; i < order.size(); ++i) {
    if (order[i] > 8) items.push_back(QvFolderItem{L"", 0, 4, static_cast<DWORD>(order[i]), false});
  }
  const std::vector<QvFolderItem> before = items;
  ApplyFolderOrder(order, &items);
  if (items.size() != before.size()) __builtin_trap();
  // Where each folder's id first stands in the file; past the end when it does not.
  const auto rank = [&order](DWORD id) {
    size_t i = 0;
    while (i < order.size() && order[i] != id) ++i;
    return i;
  };
  for (size_t i = 1; i < items.size(); ++i) {
    const size_t a = rank(items[i - 1].folderId), b = rank(items[i].folderId);
    if (a > b) __builtin_trap();
    // Unlisted folders keep the engine's order.
    if (a == order.size() && b == order.size() && items[i - 1].folderId > items[i].folderId) __builtin_trap();
  }
  for (const QvFolderItem& item : before) {
    size_t seen = 0;
    for (const QvFolderItem& now : items) seen += now.folderId == item.folderId;
    size_t wanted = 0;
    for (const QvFolderItem& was : before) wanted += was.folderId == item.folderId;
    if (seen != wanted) __builtin_trap();
  }
  return 0;
}
