// The control's view of its document: the layout and what follows it (the
// recorded size, the scroll bar, the height report), scrolling, the caret and
// the selection with the keys that move them, and the links in document order
// with the one focused.
#include "outside/Markwright/HtmlEditState.h"

#include "platform/ui/input/Caret.h"
#include "platform/ui/input/Ime.h"

namespace markwright::edit {

void Control::Relayout() {
  RECT rc{};
  GetClientRect(hwnd_, &rc);
  layout_.Configure(base_, rc.right - rc.left);
  // Pictures are asked for before the layout runs, so that the parent's
  // answer to a notification never finds a layout half built.
  for (uint32_t id = 0; id < doc_.ObjectCount(); ++id) PictureOf(id);
  composeLen_ = 0;
  layout_.Build(doc_);
  AfterLayout();
}

// With `top` and `bottom` only that band of the client is painted again.
void Control::AfterLayout(const int* top, const int* bottom) {
  // A whole layout looks for blinking text; an edit only starts the timer
  // when blinking text came in (ApplyCharFormat, ReplaceSelection).
  if (!top) UpdateBlinking();
  const int height = layout_.ContentHeight();
  if (record_) {
    record_[0] = layout_.Width();
    record_[1] = height;
  }
  ClampScroll();
  UpdateScrollBar();
  if (height != contentHeight_) {
    contentHeight_ = height;
    Command(HEN_HEIGHTCHANGED);
  }
  RECT rc{};
  GetClientRect(hwnd_, &rc);
  if (top && bottom) {
    rc.top = std::max(rc.top, static_cast<LONG>(*top));
    rc.bottom = std::min(rc.bottom, static_cast<LONG>(*bottom));
    if (rc.top < rc.bottom) InvalidateRect(hwnd_, &rc, FALSE);
    return;
  }
  InvalidateRect(hwnd_, nullptr, FALSE);
}

// One line of the default format: the step of EM_LINESCROLL and the arrows.
int Control::LineStep() { return std::max(8, layout_.FontFor(Format{}).height); }

int Control::ClientHeight() const {
  RECT rc{};
  GetClientRect(hwnd_, &rc);
  return rc.bottom - rc.top;
}

void Control::ClampScroll() {
  scrollY_ = std::clamp(scrollY_, 0, std::max(0, layout_.ContentHeight() - ClientHeight()));
}

void Control::UpdateScrollBar() {
  // The style made with, not the current one: a bar that was not needed
  // took WS_VSCROLL away with it.
  if (!wantsBar_) return;
  SCROLLINFO si{sizeof(si), SIF_ALL, 0, layout_.ContentHeight() - 1, static_cast<UINT>(ClientHeight()), scrollY_, 0};
  SetScrollInfo(hwnd_, SB_VERT, &si, TRUE);
}

void Control::ScrollTo(int y) {
  const int old = scrollY_;
  scrollY_ = y;
  ClampScroll();
  if (old == scrollY_) return;
  UpdateScrollBar();
  InvalidateRect(hwnd_, nullptr, FALSE);
}

void Control::ScrollToCaret() {
  int h = 0, top = 0;
  layout_.PointOf(ShownCaret(), &h, &top);
  if (top < scrollY_) ScrollTo(top);
  else if (top + h > scrollY_ + ClientHeight()) ScrollTo(top + h - ClientHeight());
}

void Control::SetCaret(size_t pos, bool extend) {
  HideComposition();
  sel_.caret = std::min(pos, doc_.Length());
  if (!extend) sel_.anchor = sel_.caret;
  typingSet_ = false;
  history_.BreakRun();
  ScrollToCaret();
  PlaceCaret();
  InvalidateRect(hwnd_, nullptr, FALSE);
  ReportFormat();
}

// EM_SETSEL's pair: a negative anchor keeps the caret and drops the
// selection; a negative caret means the end.
void Control::SetSelection(long anchor, long caret) {
  const size_t len = doc_.Length();
  if (anchor < 0) {
    sel_.anchor = sel_.caret;
  } else {
    sel_.anchor = std::min<size_t>(static_cast<size_t>(anchor), len);
    sel_.caret = caret < 0 ? len : std::min<size_t>(static_cast<size_t>(caret), len);
  }
  SetCaret(sel_.caret, true);
}

void Control::PlaceCaret() {
  if (GetFocus() != hwnd_) return;
  int h = 0, top = 0;
  const POINT p = layout_.PointOf(ShownCaret(), &h, &top);
  SetCaretPos(p.x, top - scrollY_);
  // The candidate list goes below the line, leaving the composition seen.
  const POINT from = Composing() ? layout_.PointOf(composeAt_) : p;
  if (HIMC context = ImmGetContext(hwnd_)) {
    const LONG bottom = top - scrollY_ + h;
    CANDIDATEFORM form{0, CFS_EXCLUDE, {from.x, bottom},
                       {std::min(from.x, p.x), from.y - scrollY_, std::max(from.x, p.x) + 1, bottom}};
    ImmSetCandidateWindow(context, &form);
    ImmReleaseContext(hwnd_, context);
  }
}

// Reading: the keys scroll. True when the key was one of them.
bool Control::ScrollKey(WPARAM key) {
  const int line = LineStep();
  switch (key) {
    case VK_UP: ScrollTo(scrollY_ - line); return true;
    case VK_DOWN: ScrollTo(scrollY_ + line); return true;
    case VK_PRIOR: ScrollTo(scrollY_ - ClientHeight()); return true;
    case VK_NEXT: ScrollTo(scrollY_ + ClientHeight()); return true;
    case VK_HOME: ScrollTo(0); return true;
    case VK_END: ScrollTo(layout_.ContentHeight()); return true;
    default: return false;
  }
}

// Where a caret key takes the caret (none for other keys); the vertical
// keys keep the column they started from in goalX_.
std::optional<size_t> Control::CaretKey(WPARAM key, bool shift, bool ctrl) {
  const size_t len = doc_.Length();
  const size_t c = sel_.caret;
  int h = 0;
  const int x = layout_.PointOf(c, &h).x;
  const int page = std::max(1, ClientHeight() / std::max(1, h));
  const int lines = key == VK_UP ? -1 : key == VK_DOWN ? 1 : key == VK_PRIOR ? -page : key == VK_NEXT ? page : 0;
  if (lines != 0) {
    goalX_ = goalX_ >= 0 ? goalX_ : x;
    return layout_.MoveLines(c, lines, goalX_);
  }
  std::optional<size_t> to;
  switch (key) {
    case VK_LEFT: to = !shift && !sel_.Empty() ? SelFrom() : c > 0 ? c - 1 : c; break;
    case VK_RIGHT: to = !shift && !sel_.Empty() ? SelTo() : c < len ? c + 1 : c; break;
    case VK_HOME: to = ctrl ? 0 : layout_.LineStart(layout_.LineIndexOf(c)); break;
    case VK_END: to = ctrl ? len : layout_.MoveLines(c, 0, 1 << 28); break;
    default: return std::nullopt;
  }
  goalX_ = -1;
  return to;
}

// Back (or Delete with `forward`): the selection, else one character; a run
// of them at one place is one step to undo.
void Control::DeleteKey(bool forward) {
  if (ReadOnly()) return;
  const size_t c = sel_.caret;
  if (!sel_.Empty()) DeleteRange(SelFrom(), SelTo());
  else if (forward && c < doc_.Length()) DeleteRange(c, c + 1, EditHistory::kDeleting);
  else if (!forward && c > 0) DeleteRange(c - 1, c, EditHistory::kDeleting);
  ReportFormat();
}

const std::vector<Link>& Control::Links() {
  if (linksValid_) return links_;
  links_.clear();
  const size_t n = doc_.Length();
  auto inLink = [&](size_t i, const std::wstring& link) {
    return doc_.At(i) != kParagraphEnd && doc_.At(i) != kObject && doc_.FormatAt(i).link == link;
  };
  for (size_t i = 0; i < n;) {
    const std::wstring& link = doc_.FormatAt(i).link;
    if (link.empty() || !inLink(i, link)) {
      ++i;
      continue;
    }
    size_t e = i + 1;
    while (e < n && inLink(e, link)) ++e;
    links_.push_back({i, e});
    i = e;
  }
  linksValid_ = true;
  return links_;
}

int Control::LinkAt(size_t pos) {
  const std::vector<Link>& links = Links();
  for (size_t k = 0; k < links.size(); ++k) {
    if (pos >= links[k].from && pos < links[k].to) return static_cast<int>(k);
  }
  return -1;
}

void Control::FocusLink(int index) {
  focusedLink_ = index;
  focusedPicture_.clear();
  if (index >= 0) {
    sel_.Collapse(Links()[static_cast<size_t>(index)].from);
    ScrollToCaret();
  }
  InvalidateRect(hwnd_, nullptr, FALSE);
}

// The focused link's address; none when no link is focused.
const std::wstring* Control::FocusedLinkAddress() {
  if (!focusedPicture_.empty()) return &focusedPicture_;
  if (focusedLink_ < 0 || static_cast<size_t>(focusedLink_) >= Links().size()) return nullptr;
  return &doc_.FormatAt(Links()[static_cast<size_t>(focusedLink_)].from).link;
}

std::wstring Control::PictureAt(POINT document) {
  const size_t pos = layout_.PosAt(document);
  // The point's position is the picture's, or the one after it past its middle.
  for (size_t at : {pos, pos - 1}) {
    if (at >= doc_.Length() || doc_.At(at) != kObject) continue;
    const Object& o = doc_.ObjectOf(doc_.Tag(at));
    if (o.kind != Object::kImage) continue;
    int height = 0, top = 0;
    const POINT from = layout_.PointOf(at, &height, &top);
    if (document.y < top || document.y >= top + height || document.x < from.x) continue;
    int nextHeight = 0, nextTop = 0;
    const POINT to = layout_.PointOf(at + 1, &nextHeight, &nextTop);
    if (nextTop == top && document.x >= to.x) continue;
    const std::wstring path = ResolvePicture(o);
    return path.empty() ? std::wstring() : L"image:" + path;
  }
  return std::wstring();
}

// A link on one line: its own box; across lines: the lines' full width.
RECT Control::LinkRect(int index) {
  RECT r{-1, -1, -1, -1};
  if (index < 0 || static_cast<size_t>(index) >= Links().size()) return r;
  const Link& l = Links()[static_cast<size_t>(index)];
  int h = 0, top = 0;
  const POINT a = layout_.PointOf(l.from, &h, &top);
  int h2 = 0, top2 = 0;
  const POINT b = layout_.PointOf(l.to, &h2, &top2);
  r.top = top - scrollY_;
  r.bottom = top2 + h2 - scrollY_;
  if (top == top2) {
    r.left = a.x;
    r.right = b.x;
  } else {
    RECT rc{};
    GetClientRect(hwnd_, &rc);
    r.left = Layout::kMargin;
    r.right = rc.right - Layout::kMargin;
  }
  return r;
}

// Steps through the links in document order; "no move" at either end or
// when the next link lies outside `within` (the caller scrolls instead).
bool Control::MoveLinkFocus(bool previous, const RECT* within) {
  const int count = static_cast<int>(Links().size());
  if (count == 0) return false;
  const int next = focusedLink_ < 0 ? (previous ? count - 1 : 0) : focusedLink_ + (previous ? -1 : 1);
  if (next < 0 || next >= count) return false;
  if (within) {
    const RECT r = LinkRect(next);
    if (r.bottom <= within->top || r.top >= within->bottom) return false;
  }
  FocusLink(next);
  return true;
}

}  // namespace markwright::edit
