#include "outside/Markwright/HtmlEditHistory.h"

#include <utility>

namespace markwright {

void EditHistory::Record(const Document& doc, size_t anchor, size_t caret, Kind kind) {
  const bool joins = kind != kOther && kind == runKind_ && anchor == caret && caret == runEnd_ && !undo_.empty();
  runKind_ = kind;
  for (const State& s : redo_) held_ -= SizeOf(s);
  redo_.clear();
  if (joins) return;
  undo_.push_back(State{doc, anchor, caret});
  held_ += SizeOf(undo_.back());
  Trim();
}

void EditHistory::Trim() {
  while (undo_.size() > 1 && (undo_.size() > kMaxSteps || held_ > kMaxHeldChars)) {
    held_ -= SizeOf(undo_.front());
    undo_.pop_front();
  }
}

void EditHistory::Clear() {
  undo_.clear();
  redo_.clear();
  held_ = 0;
  runKind_ = kOther;
}

std::optional<EditHistory::State> EditHistory::Undo(State current) {
  if (undo_.empty()) return std::nullopt;
  runKind_ = kOther;
  State back = std::move(undo_.back());
  undo_.pop_back();
  held_ = held_ + SizeOf(current) - SizeOf(back);
  redo_.push_back(std::move(current));
  return back;
}

std::optional<EditHistory::State> EditHistory::Redo(State current) {
  if (redo_.empty()) return std::nullopt;
  runKind_ = kOther;
  State forward = std::move(redo_.back());
  redo_.pop_back();
  held_ = held_ + SizeOf(current) - SizeOf(forward);
  undo_.push_back(std::move(current));
  Trim();
  return forward;
}

}  // namespace markwright
