// Mail HTML through the HTML control's parser, layout and serialiser, then
// a few edits driven by the input. The model never holds more than its
// bounds, its last character is always a paragraph end, and what it writes
// reads back without growing beyond the paragraph ends that a rule joined to
// text by an edit takes again. Every edit leaves its step in the undo
// history: undone to the end it gives the loaded document back, and done
// again the edited one.
#include <cstdint>
#include <string>

#include "outside/Markwright/HtmlDocument.h"
#include "outside/Markwright/HtmlEditHistory.h"
#include "outside/Markwright/HtmlLayout.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const std::string html(reinterpret_cast<const char*>(data + 1), size - 1);
  markwright::Document doc;
  doc.LoadHtml(html);
  if (doc.Length() > markwright::kMaxChars || doc.Chars().back() != markwright::kParagraphEnd) __builtin_trap();
  markwright::Layout layout;
  LOGFONTW font{};
  font.lfHeight = -(12 + data[0] % 24);
  layout.Configure(font, 120 + data[0]);
  layout.objectSize = [](uint32_t id) { return SIZE{static_cast<LONG>(id % 300), static_cast<LONG>(id % 70)}; };
  layout.Build(doc);
  const markwright::Document loaded = doc;
  markwright::EditHistory history;
  // Edits at places the input picks, each laid out incrementally.
  for (size_t i = 0; i + 2 < size && i < 24; i += 3) {
    const size_t pos = (data[i] * 131u + data[i + 1]) % (doc.Length() + 1);
    const size_t before = doc.Length();
    // Typing and deleting at one place join the step before, as the control's do.
    const uint8_t kind = data[i + 2] % 4;
    history.Record(doc, pos, pos, kind == 0 ? markwright::EditHistory::kTyping
                                  : kind == 1 ? markwright::EditHistory::kDeleting
                                              : markwright::EditHistory::kOther);
    switch (kind) {
      case 0: {
        const wchar_t text[] = {L'あ', L'\r', L'x'};
        const size_t n = doc.InsertText(pos, std::wstring_view(text, 1 + data[i + 2] % 3), 0);
        layout.Update(doc, pos, 0, n);
        break;
      }
      case 1: {
        const size_t to = std::min(doc.Length(), pos + data[i + 1] % 7);
        doc.Erase(pos, to);
        layout.Update(doc, pos, to - pos, 0);
        break;
      }
      case 2: {
        markwright::Format f;
        f.attrs = markwright::kBold;
        doc.ApplyFormat(0, pos, markwright::kBold, f);
        layout.Update(doc, 0, pos, pos);
        break;
      }
      default: {
        const size_t at = doc.ParagraphStart(pos);
        const size_t after = doc.InsertRule(pos);
        layout.Update(doc, at, 0, doc.Length() - before);
        (void)after;
        break;
      }
    }
    if (doc.Chars().back() != markwright::kParagraphEnd) __builtin_trap();
    history.Edited(pos);
  }
  const markwright::Document edited = doc;
  int steps = 0;
  while (auto back = history.Undo({doc, 0, 0})) {
    doc = std::move(back->doc);
    ++steps;
  }
  // The history keeps every step while its copies fit its bound.
  const bool kept = (loaded.Chars().size() + 64) * 9 <= markwright::EditHistory::kMaxHeldChars;
  if (steps > 0 && kept && !doc.SameAs(loaded)) __builtin_trap();
  while (auto forward = history.Redo({doc, 0, 0})) {
    doc = std::move(forward->doc);
    --steps;
  }
  if (steps != 0 || !doc.SameAs(edited)) __builtin_trap();
  const std::wstring out = doc.ToHtml();
  markwright::Document again;
  again.LoadHtml(out);
  if (again.Length() > 2 * doc.Length() + 2) __builtin_trap();
  return 0;
}
