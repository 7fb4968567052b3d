// Mail-list rows by message id, so a list does not read again the header
// records it has already turned into rows. At most kHeaderCacheRows rows,
// the oldest going first. Locked: a folder's change notification drops rows
// on whichever thread changes the store.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <unordered_map>
#include <utility>

#include "app/mailops/QvMailListItem.h"

constexpr size_t kHeaderCacheRows = 2000;

class HeaderRows {
 public:
  bool Find(DWORD messageId, QvMailListItem* row) const;
  void Add(const QvMailListItem& row);
  void Drop(DWORD messageId);
  void Clear();
  size_t Count() const;

 private:
  struct Entry {
    QvMailListItem row;
    uint64_t stamp = 0;
  };
  using Place = std::pair<DWORD, uint64_t>;
  bool Current(const Place& at) const;
  void Trim();

  mutable std::mutex lock_;
  // Rows by id, and the ids in the order they came for the bound (an entry
  // whose row was dropped or came again since is stale and skipped): a list
  // of 1,000 looks up every row, and scanning a bounded queue for each would
  // cost millions of comparisons an open.
  std::unordered_map<DWORD, Entry> rows_;
  std::deque<Place> order_;  // oldest first
  uint64_t next_ = 0;
};
