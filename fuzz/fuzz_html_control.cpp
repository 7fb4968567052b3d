// Mail HTML through the HTML control's parser, layout and serialiser, then
// a few edits driven by the input. The model never holds more than its
// bounds, its last character is always a paragraph end, and what it writes
// reads back without growing beyond the paragraph ends that a rule joined to
// text by an edit takes again. Every edit leaves its step in the undo
// history: undone to the end it gives the loaded document back, and done
// again the edited one. Then the same HTML in the "HtmlEditCtrl" window and
// a script of its messages (keys, characters, selections, the private
// messages, undo and redo, the composition, painting) from the input's last
// bytes: every message is answered within the bounds, and undone to the end
// the window gives back the HTML it loaded.
#include <cstdint>
#include <string>

#include "fuzz/FuzzDeviceFile.h"
#include "outside/Markwright/HtmlDocument.h"
#include "outside/Markwright/HtmlEditCtrl.h"
#include "outside/Markwright/HtmlEditHistory.h"
#include "outside/Markwright/HtmlLayout.h"
#include "outside/Markwright/QvCharFormat.h"
#include "platform/base/WideText.h"
#include "platform/ui/WinUser.h"
#include "platform/ui/controls/RichEdit.h"
#include "platform/ui/input/Ime.h"

namespace {

// A control of its own for one input (no parent: nobody answers its notes).
HWND MakeControl() {
  return CreateWindowExW(0, HTMLEDIT_CLASS, L"", WS_POPUP | WS_VISIBLE | WS_VSCROLL, 0, 0, 240, 320, nullptr,
                         nullptr, nullptr, nullptr);
}

std::wstring HtmlOf(HWND hwnd) {
  const LRESULT length = SendMessageW(hwnd, HEM_GETHTML, 0, 0);
  std::wstring out(static_cast<size_t>(length) + 1, L'\0');
  const LRESULT copied = SendMessageW(hwnd, HEM_GETHTML, out.size(), reinterpret_cast<LPARAM>(out.data()));
  if (copied != length) __builtin_trap();
  out.resize(static_cast<size_t>(copied));
  return out;
}

// One message the script picks with two bytes: `op` the message, `arg` what it takes.
void Drive(HWND hwnd, uint8_t op, uint8_t arg) {
  static const wchar_t kChars[] = {L'あ', L'x', L'\r', VK_BACK, L' ', L'\uE63E', L'漢', L'\n'};
  static const WPARAM kKeys[] = {VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN, VK_HOME, VK_END, VK_DELETE, VK_NEXT};
  static const UINT kPlain[] = {EM_UNDO, EM_REDO, WM_CLEAR, WM_CUT, WM_PASTE, WM_COPY, HEM_INSERTRULE,
                                HEM_CARETTOTOP, HEM_CARETTOEND, HEM_FOCUSLASTLINK, HEM_GETCARETSIZE,
                                HEM_GETLINKLENGTH, EM_SCROLLCARET, EM_GETLINECOUNT, WM_UNDO, EM_CANUNDO};
  const LRESULT length = SendMessageW(hwnd, HEM_GETTEXTLENGTH, 0, 0);
  QvCharFormat format;
  format.SetAttribute(arg & 0x0F);
  format.SetFontSize(arg % 8);
  format.SetColorRef(static_cast<COLORREF>(arg) * 0x010203u);
  wchar_t buffer[HTMLEDIT_MAXLINK] = {};
  RECT rect{};
  POINT point{arg, arg};
  switch (op % 16) {
    case 0: SendMessageW(hwnd, WM_CHAR, kChars[arg % 8], 1); break;
    case 1: SendMessageW(hwnd, WM_KEYDOWN, kKeys[arg % 8], 1); break;
    case 2: SendMessageW(hwnd, EM_SETSEL, static_cast<WPARAM>(arg % (length + 2)), arg % 3 == 0 ? -1 : arg / 2); break;
    case 3: SendMessageW(hwnd, kPlain[arg % 16], 0, 0); break;
    case 4: SendMessageW(hwnd, HEM_SETCHARFORMAT, arg, reinterpret_cast<LPARAM>(&format)); break;
    case 5: SendMessageW(hwnd, HEM_SETCOLOR, static_cast<WPARAM>(arg) * 0x030201u, 0); break;
    case 6: SendMessageW(hwnd, (arg & 0x80) ? HEM_PARAGRAPHOFF : HEM_PARAGRAPHON, arg % 7, arg % 6); break;
    case 7: SendMessageW(hwnd, HEM_APPENDTEXT, 0, reinterpret_cast<LPARAM>(arg & 1 ? L"\r\nsig" : L"")); break;
    case 8: SendMessageW(hwnd, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(arg & 1 ? L"a\r\nb" : L"")); break;
    case 9: SendMessageW(hwnd, HEM_SETBKCOLOR, static_cast<WPARAM>(arg) * 0x010101u, 0); break;
    case 10: SendMessageW(hwnd, HEM_SELECTLINK, arg % 4, 0); break;
    case 11: SendMessageW(hwnd, HEM_MOVELINKFOCUS, arg & 1, (arg & 2) ? reinterpret_cast<LPARAM>(&rect) : 0); break;
    case 12: SendMessageW(hwnd, HEM_LINKATCHAR, arg, reinterpret_cast<LPARAM>(buffer)); break;
    case 13: SendMessageW(hwnd, HEM_SELECTIONMODE, arg & 1, 0); break;
    case 14: SendMessageW(hwnd, arg & 1 ? EM_CHARFROMPOS : HEM_GETCARETPOS, 0, reinterpret_cast<LPARAM>(&point)); break;
    default: {
      const UINT ime[] = {WM_IME_STARTCOMPOSITION, WM_IME_COMPOSITION, WM_IME_ENDCOMPOSITION, WM_VSCROLL};
      SendMessageW(hwnd, ime[arg % 4], arg % 4 == 3 ? arg % 8 : 0, arg & 1 ? GCS_COMPSTR : GCS_RESULTSTR);
      break;
    }
  }
  if (SendMessageW(hwnd, HEM_GETTEXTLENGTH, 0, 0) > static_cast<LRESULT>(2 * markwright::kMaxChars)) __builtin_trap();
}

// The script from the input's last bytes (at most 32 messages), painted at
// the end; undone to the end it gives the loaded HTML back.
void DriveControl(const std::string& html, const uint8_t* script, size_t size) {
  const HWND hwnd = MakeControl();
  if (!hwnd) __builtin_trap();
  const std::wstring wide = qv::Utf8ToWide(html);
  SendMessageW(hwnd, HEM_LOADHTML, reinterpret_cast<WPARAM>(wide.c_str()), 0);
  const std::wstring loaded = HtmlOf(hwnd);
  for (size_t i = 0; i + 1 < size; i += 2) Drive(hwnd, script[i], script[i + 1]);
  InvalidateRect(hwnd, nullptr, FALSE);
  UpdateWindow(hwnd);
  int steps = 0;
  while (SendMessageW(hwnd, EM_UNDO, 0, 0) && steps < 1000) ++steps;
  const bool kept = (loaded.size() + 64) * 40 <= markwright::EditHistory::kMaxHeldChars;
  if (kept && HtmlOf(hwnd) != loaded) __builtin_trap();
  DestroyWindow(hwnd);
}

}  // namespace

// Once before any input: the class registered, and every face the control
// draws with (plain, bold, italic, both) found, so that the font library's
// own tables, made on the first look-up and freed only at exit, are in place
// before the leak checks of the inputs start.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  UseFuzzDeviceRoot();
  InitializeHtmlEditCtrl(nullptr, 0);
  const HWND hwnd = MakeControl();
  SendMessageW(hwnd, HEM_LOADHTML, reinterpret_cast<WPARAM>(L"x<b>b</b><i>i</i><b><i>bi</i></b>あ\uE63E"), 0);
  UpdateWindow(hwnd);
  DestroyWindow(hwnd);
  return 0;
}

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
  const size_t script = std::min<size_t>(size - 1, 64);
  DriveControl(html, data + size - script, script);
  return 0;
}
