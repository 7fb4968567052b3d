// The folder order files' text and the order they give the folder lists:
// apart from the current account, so that any bytes can be tried on them.
#include <algorithm>
#include <cstdint>

#include "app/mailops/FolderOperations.h"

void ApplyFolderOrder(const std::vector<unsigned long>& order, std::vector<QvFolderItem>* items) {
  auto position = [&order](const QvFolderItem& item) -> size_t {
    auto found = std::find(order.begin(), order.end(), item.folderId);
    return found == order.end() ? SIZE_MAX : static_cast<size_t>(found - order.begin());
  };
  // Stable: folders the file does not list stay in the engine's order.
  std::stable_sort(items->begin(), items->end(),
                   [&position](const QvFolderItem& a, const QvFolderItem& b) { return position(a) < position(b); });
}

std::vector<unsigned long> ParseFolderOrder(const std::string& bytes) {
  std::vector<unsigned long> ids;
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();
    const std::string line = bytes.substr(start, end - start);
    start = end + 1;
    // As the file was written: an optional sign and the digits of a 32-bit
    // "%d"; anything else on the line makes it no entry.
    size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    bool negative = false;
    if (i < line.size() && (line[i] == '-' || line[i] == '+')) negative = line[i++] == '-';
    const size_t digits = i;
    long long value = 0;
    while (i < line.size() && line[i] >= '0' && line[i] <= '9' && i - digits < 11) value = value * 10 + (line[i++] - '0');
    while (i < line.size() && (line[i] == '\r' || line[i] == ' ' || line[i] == '\t')) ++i;
    if (i == digits || i != line.size()) continue;
    if (negative) value = -value;
    if (value < INT32_MIN || value > INT32_MAX || value == 0) continue;
    ids.push_back(static_cast<uint32_t>(static_cast<int32_t>(value)));
  }
  return ids;
}
