// Inside the "HtmlEditCtrl" window: its state object (the window's first
// extra slot points to it) and the pieces its source files share: the message
// table and the short handlers (HtmlEditCtrl.cpp), the edits of the document
// model with their history and the composition (HtmlEditModel.cpp), the caret,
// selection and link focus (HtmlEditCaret.cpp), and painting with the
// pictures it draws (HtmlEditPaint.cpp).
#pragma once

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "outside/Markwright/HtmlDocument.h"
#include "outside/Markwright/HtmlEditHistory.h"
#include "outside/Markwright/HtmlEditMessages.h"
#include "outside/Markwright/HtmlLayout.h"
#include "outside/Markwright/QvHtmlFileList.h"
#include "platform/kernel/ScopedHandle.h"
#include "platform/ui/controls/RichEdit.h"

namespace markwright::edit {

constexpr size_t kDefaultLimit = 0x10000;
constexpr int kMaxPictureSide = 2048;

struct Picture {
  bool resolved = false;
  std::wstring path;
  SIZE size{0, 0};
  bool decoded = false;
  qv::ScopedGdiObject<HBITMAP> bitmap;
};

struct Link {
  size_t from, to;
};

// The selection by character index: the anchor stays, the caret moves.
struct Selection {
  size_t anchor = 0;
  size_t caret = 0;
  size_t From() const { return std::min(anchor, caret); }
  size_t To() const { return std::max(anchor, caret); }
  bool Empty() const { return anchor == caret; }
  void Collapse(size_t at) { anchor = caret = at; }
};

// What an edit did to the document: at `pos`, `removed` characters went and
// `inserted` came (a change of format counts as both).
struct Change {
  size_t pos = 0;
  size_t removed = 0;
  size_t inserted = 0;
};

// The text buffer of a WM_GETTEXT-like answer: `text` cut to `size` - 1
// characters and ended; how many were copied.
LRESULT CopyText(const std::wstring& text, WPARAM size, LPARAM buffer);
// Equal but for the case of ASCII letters.
bool IEqual(const std::wstring& a, const std::wstring& b);

class Control {
 public:
  explicit Control(HWND hwnd);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
  void Created(DWORD style) { wantsBar_ = (style & WS_VSCROLL) != 0; }

  using Handler = LRESULT (Control::*)(UINT message, WPARAM wParam, LPARAM lParam);
  struct Route {
    UINT message;
    Handler handler;
  };

 private:
  static const Route kRoutes[];
  static const size_t kRouteCount;

  bool ReadOnly() const { return reading_ || (static_cast<DWORD>(GetWindowLongW(hwnd_, GWL_STYLE)) & ES_READONLY); }
  size_t SelFrom() const { return sel_.From(); }
  size_t SelTo() const { return sel_.To(); }
  HWND Parent() const { return GetParent(hwnd_); }
  int Id() const { return GetDlgCtrlID(hwnd_); }
  LRESULT Notify(int code, NMHTMLEDIT* n);
  void Command(int code);
  void Changed() {
    if (eventMask_ & ENM_CHANGE) Command(EN_CHANGE);
  }

  // --- Handlers (HtmlEditCtrl.cpp): one a message, or one a family.
  LRESULT OnSize(UINT, WPARAM, LPARAM);
  LRESULT OnPaint(UINT, WPARAM, LPARAM);
  LRESULT OnEraseBackground(UINT, WPARAM, LPARAM) { return 1; }
  LRESULT OnTimer(UINT, WPARAM, LPARAM);
  LRESULT OnSetFont(UINT, WPARAM, LPARAM);
  LRESULT OnGetFont(UINT, WPARAM, LPARAM) { return reinterpret_cast<LRESULT>(font_); }
  LRESULT OnSetText(UINT, WPARAM, LPARAM);
  LRESULT OnGetTextLength(UINT, WPARAM, LPARAM);
  LRESULT OnGetText(UINT, WPARAM, LPARAM);
  LRESULT OnGetHtml(UINT, WPARAM, LPARAM);
  LRESULT OnGetDlgCode(UINT, WPARAM, LPARAM);
  LRESULT OnSetFocus(UINT, WPARAM, LPARAM);
  LRESULT OnKillFocus(UINT, WPARAM, LPARAM);
  LRESULT OnKeyDown(UINT, WPARAM, LPARAM);
  LRESULT OnComposition(UINT, WPARAM, LPARAM);
  LRESULT OnChar(UINT, WPARAM, LPARAM);
  LRESULT OnButtonDown(UINT, WPARAM, LPARAM);
  LRESULT OnMouseMove(UINT, WPARAM, LPARAM);
  LRESULT OnButtonUp(UINT, WPARAM, LPARAM);
  LRESULT OnVScroll(UINT, WPARAM, LPARAM);
  LRESULT OnGetSel(UINT, WPARAM, LPARAM);
  LRESULT OnSetSel(UINT, WPARAM, LPARAM);
  LRESULT OnExGetSel(UINT, WPARAM, LPARAM);
  LRESULT OnExSetSel(UINT, WPARAM, LPARAM);
  LRESULT OnExLineFromChar(UINT, WPARAM, LPARAM);
  LRESULT OnLineFromChar(UINT, WPARAM, LPARAM);
  LRESULT OnGetLineCount(UINT, WPARAM, LPARAM);
  LRESULT OnLineIndex(UINT, WPARAM, LPARAM);
  LRESULT OnCharFromPos(UINT, WPARAM, LPARAM);
  LRESULT OnPosFromChar(UINT, WPARAM, LPARAM);
  LRESULT OnLineScroll(UINT, WPARAM, LPARAM);
  LRESULT OnScrollCaret(UINT, WPARAM, LPARAM);
  LRESULT OnLimitText(UINT, WPARAM, LPARAM);
  LRESULT OnGetLimitText(UINT, WPARAM, LPARAM);
  LRESULT OnSetEventMask(UINT, WPARAM, LPARAM);
  LRESULT OnGetEventMask(UINT, WPARAM, LPARAM) { return static_cast<LRESULT>(eventMask_); }
  LRESULT OnSetTextMode(UINT, WPARAM, LPARAM);
  LRESULT OnGetTextMode(UINT, WPARAM, LPARAM) { return textMode_; }
  LRESULT OnSetReadOnly(UINT, WPARAM, LPARAM);
  LRESULT OnGetModify(UINT, WPARAM, LPARAM) { return 0; }
  LRESULT OnCanUndo(UINT, WPARAM, LPARAM);
  LRESULT OnCanRedo(UINT, WPARAM, LPARAM);
  LRESULT OnUndo(UINT, WPARAM, LPARAM) { return Undo(); }
  LRESULT OnRedo(UINT, WPARAM, LPARAM) { return Redo(); }
  LRESULT OnEmptyUndoBuffer(UINT, WPARAM, LPARAM);
  LRESULT OnReplaceSel(UINT, WPARAM, LPARAM);
  LRESULT OnCopy(UINT, WPARAM, LPARAM);
  LRESULT OnPaste(UINT, WPARAM, LPARAM);
  LRESULT OnClear(UINT, WPARAM, LPARAM);
  LRESULT OnSetCharFormat(UINT, WPARAM, LPARAM);
  LRESULT OnSetColor(UINT, WPARAM, LPARAM);
  LRESULT OnSetBkColor(UINT, WPARAM, LPARAM);
  LRESULT OnInsertImage(UINT, WPARAM, LPARAM);
  LRESULT OnInsertRule(UINT, WPARAM, LPARAM);
  LRESULT OnAppendText(UINT, WPARAM, LPARAM);
  LRESULT OnParagraphOn(UINT, WPARAM w, LPARAM l) { return SetParagraph(w, l, true), TRUE; }
  LRESULT OnParagraphOff(UINT, WPARAM w, LPARAM l) { return SetParagraph(w, l, false), TRUE; }
  LRESULT OnSetFileLists(UINT, WPARAM, LPARAM);
  LRESULT OnLoadHtml(UINT, WPARAM, LPARAM);
  LRESULT OnSetRecord(UINT, WPARAM, LPARAM);
  LRESULT OnReadingMode(UINT, WPARAM, LPARAM);
  LRESULT OnSelectionMode(UINT, WPARAM w, LPARAM) { return selectionMode_ = w != 0, TRUE; }
  LRESULT OnLeaveDecoration(UINT, WPARAM, LPARAM) { return decoration_ = false, TRUE; }
  LRESULT OnGetCaretSize(UINT, WPARAM, LPARAM);
  LRESULT OnGetCaretPos(UINT, WPARAM, LPARAM);
  LRESULT OnCaretToTop(UINT, WPARAM, LPARAM);
  LRESULT OnCaretToEnd(UINT, WPARAM, LPARAM);
  LRESULT OnSelectLink(UINT, WPARAM, LPARAM);
  LRESULT OnFocusLastLink(UINT, WPARAM, LPARAM);
  LRESULT OnGetLinkLength(UINT, WPARAM, LPARAM);
  LRESULT OnGetLinkText(UINT, WPARAM, LPARAM);
  LRESULT OnMoveLinkFocus(UINT, WPARAM, LPARAM);
  LRESULT OnGetLinkRect(UINT, WPARAM, LPARAM);
  LRESULT OnLinkAtChar(UINT, WPARAM, LPARAM);

  // --- The model's edits (HtmlEditModel.cpp). Every edit first leaves its
  // step in the history, then lays out what it touched (Edited).
  void Step(EditHistory::Kind kind = EditHistory::kOther);
  void Edited(Change change);
  void ReplaceSelection(std::wstring_view text, EditHistory::Kind kind = EditHistory::kOther);
  void BreakLine();
  void DeleteRange(size_t from, size_t to, EditHistory::Kind kind = EditHistory::kOther);
  void ApplyCharFormat(uint32_t mask, const Format& value);
  void SetParagraph(WPARAM wParam, LPARAM lParam, bool on);
  void InsertImage(const wchar_t* path);
  bool InsertRule();
  size_t AppendText(const wchar_t* text);
  void Reset();
  void Load(const std::wstring& html);
  void LoadText(const wchar_t* text);
  void Restore(std::optional<EditHistory::State> state);
  bool Undo();
  bool Redo();
  uint32_t TypingFormat();
  void ReportFormat();
  std::vector<bool> ReferencedParts() const;  // the inline-list indexes the document refers to
  void ReportDroppedParts();
  // The input method's text being composed stands at the caret in a copy of
  // the document, laid out and drawn as the same text typed would be, but is
  // no part of the document: its result comes as characters, one step of
  // typing. Every edit takes it out of the layout first.
  bool Composing() const { return composeLen_ > 0; }
  const Document& Shown() const { return Composing() ? composed_ : doc_; }
  void ShowComposition(const std::wstring& text);
  void HideComposition() { ShowComposition(std::wstring()); }

  // --- Layout, scrolling, caret, selection and links (HtmlEditCaret.cpp).
  void Relayout();
  void AfterLayout(const int* top = nullptr, const int* bottom = nullptr);
  int LineStep();
  int ClientHeight() const;
  void ClampScroll();
  void UpdateScrollBar();
  void ScrollTo(int y);
  void ScrollToCaret();
  void SetCaret(size_t pos, bool extend);
  void SetSelection(long anchor, long caret);
  // The caret stands after a composition being shown.
  size_t ShownCaret() const { return Composing() ? composeAt_ + composeLen_ : sel_.caret; }
  void PlaceCaret();
  bool ScrollKey(WPARAM key);
  std::optional<size_t> CaretKey(WPARAM key, bool shift, bool ctrl);
  void DeleteKey(bool forward);
  const std::vector<Link>& Links();
  int LinkAt(size_t pos);
  void FocusLink(int index);
  RECT LinkRect(int index);
  bool MoveLinkFocus(bool previous, const RECT* within);
  const std::wstring* FocusedLinkAddress();
  // The picture at a point of the document: "image:" and its path; empty
  // when the point is on none.
  std::wstring PictureAt(POINT document);

  // --- Painting, timers and pictures (HtmlEditPaint.cpp).
  void Paint();
  void PaintComposition(HDC dc);
  void UpdateBlinking();
  void UpdateMoving();
  void StartBlinking();
  Picture& PictureOf(uint32_t id);
  std::wstring ResolvePicture(const Object& o);
  void DrawPicture(HDC dc, uint32_t id, const RECT& r);

  HWND hwnd_;
  Document doc_;
  EditHistory history_;
  Document composed_;  // the document with the composition in it, while there is one
  size_t composeAt_ = 0;
  size_t composeLen_ = 0;
  Layout layout_;
  LOGFONTW base_{};
  HFONT font_ = nullptr;
  Selection sel_;
  bool reading_ = false;
  bool selectionMode_ = false;
  bool decoration_ = true;
  bool typingSet_ = false;
  uint32_t typingFormat_ = 0;
  int scrollY_ = 0;
  int contentHeight_ = -1;
  DWORD eventMask_ = ENM_CHANGE;
  int textMode_ = TM_RICHTEXT | TM_MULTILEVELUNDO | TM_MULTICODEPAGE;
  bool dragging_ = false;
  bool wantsBar_ = false;
  bool blinking_ = false;
  bool blinkHidden_ = false;
  static constexpr UINT_PTR kBlinkTimer = 0x4D57;
  static constexpr UINT kBlinkMs = 500;
  bool moving_ = false;
  int marqueeStep_ = -1;
  static constexpr UINT_PTR kMarqueeTimer = 0x4D58;
  static constexpr UINT kMarqueeMs = 100;
  int* record_ = nullptr;
  QvHtmlFileList inlineFiles_, extraFiles_;
  std::vector<bool> shownParts_;
  std::vector<std::unique_ptr<Picture>> pictures_;
  std::vector<Link> links_;
  bool linksValid_ = false;
  int focusedLink_ = -1;
  // A picture pressed in reading mode, as a link to it ("image:" and its
  // path): the focused link's address until a link is focused.
  std::wstring focusedPicture_;
  int goalX_ = -1;
  std::wstring reportLink_;
  std::wstring insertedPath_;
};

}  // namespace markwright::edit
