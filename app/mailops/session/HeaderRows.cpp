#include "app/mailops/session/HeaderRows.h"

bool HeaderRows::Current(const Place& at) const {
  auto found = rows_.find(at.first);
  return found != rows_.end() && found->second.stamp == at.second;
}

void HeaderRows::Trim() {
  while (!order_.empty() && (rows_.size() > kHeaderCacheRows || !Current(order_.front()))) {
    if (Current(order_.front())) rows_.erase(order_.front().first);
    order_.pop_front();
  }
  // Rows dropped in the middle leave stale entries behind: past twice the
  // bound they are swept out.
  if (order_.size() > 2 * kHeaderCacheRows) {
    std::deque<Place> kept;
    for (const Place& at : order_) {
      if (Current(at)) kept.push_back(at);
    }
    order_.swap(kept);
  }
}

bool HeaderRows::Find(DWORD messageId, QvMailListItem* row) const {
  std::lock_guard<std::mutex> hold(lock_);
  auto found = rows_.find(messageId);
  if (found == rows_.end()) return false;
  *row = found->second.row;
  return true;
}

void HeaderRows::Add(const QvMailListItem& row) {
  std::lock_guard<std::mutex> hold(lock_);
  const uint64_t stamp = ++next_;
  rows_[row.messageId] = Entry{row, stamp};
  order_.emplace_back(row.messageId, stamp);
  Trim();
}

void HeaderRows::Drop(DWORD messageId) {
  std::lock_guard<std::mutex> hold(lock_);
  rows_.erase(messageId);
  Trim();
}

void HeaderRows::Clear() {
  std::lock_guard<std::mutex> hold(lock_);
  rows_.clear();
  order_.clear();
}

size_t HeaderRows::Count() const {
  std::lock_guard<std::mutex> hold(lock_);
  return rows_.size();
}
