// The "HtmlEditCtrl" window: its class, its procedure, and the table that
// routes each message to one short handler. The handlers answer the rich-edit
// calls of the program's body controls and the control's private messages;
// pictures are asked of the parent (notification 2) and otherwise come only
// from the message's own file lists: the control opens no other file and no
// connection.
#include <cstring>

#include "outside/Markwright/HtmlEditCtrl.h"
#include "outside/Markwright/HtmlEditState.h"
#include "outside/Markwright/HtmlPainter.h"
#include "platform/base/WideText.h"
#include "platform/ui/input/Caret.h"
#include "platform/ui/input/Clipboard.h"
#include "platform/ui/input/Ime.h"
#include "platform/ui/input/Keyboard.h"
#include "platform/ui/text/ImeComposition.h"

namespace markwright::edit {

LRESULT CopyText(const std::wstring& text, WPARAM size, LPARAM buffer) {
  if (!buffer || size == 0) return 0;
  const size_t n = std::min(text.size(), static_cast<size_t>(size) - 1);
  auto* out = reinterpret_cast<wchar_t*>(buffer);
  std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n), out);
  out[n] = 0;
  return static_cast<LRESULT>(n);
}

namespace {

// The text a message names in lParam, or in wParam when lParam is 0.
const wchar_t* TextOf(WPARAM wParam, LPARAM lParam) {
  return lParam ? reinterpret_cast<const wchar_t*>(lParam) : reinterpret_cast<const wchar_t*>(wParam);
}

POINT ClientPoint(LPARAM lParam, int scrollY) {
  return POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)) + scrollY};
}

bool Held(int key) { return (GetKeyState(key) & 0x8000) != 0; }

}  // namespace

Control::Control(HWND hwnd) : hwnd_(hwnd) {
  layout_.objectSize = [this](uint32_t id) { return PictureOf(id).size; };
  doc_.set_limit(kDefaultLimit);
}

LRESULT Control::Notify(int code, NMHTMLEDIT* n) {
  n->hdr.hwndFrom = hwnd_;
  n->hdr.idFrom = static_cast<UINT_PTR>(Id());
  n->hdr.code = static_cast<UINT>(code);
  HWND parent = Parent();
  return parent ? SendMessageW(parent, WM_NOTIFY, static_cast<WPARAM>(Id()), reinterpret_cast<LPARAM>(n)) : 0;
}

void Control::Command(int code) {
  if (HWND parent = Parent()) SendMessageW(parent, WM_COMMAND, MAKEWPARAM(Id(), code), reinterpret_cast<LPARAM>(hwnd_));
}

const Control::Route Control::kRoutes[] = {
    {WM_SIZE, &Control::OnSize},
    {WM_PAINT, &Control::OnPaint},
    {WM_ERASEBKGND, &Control::OnEraseBackground},
    {WM_TIMER, &Control::OnTimer},
    {WM_SETFONT, &Control::OnSetFont},
    {WM_GETFONT, &Control::OnGetFont},
    {WM_SETTEXT, &Control::OnSetText},
    {WM_GETTEXTLENGTH, &Control::OnGetTextLength},
    {HEM_GETTEXTLENGTH, &Control::OnGetTextLength},
    {WM_GETTEXT, &Control::OnGetText},
    {HEM_GETTEXT, &Control::OnGetText},
    {HEM_GETHTML, &Control::OnGetHtml},
    {WM_GETDLGCODE, &Control::OnGetDlgCode},
    {WM_SETFOCUS, &Control::OnSetFocus},
    {WM_KILLFOCUS, &Control::OnKillFocus},
    {WM_KEYDOWN, &Control::OnKeyDown},
    {WM_IME_STARTCOMPOSITION, &Control::OnComposition},
    {WM_IME_COMPOSITION, &Control::OnComposition},
    {WM_IME_ENDCOMPOSITION, &Control::OnComposition},
    {WM_CHAR, &Control::OnChar},
    {WM_LBUTTONDOWN, &Control::OnButtonDown},
    {WM_MOUSEMOVE, &Control::OnMouseMove},
    {WM_LBUTTONUP, &Control::OnButtonUp},
    {WM_VSCROLL, &Control::OnVScroll},
    // The rich-edit calls.
    {EM_GETSEL, &Control::OnGetSel},
    {EM_SETSEL, &Control::OnSetSel},
    {EM_EXGETSEL, &Control::OnExGetSel},
    {HEM_GETSELECTION, &Control::OnExGetSel},
    {EM_EXSETSEL, &Control::OnExSetSel},
    {EM_EXLINEFROMCHAR, &Control::OnExLineFromChar},
    {EM_LINEFROMCHAR, &Control::OnLineFromChar},
    {EM_GETLINECOUNT, &Control::OnGetLineCount},
    {EM_LINEINDEX, &Control::OnLineIndex},
    {EM_CHARFROMPOS, &Control::OnCharFromPos},
    {EM_POSFROMCHAR, &Control::OnPosFromChar},
    {EM_LINESCROLL, &Control::OnLineScroll},
    {EM_SCROLLCARET, &Control::OnScrollCaret},
    {EM_EXLIMITTEXT, &Control::OnLimitText},
    {EM_LIMITTEXT, &Control::OnLimitText},
    {EM_GETLIMITTEXT, &Control::OnGetLimitText},
    {EM_SETEVENTMASK, &Control::OnSetEventMask},
    {EM_GETEVENTMASK, &Control::OnGetEventMask},
    {EM_SETTEXTMODE, &Control::OnSetTextMode},
    {EM_GETTEXTMODE, &Control::OnGetTextMode},
    {EM_SETREADONLY, &Control::OnSetReadOnly},
    {EM_GETMODIFY, &Control::OnGetModify},
    {EM_CANUNDO, &Control::OnCanUndo},
    {EM_CANREDO, &Control::OnCanRedo},
    {WM_UNDO, &Control::OnUndo},
    {EM_UNDO, &Control::OnUndo},
    {EM_REDO, &Control::OnRedo},
    {EM_EMPTYUNDOBUFFER, &Control::OnEmptyUndoBuffer},
    {EM_REPLACESEL, &Control::OnReplaceSel},
    {WM_COPY, &Control::OnCopy},
    {WM_CUT, &Control::OnCopy},
    {WM_PASTE, &Control::OnPaste},
    {WM_CLEAR, &Control::OnClear},
    // The private messages.
    {HEM_SETCHARFORMAT, &Control::OnSetCharFormat},
    {HEM_SETCOLOR, &Control::OnSetColor},
    {HEM_SETBKCOLOR, &Control::OnSetBkColor},
    {HEM_INSERTIMAGE, &Control::OnInsertImage},
    {HEM_INSERTRULE, &Control::OnInsertRule},
    {HEM_APPENDTEXT, &Control::OnAppendText},
    {HEM_PARAGRAPHON, &Control::OnParagraphOn},
    {HEM_PARAGRAPHOFF, &Control::OnParagraphOff},
    {HEM_SETFILELISTS, &Control::OnSetFileLists},
    {HEM_LOADHTML, &Control::OnLoadHtml},
    {HEM_SETRECORD, &Control::OnSetRecord},
    {HEM_READINGMODE, &Control::OnReadingMode},
    {HEM_SELECTIONMODE, &Control::OnSelectionMode},
    {HEM_LEAVEDECORATION, &Control::OnLeaveDecoration},
    {HEM_GETCARETSIZE, &Control::OnGetCaretSize},
    {HEM_GETCARETPOS, &Control::OnGetCaretPos},
    {HEM_CARETTOTOP, &Control::OnCaretToTop},
    {HEM_CARETTOEND, &Control::OnCaretToEnd},
    {HEM_SELECTLINK, &Control::OnSelectLink},
    {HEM_FOCUSLASTLINK, &Control::OnFocusLastLink},
    {HEM_GETLINKLENGTH, &Control::OnGetLinkLength},
    {HEM_GETLINKTEXT, &Control::OnGetLinkText},
    {HEM_MOVELINKFOCUS, &Control::OnMoveLinkFocus},
    {HEM_GETLINKRECT, &Control::OnGetLinkRect},
    {HEM_LINKATCHAR, &Control::OnLinkAtChar},
};
const size_t Control::kRouteCount = sizeof(kRoutes) / sizeof(kRoutes[0]);

LRESULT Control::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  for (size_t i = 0; i < kRouteCount; ++i) {
    if (kRoutes[i].message == message) return (this->*kRoutes[i].handler)(message, wParam, lParam);
  }
  return DefWindowProcW(hwnd_, message, wParam, lParam);
}

// --- The window's own messages.

LRESULT Control::OnSize(UINT, WPARAM, LPARAM) {
  RECT rc{};
  GetClientRect(hwnd_, &rc);
  if (rc.right - rc.left != layout_.Width()) {
    pictures_.clear();  // picture sizes follow the width
    Relayout();
  } else {
    ClampScroll();
    UpdateScrollBar();
  }
  return 0;
}

LRESULT Control::OnPaint(UINT, WPARAM, LPARAM) {
  Paint();
  return 0;
}

LRESULT Control::OnTimer(UINT message, WPARAM wParam, LPARAM lParam) {
  if (wParam == kBlinkTimer) blinkHidden_ = !blinkHidden_;
  else if (wParam == kMarqueeTimer) marqueeStep_ = (marqueeStep_ + 1) % 100000;
  else return DefWindowProcW(hwnd_, message, wParam, lParam);
  InvalidateRect(hwnd_, nullptr, FALSE);
  return 0;
}

LRESULT Control::OnSetFont(UINT, WPARAM wParam, LPARAM lParam) {
  font_ = reinterpret_cast<HFONT>(wParam);
  LOGFONTW lf{};
  if (font_ && GetObjectW(font_, sizeof(lf), &lf) == static_cast<int>(sizeof(lf))) base_ = lf;
  Relayout();
  if (LOWORD(lParam)) InvalidateRect(hwnd_, nullptr, FALSE);
  return 0;
}

LRESULT Control::OnSetText(UINT, WPARAM, LPARAM lParam) {
  LoadText(reinterpret_cast<const wchar_t*>(lParam));
  return TRUE;
}

LRESULT Control::OnGetTextLength(UINT, WPARAM, LPARAM) { return static_cast<LRESULT>(doc_.PlainText().size()); }

LRESULT Control::OnGetText(UINT, WPARAM wParam, LPARAM lParam) { return CopyText(doc_.PlainText(), wParam, lParam); }

LRESULT Control::OnGetHtml(UINT, WPARAM wParam, LPARAM lParam) {
  const std::wstring html = doc_.ToHtml();
  return wParam == 0 ? static_cast<LRESULT>(html.size()) : CopyText(html, wParam, lParam);
}

// A writable body takes Enter from the dialog it sits in, as a multi-line
// edit that wants its returns does; Tab and Escape stay the dialog's.
LRESULT Control::OnGetDlgCode(UINT, WPARAM, LPARAM lParam) {
  const auto* msg = reinterpret_cast<const MSG*>(lParam);
  const LRESULT code = DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_HASSETSEL;
  if (!msg || ReadOnly()) return code;
  const bool enter =
      msg->message == WM_KEYDOWN ? msg->wParam == VK_RETURN : msg->message == WM_CHAR && msg->wParam == L'\r';
  return enter ? code | DLGC_WANTALLKEYS : code;
}

LRESULT Control::OnSetFocus(UINT, WPARAM, LPARAM) {
  CreateCaret(hwnd_, nullptr, 2, 16);
  PlaceCaret();
  if (!ReadOnly()) ShowCaret(hwnd_);
  decoration_ = true;
  Command(EN_SETFOCUS);
  InvalidateRect(hwnd_, nullptr, FALSE);
  ReportFormat();
  return 0;
}

LRESULT Control::OnKillFocus(UINT, WPARAM, LPARAM) {
  HideComposition();
  DestroyCaret();
  Command(EN_KILLFOCUS);
  InvalidateRect(hwnd_, nullptr, FALSE);
  return 0;
}

// Reading, the keys scroll; editing, they move the caret (with Shift, or in
// the selection mode, the selection's end), Delete deletes, Ctrl+Z and
// Ctrl+Y undo and redo.
LRESULT Control::OnKeyDown(UINT, WPARAM key, LPARAM) {
  if (reading_ || (ReadOnly() && key != VK_LEFT && key != VK_RIGHT)) return ScrollKey(key), 0;
  const bool ctrl = Held(VK_CONTROL);
  if (ctrl && key == 'Z') return Undo(), 0;
  if (ctrl && key == 'Y') return Redo(), 0;
  if (key == VK_DELETE) return DeleteKey(true), 0;
  const bool shift = Held(VK_SHIFT) || selectionMode_;
  if (const std::optional<size_t> to = CaretKey(key, shift, ctrl)) SetCaret(*to, shift);
  return 0;
}

LRESULT Control::OnComposition(UINT message, WPARAM, LPARAM lParam) {
  // Started, ended, or the result on its way as characters: nothing shown.
  ShowComposition(qv::Utf16ToWide(qv::ui::text::ImeComposition::TextAfter(hwnd_, message, lParam, !ReadOnly())));
  if (message == WM_IME_COMPOSITION && (lParam & GCS_RESULTSTR)) history_.BreakRun();
  return 0;
}

// Back deletes; Enter breaks the paragraph, Shift+Enter the line; other
// characters are typed, a run of them one step to undo.
LRESULT Control::OnChar(UINT, WPARAM wParam, LPARAM) {
  const auto c = static_cast<wchar_t>(wParam);
  if (ReadOnly()) return 0;
  goalX_ = -1;
  if (c == VK_BACK) return DeleteKey(false), 0;
  if ((c == L'\r' || c == L'\n') && Held(VK_SHIFT)) return BreakLine(), 0;
  if (c == L'\r' || c == L'\n') return ReplaceSelection(L"\r"), 0;
  if (c < 0x20 || c == 0x7F) return 0;
  ReplaceSelection(std::wstring_view(&c, 1), EditHistory::kTyping);
  return 0;
}

LRESULT Control::OnButtonDown(UINT, WPARAM, LPARAM lParam) {
  SetFocus(hwnd_);
  const size_t pos = layout_.PosAt(ClientPoint(lParam, scrollY_));
  if (ReadOnly()) {
    const int link = LinkAt(pos);
    if (link >= 0) FocusLink(link);
    // A picture pressed is what a hold there offers to save.
    focusedPicture_ = PictureAt(ClientPoint(lParam, scrollY_));
    if (!focusedPicture_.empty()) {
      focusedLink_ = -1;
      InvalidateRect(hwnd_, nullptr, FALSE);
    }
    sel_.Collapse(pos);
  } else {
    SetCaret(pos, Held(VK_SHIFT) || selectionMode_);
  }
  SetCapture(hwnd_);
  dragging_ = true;
  return 0;
}

LRESULT Control::OnMouseMove(UINT, WPARAM, LPARAM lParam) {
  if (!dragging_) return 0;
  sel_.caret = layout_.PosAt(ClientPoint(lParam, scrollY_));
  PlaceCaret();
  InvalidateRect(hwnd_, nullptr, FALSE);
  return 0;
}

LRESULT Control::OnButtonUp(UINT, WPARAM, LPARAM) {
  if (!dragging_) return 0;
  dragging_ = false;
  ReleaseCapture();
  return 0;
}

LRESULT Control::OnVScroll(UINT, WPARAM wParam, LPARAM) {
  const int line = LineStep();
  switch (LOWORD(wParam)) {
    case SB_LINEUP: ScrollTo(scrollY_ - line); break;
    case SB_LINEDOWN: ScrollTo(scrollY_ + line); break;
    case SB_PAGEUP: ScrollTo(scrollY_ - ClientHeight()); break;
    case SB_PAGEDOWN: ScrollTo(scrollY_ + ClientHeight()); break;
    case SB_THUMBTRACK: case SB_THUMBPOSITION: ScrollTo(static_cast<short>(HIWORD(wParam))); break;
    case SB_TOP: ScrollTo(0); break;
    case SB_BOTTOM: ScrollTo(layout_.ContentHeight()); break;
    default: break;
  }
  return 0;
}

// --- The rich-edit calls.

LRESULT Control::OnGetSel(UINT, WPARAM wParam, LPARAM lParam) {
  if (wParam) *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(SelFrom());
  if (lParam) *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(SelTo());
  return MAKELONG(std::min<size_t>(SelFrom(), 0xFFFF), std::min<size_t>(SelTo(), 0xFFFF));
}

LRESULT Control::OnSetSel(UINT, WPARAM wParam, LPARAM lParam) {
  SetSelection(static_cast<long>(static_cast<intptr_t>(wParam)), static_cast<long>(lParam));
  return 0;
}

LRESULT Control::OnExGetSel(UINT, WPARAM, LPARAM lParam) {
  if (auto* r = reinterpret_cast<CHARRANGE*>(lParam)) *r = CHARRANGE{static_cast<LONG>(SelFrom()), static_cast<LONG>(SelTo())};
  return static_cast<LRESULT>(SelTo());
}

// {0, -1} selects all; otherwise as EM_SETSEL.
LRESULT Control::OnExSetSel(UINT, WPARAM, LPARAM lParam) {
  const auto* r = reinterpret_cast<const CHARRANGE*>(lParam);
  if (r) SetSelection(r->cpMin, r->cpMin == 0 && r->cpMax == -1 ? static_cast<LONG>(doc_.Length()) : r->cpMax);
  return static_cast<LRESULT>(SelTo());
}

LRESULT Control::OnExLineFromChar(UINT, WPARAM, LPARAM lParam) {
  const size_t at = std::min<size_t>(static_cast<size_t>(std::max<LPARAM>(0, lParam)), doc_.Length());
  return static_cast<LRESULT>(layout_.LineIndexOf(at));
}

LRESULT Control::OnLineFromChar(UINT, WPARAM wParam, LPARAM) {
  const size_t at = static_cast<intptr_t>(wParam) < 0 ? sel_.caret : std::min<size_t>(wParam, doc_.Length());
  return static_cast<LRESULT>(layout_.LineIndexOf(at));
}

LRESULT Control::OnGetLineCount(UINT, WPARAM, LPARAM) { return static_cast<LRESULT>(layout_.LineCount()); }

LRESULT Control::OnLineIndex(UINT, WPARAM wParam, LPARAM) {
  const size_t line = static_cast<intptr_t>(wParam) < 0 ? layout_.LineIndexOf(sel_.caret) : wParam;
  return line >= layout_.LineCount() ? -1 : static_cast<LRESULT>(layout_.LineStart(line));
}

LRESULT Control::OnCharFromPos(UINT, WPARAM, LPARAM lParam) {
  const auto* p = reinterpret_cast<const POINTL*>(lParam);
  return p ? static_cast<LRESULT>(layout_.PosAt(POINT{p->x, p->y + scrollY_})) : 0;
}

// A small wParam is the index (the answer packs the point); else wParam
// points to the POINTL to fill and lParam is the index.
LRESULT Control::OnPosFromChar(UINT, WPARAM wParam, LPARAM lParam) {
  const size_t index = wParam < 0x10000 ? wParam : static_cast<size_t>(std::max<LPARAM>(0, lParam));
  const POINT p = layout_.PointOf(std::min(index, doc_.Length()));
  if (wParam < 0x10000) return MAKELONG(p.x, p.y - scrollY_);
  *reinterpret_cast<POINTL*>(wParam) = POINTL{p.x, p.y - scrollY_};
  return 0;
}

LRESULT Control::OnLineScroll(UINT, WPARAM, LPARAM lParam) {
  ScrollTo(scrollY_ + static_cast<int>(lParam) * LineStep());
  return TRUE;
}

LRESULT Control::OnScrollCaret(UINT, WPARAM, LPARAM) {
  ScrollToCaret();
  return 0;
}

LRESULT Control::OnLimitText(UINT message, WPARAM wParam, LPARAM lParam) {
  const size_t asked = message == EM_LIMITTEXT ? wParam : static_cast<size_t>(std::max<LPARAM>(0, lParam));
  doc_.set_limit(asked > 0 ? asked : kDefaultLimit);
  return 0;
}

LRESULT Control::OnGetLimitText(UINT, WPARAM, LPARAM) { return static_cast<LRESULT>(doc_.limit()); }

LRESULT Control::OnSetEventMask(UINT, WPARAM, LPARAM lParam) {
  const DWORD old = eventMask_;
  eventMask_ = static_cast<DWORD>(lParam);
  return static_cast<LRESULT>(old);
}

LRESULT Control::OnSetTextMode(UINT, WPARAM wParam, LPARAM) {
  textMode_ = static_cast<int>(wParam);
  return 0;
}

LRESULT Control::OnSetReadOnly(UINT, WPARAM wParam, LPARAM) {
  const LONG style = GetWindowLongW(hwnd_, GWL_STYLE);
  SetWindowLongW(hwnd_, GWL_STYLE, wParam ? (style | ES_READONLY) : (style & ~static_cast<LONG>(ES_READONLY)));
  UpdateMoving();
  InvalidateRect(hwnd_, nullptr, FALSE);
  return TRUE;
}

LRESULT Control::OnCanUndo(UINT, WPARAM, LPARAM) { return history_.CanUndo() && !ReadOnly(); }

LRESULT Control::OnCanRedo(UINT, WPARAM, LPARAM) { return history_.CanRedo() && !ReadOnly(); }

LRESULT Control::OnEmptyUndoBuffer(UINT, WPARAM, LPARAM) {
  history_.Clear();
  return 0;
}

LRESULT Control::OnReplaceSel(UINT, WPARAM wParam, LPARAM lParam) {
  const auto* text = reinterpret_cast<const wchar_t*>(lParam);
  if (!text || ReadOnly()) return 0;
  ReplaceSelection(text);
  // A replacement the caller will not have undone leaves nothing before it to undo.
  if (!wParam) history_.Clear();
  return 0;
}

// WM_COPY and WM_CUT: the selection's plain text to the clipboard.
LRESULT Control::OnCopy(UINT message, WPARAM, LPARAM) {
  if (sel_.Empty()) return 0;
  const std::wstring text = doc_.PlainText(SelFrom(), SelTo());
  if (OpenClipboard(hwnd_)) {
    EmptyClipboard();
    SetClipboardData(CF_UNICODETEXT, const_cast<wchar_t*>(text.c_str()));
    CloseClipboard();
  }
  if (message == WM_CUT && !ReadOnly()) DeleteRange(SelFrom(), SelTo());
  return 0;
}

LRESULT Control::OnPaste(UINT, WPARAM, LPARAM) {
  if (ReadOnly() || !OpenClipboard(hwnd_)) return 0;
  const auto* text = static_cast<const wchar_t*>(GetClipboardData(CF_UNICODETEXT));
  const std::wstring copy = text ? text : L"";
  CloseClipboard();
  if (!copy.empty()) ReplaceSelection(copy);
  return 0;
}

LRESULT Control::OnClear(UINT, WPARAM, LPARAM) {
  if (!ReadOnly()) DeleteRange(SelFrom(), SelTo());
  return 0;
}

// --- The private messages.

LRESULT Control::OnSetCharFormat(UINT, WPARAM wParam, LPARAM lParam) {
  const auto* cf = reinterpret_cast<const QvCharFormat*>(lParam);
  if (!cf) return 0;
  Format value;
  value.size = std::clamp(cf->GetFontSize(), 1, 7);
  value.attrs = static_cast<uint32_t>(cf->GetAttribute()) & kAttrMask;
  value.color = static_cast<uint32_t>(cf->GetColorRef());
  if (cf->GetHyperLink()) value.link = std::wstring(cf->GetHyperLink()).substr(0, HTMLEDIT_MAXLINK - 1);
  ApplyCharFormat(static_cast<uint32_t>(wParam), value);
  return TRUE;
}

LRESULT Control::OnSetColor(UINT, WPARAM wParam, LPARAM) {
  Format value;
  value.color = static_cast<uint32_t>(wParam) & 0xFFFFFF;
  ApplyCharFormat(0x100u, value);
  return TRUE;
}

LRESULT Control::OnSetBkColor(UINT, WPARAM wParam, LPARAM) {
  const uint32_t color = static_cast<uint32_t>(wParam) & 0xFFFFFF;
  if (color != doc_.background()) Step();
  doc_.SetBackground(color);
  InvalidateRect(hwnd_, nullptr, FALSE);
  return TRUE;
}

LRESULT Control::OnInsertImage(UINT, WPARAM wParam, LPARAM lParam) {
  InsertImage(TextOf(wParam, lParam));
  return 0;
}

LRESULT Control::OnInsertRule(UINT, WPARAM, LPARAM) { return InsertRule() ? TRUE : 0; }

LRESULT Control::OnAppendText(UINT, WPARAM wParam, LPARAM lParam) {
  const wchar_t* text = TextOf(wParam, lParam);
  return text ? static_cast<LRESULT>(AppendText(text)) : 0;
}

LRESULT Control::OnSetFileLists(UINT, WPARAM wParam, LPARAM lParam) {
  inlineFiles_ = wParam ? *reinterpret_cast<const QvHtmlFileList*>(wParam) : QvHtmlFileList();
  extraFiles_ = lParam ? *reinterpret_cast<const QvHtmlFileList*>(lParam) : QvHtmlFileList();
  pictures_.clear();
  return TRUE;
}

// The HTML in wParam (or lParam); a document too large to hold whole is
// reported to the parent.
LRESULT Control::OnLoadHtml(UINT, WPARAM wParam, LPARAM lParam) {
  const wchar_t* html = wParam ? reinterpret_cast<const wchar_t*>(wParam) : reinterpret_cast<const wchar_t*>(lParam);
  const std::wstring text = html ? html : L"";
  Load(text);
  const bool tooLarge = text.size() > 16u * 1024 * 1024 || doc_.Length() >= kMaxChars - 2;
  if (HWND parent = Parent(); tooLarge && parent) SendMessageW(parent, HEN_DOCUMENTERROR, 0, 0);
  return TRUE;
}

LRESULT Control::OnSetRecord(UINT, WPARAM wParam, LPARAM) {
  record_ = reinterpret_cast<int*>(wParam);
  if (record_) {
    record_[0] = layout_.Width();
    record_[1] = layout_.ContentHeight();
  }
  return TRUE;
}

LRESULT Control::OnReadingMode(UINT, WPARAM, LPARAM) {
  reading_ = true;
  UpdateMoving();
  HideCaret(hwnd_);
  InvalidateRect(hwnd_, nullptr, FALSE);
  return TRUE;
}

LRESULT Control::OnGetCaretSize(UINT, WPARAM, LPARAM) {
  int h = 0;
  layout_.PointOf(sel_.caret, &h);
  return MAKELONG(2, h);
}

LRESULT Control::OnGetCaretPos(UINT, WPARAM, LPARAM lParam) {
  int h = 0, top = 0;
  const POINT p = layout_.PointOf(sel_.caret, &h, &top);
  if (auto* out = reinterpret_cast<POINT*>(lParam)) *out = POINT{p.x, top - scrollY_};
  return MAKELONG(p.x, top - scrollY_);
}

LRESULT Control::OnCaretToTop(UINT, WPARAM, LPARAM) {
  SetCaret(layout_.PosAt(POINT{0, scrollY_ + 1}), false);
  return TRUE;
}

LRESULT Control::OnCaretToEnd(UINT, WPARAM, LPARAM) {
  SetCaret(doc_.Length(), false);
  return TRUE;
}

LRESULT Control::OnSelectLink(UINT, WPARAM wParam, LPARAM) {
  if (wParam >= Links().size()) return FALSE;
  FocusLink(static_cast<int>(wParam));
  return TRUE;
}

LRESULT Control::OnFocusLastLink(UINT, WPARAM, LPARAM) {
  if (Links().empty()) return FALSE;
  FocusLink(static_cast<int>(Links().size() - 1));
  return TRUE;
}

LRESULT Control::OnGetLinkLength(UINT, WPARAM, LPARAM) {
  const std::wstring* link = FocusedLinkAddress();
  return link ? static_cast<LRESULT>(link->size()) : 0;
}

LRESULT Control::OnGetLinkText(UINT, WPARAM wParam, LPARAM lParam) {
  const std::wstring* link = FocusedLinkAddress();
  return CopyText(link ? *link : std::wstring(), wParam, lParam);
}

LRESULT Control::OnMoveLinkFocus(UINT, WPARAM wParam, LPARAM lParam) {
  return MoveLinkFocus(wParam != 0, reinterpret_cast<const RECT*>(lParam)) ? TRUE : FALSE;
}

LRESULT Control::OnGetLinkRect(UINT, WPARAM, LPARAM lParam) {
  const RECT r = LinkRect(focusedLink_);
  if (auto* out = reinterpret_cast<RECT*>(lParam)) *out = r;
  return focusedLink_ >= 0;
}

LRESULT Control::OnLinkAtChar(UINT, WPARAM wParam, LPARAM lParam) {
  if (wParam >= doc_.Length()) return 0;
  const std::wstring& link = doc_.FormatAt(wParam).link;
  if (doc_.At(wParam) == kParagraphEnd || doc_.At(wParam) == kObject || link.empty()) return 0;
  CopyText(link, HTMLEDIT_MAXLINK, lParam);
  return LinkKind(link);
}

namespace {

LRESULT HtmlEditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* control = reinterpret_cast<Control*>(GetWindowLongW(hwnd, 0));
  if (message == WM_NCDESTROY) {
    SetWindowLongW(hwnd, 0, 0);
    delete control;
    return DefWindowProcW(hwnd, message, wParam, lParam);
  }
  if (!control) {
    control = new Control(hwnd);
    SetWindowLongW(hwnd, 0, reinterpret_cast<LONG_PTR>(control));
  }
  if (message == WM_CREATE) {
    const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    if (cs) control->Created(static_cast<DWORD>(cs->style));
    if (cs && cs->lpszName && *cs->lpszName) control->Handle(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(cs->lpszName));
    control->Handle(WM_SIZE, 0, 0);
    return 0;
  }
  return control->Handle(message, wParam, lParam);
}

}  // namespace

}  // namespace markwright::edit

extern "C" {

MARKWRIGHT_API BOOL InitializeHtmlEditCtrl(HINSTANCE instance, DWORD) {
  WNDCLASSW wc{};
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = markwright::edit::HtmlEditProc;
  wc.cbWndExtra = sizeof(LONG_PTR);
  wc.hInstance = instance;
  wc.lpszClassName = HTMLEDIT_CLASS;
  RegisterClassW(&wc);  // a second call finds it there
  return TRUE;
}

MARKWRIGHT_API void TerminateHtmlEditCtrl() { UnregisterClassW(HTMLEDIT_CLASS, nullptr); }

MARKWRIGHT_API void SetHtmlEditTextPainter(const HtmlEditTextPainter* painter) { markwright::SetPainter(painter); }

}  // extern "C"
