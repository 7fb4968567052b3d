// Undo and redo of a document's edits, kept as whole copies of the document
// before each step with the selection it had: a step comes back exactly,
// whatever it touched (text, formats, pictures, rules, paragraph styles, the
// background). A run of typing, or of deleting, at one place is one step.
// The history is bounded by the characters its copies hold.
#pragma once

#include <cstddef>
#include <deque>
#include <optional>

#include "outside/Markwright/HtmlDocument.h"

namespace markwright {

class EditHistory {
 public:
  enum Kind { kOther, kTyping, kDeleting };
  struct State {
    Document doc;
    size_t anchor = 0;
    size_t caret = 0;
  };

  // Before an edit of `kind`: keeps the document as it is, unless the edit
  // continues the run of the step before.
  void Record(const Document& doc, size_t anchor, size_t caret, Kind kind);
  // After an edit: where a run would continue.
  void Edited(size_t caret) { runEnd_ = caret; }
  // The caret went elsewhere: the next edit starts a step of its own.
  void BreakRun() { runKind_ = kOther; }
  void Clear();

  bool CanUndo() const { return !undo_.empty(); }
  bool CanRedo() const { return !redo_.empty(); }
  // The state to go back (or forward) to; `current` is kept for the way back.
  std::optional<State> Undo(State current);
  std::optional<State> Redo(State current);

  // Bounds: steps, and characters held by all copies (the newest step stays
  // whatever its size, so the last edit can always be taken back).
  static constexpr size_t kMaxSteps = 100;
  static constexpr size_t kMaxHeldChars = 1u << 20;

 private:
  void Trim();
  static size_t SizeOf(const State& s) { return s.doc.Chars().size(); }
  std::deque<State> undo_;
  std::deque<State> redo_;
  size_t held_ = 0;
  Kind runKind_ = kOther;
  size_t runEnd_ = 0;
};

}  // namespace markwright
