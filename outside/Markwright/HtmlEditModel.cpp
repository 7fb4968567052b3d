// The control's edits of its document: each leaves a step in the history
// first, then lays out what it touched and tells the parent. Loading, undo
// and redo, the typing format and its report, the inline parts the document
// refers to, and the composition shown in a copy of the document.
#include "outside/Markwright/HtmlEditState.h"

#include "platform/imaging/Imaging.h"
#include "platform/kernel/Files.h"

namespace markwright::edit {

namespace {

DWORD FileSize(const wchar_t* path) {
  qv::ScopedHandle file(CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  return file.is_valid() ? GetFileSize(file.get(), nullptr) : 0;
}

}  // namespace

void Control::Step(EditHistory::Kind kind) {
  HideComposition();
  history_.Record(doc_, sel_.anchor, sel_.caret, kind);
}

// After any edit: layout of the touched paragraphs, caret, notifications.
void Control::Edited(Change change) {
  history_.Edited(sel_.caret);
  const int oldHeight = layout_.ContentHeight();
  const size_t paras = layout_.Paras().size();
  layout_.Update(doc_, change.pos, change.removed, change.inserted);
  links_.clear();
  linksValid_ = false;
  // Only the touched paragraph is painted again while nothing below moved.
  const bool inPlace = layout_.ContentHeight() == oldHeight && layout_.Paras().size() == paras;
  const ParaBox& box = layout_.Paras()[layout_.ParaIndexOf(change.pos)];
  const int top = box.y - scrollY_;
  const int bottom = box.y + box.height - scrollY_;
  AfterLayout(inPlace ? &top : nullptr, inPlace ? &bottom : nullptr);
  ScrollToCaret();
  PlaceCaret();
  Changed();
  ReportDroppedParts();
}

void Control::ReplaceSelection(std::wstring_view text, EditHistory::Kind kind) {
  HideComposition();
  const size_t from = SelFrom(), to = SelTo();
  const uint32_t format = TypingFormat();
  if (from != to || !text.empty()) Step(kind);
  doc_.Erase(from, to);
  const size_t n = doc_.InsertText(from, text, format);
  if (doc_.FormatOf(format).attrs & kBlink) StartBlinking();
  sel_.Collapse(from + n);
  Edited({from, to - from, n});
  typingSet_ = false;
}

// Shift+Enter: a line break inside the paragraph.
void Control::BreakLine() {
  const size_t from = SelFrom(), to = SelTo();
  Step();
  doc_.Erase(from, to);
  const size_t n = doc_.InsertLineBreak(from);
  sel_.Collapse(from + n);
  Edited({from, to - from, n});
}

void Control::DeleteRange(size_t from, size_t to, EditHistory::Kind kind) {
  if (from >= to) return;
  Step(kind);
  doc_.Erase(from, to);
  sel_.Collapse(from);
  Edited({from, to - from, 0});
}

// With no selection the format is the typing format's; else the selection's.
void Control::ApplyCharFormat(uint32_t mask, const Format& value) {
  if (sel_.Empty()) {
    typingFormat_ = doc_.Intern(Document::Merge(doc_.FormatOf(TypingFormat()), mask, value));
    typingSet_ = true;
    ReportFormat();
    return;
  }
  Step();
  doc_.ApplyFormat(SelFrom(), SelTo(), mask, value);
  Edited({SelFrom(), SelTo() - SelFrom(), SelTo() - SelFrom()});
  if (value.attrs & mask & kBlink) StartBlinking();
  ReportFormat();
}

void Control::SetParagraph(WPARAM wParam, LPARAM lParam, bool on) {
  int kind = static_cast<int>(static_cast<intptr_t>(wParam));
  if (kind == -1) kind = static_cast<int>(lParam);
  if (kind < 1 || kind > 5 || ReadOnly()) return;
  Step();
  doc_.SetParagraphKind(SelFrom(), SelTo(), kind, on);
  const size_t from = doc_.ParagraphStart(SelFrom());
  const size_t to = doc_.ParagraphEnd(SelTo());
  Edited({from, to - from, to - from});
  ReportFormat();
}

// A picture from the device: the parent hears of it, may refuse it by its
// size, and it takes the selection's place.
void Control::InsertImage(const wchar_t* path) {
  if (!path || !*path || ReadOnly()) return;
  NMHTMLEDIT n{};
  insertedPath_ = path;
  n.text = insertedPath_.c_str();
  Notify(HEN_IMAGEINSERTING, &n);
  qv::ImageInfo info;
  if (!qv::GetImageInfo(path, &info)) return;
  n.fileSize = FileSize(path);
  if (Notify(HEN_IMAGECHECK, &n) != 0) return;  // refused
  Object o;
  o.source = path;
  const size_t from = SelFrom(), to = SelTo();
  Step();
  doc_.Erase(from, to);
  const size_t added = doc_.InsertObject(from, o);
  if (added) PictureOf(static_cast<uint32_t>(doc_.ObjectCount() - 1));
  sel_.Collapse(from + added);
  Edited({from, to - from, added});
}

// A horizontal rule after the caret's paragraph.
bool Control::InsertRule() {
  if (ReadOnly()) return false;
  Step();
  const size_t from = doc_.ParagraphStart(sel_.caret);
  const size_t before = doc_.Length();
  const size_t end = doc_.ParagraphEnd(sel_.caret) + 1;
  const size_t after = doc_.InsertRule(end <= doc_.Length() ? end : doc_.Length());
  sel_.Collapse(std::min(after, doc_.Length()));
  Edited({from, 0, doc_.Length() - before});
  return true;
}

size_t Control::AppendText(const wchar_t* text) {
  Step();
  const size_t at = doc_.Length();
  const size_t n = doc_.InsertText(at, text, 0);
  Edited({at, 0, n});
  return n;
}

// A new document: no history, no pictures, no link focused, the caret and
// the view at its start.
void Control::Reset() {
  history_.Clear();
  pictures_.clear();
  sel_.Collapse(0);
  scrollY_ = 0;
  linksValid_ = false;
  focusedLink_ = -1;
  focusedPicture_.clear();
  typingSet_ = false;
}

void Control::Load(const std::wstring& html) {
  Reset();
  doc_.LoadHtml(html);
  Relayout();
  shownParts_ = ReferencedParts();
  PlaceCaret();
}

void Control::LoadText(const wchar_t* text) {
  Reset();
  doc_.LoadText(text ? text : L"");
  Relayout();
  Changed();
}

// Back (or forward) to a state of the history. Pictures of objects the
// state shares with the document stay decoded.
void Control::Restore(std::optional<EditHistory::State> state) {
  if (!state) return;
  const size_t limit = doc_.limit();
  pictures_.resize(std::min({pictures_.size(), doc_.ObjectCount(), state->doc.ObjectCount()}));
  for (uint32_t id = 0; id < pictures_.size(); ++id) {
    if (!(state->doc.ObjectOf(id) == doc_.ObjectOf(id))) pictures_[id].reset();
  }
  doc_ = std::move(state->doc);
  doc_.set_limit(limit);
  sel_.anchor = std::min(state->anchor, doc_.Length());
  sel_.caret = std::min(state->caret, doc_.Length());
  typingSet_ = false;
  linksValid_ = false;
  focusedLink_ = -1;
  focusedPicture_.clear();
  goalX_ = -1;
  Relayout();
  ScrollToCaret();
  PlaceCaret();
  Changed();
  ReportDroppedParts();
  ReportFormat();
}

bool Control::Undo() {
  if (!history_.CanUndo() || ReadOnly()) return false;
  Restore(history_.Undo({doc_, sel_.anchor, sel_.caret}));
  return true;
}

bool Control::Redo() {
  if (!history_.CanRedo() || ReadOnly()) return false;
  Restore(history_.Redo({doc_, sel_.anchor, sel_.caret}));
  return true;
}

// The format typed text takes: the one set with no selection, else the
// format of the character before the caret within its paragraph.
uint32_t Control::TypingFormat() {
  if (typingSet_) return typingFormat_;
  const size_t c = sel_.caret;
  const size_t at = c > 0 && doc_.At(c - 1) != kParagraphEnd ? c - 1 : c;
  return doc_.Intern(doc_.FormatAt(at));
}

void Control::ReportFormat() {
  if (!decoration_ || ReadOnly()) return;
  NMHTMLEDIT n{};
  const Format& f = doc_.FormatOf(TypingFormat());
  n.format.SetFontSize(f.size);
  n.format.SetAttribute(f.attrs);
  n.format.SetColorRef(f.color == kNoColor ? 0 : f.color);
  reportLink_ = f.link;
  n.format.SetHyperLink(reportLink_.c_str());
  const ParagraphStyle& s = doc_.ParagraphAt(sel_.caret);
  n.paragraph = s.scroll ? 4 : s.swing ? 5 : s.align;
  Notify(HEN_FORMAT, &n);
}

namespace {

bool Names(const Object& o, const QvHtmlFile& f) {
  const std::wstring& cid = f.GetContentId();
  return IEqual(o.source, cid) || IEqual(o.source, L"cid:" + cid) || IEqual(o.source, f.GetName()) ||
         IEqual(o.source, f.GetPath());
}

}  // namespace

std::vector<bool> Control::ReferencedParts() const {
  std::vector<bool> used(inlineFiles_.GetCount(), false);
  for (size_t i = 0; i < doc_.Length(); ++i) {
    if (doc_.At(i) != kObject) continue;
    const Object& o = doc_.ObjectOf(doc_.Tag(i));
    if (o.kind != Object::kImage) continue;
    for (size_t k = 0; k < used.size(); ++k) used[k] = used[k] || Names(o, *inlineFiles_.GetAt(k));
  }
  return used;
}

// Inline parts the document no longer shows, by their index, then once that
// the parts changed.
void Control::ReportDroppedParts() {
  if (shownParts_.empty()) return;
  const std::vector<bool> now = ReferencedParts();
  bool dropped = false;
  HWND parent = Parent();
  for (size_t k = 0; k < now.size() && k < shownParts_.size(); ++k) {
    if (shownParts_[k] && !now[k]) {
      dropped = true;
      if (parent) SendMessageW(parent, HEN_PARTDROPPED, k, 0);
    }
  }
  shownParts_ = now;
  if (dropped && parent) SendMessageW(parent, HEN_PARTSCHANGED, 1, 0);
}

void Control::ShowComposition(const std::wstring& text) {
  const size_t old = composeLen_;
  if (old == 0 && text.empty()) return;
  if (old == 0) composeAt_ = sel_.caret;
  size_t added = 0;
  if (!text.empty()) {
    const uint32_t format = TypingFormat();
    composed_ = doc_;
    composed_.set_limit(kMaxChars);  // shown whole; the result meets the limit as characters
    added = composed_.InsertText(composeAt_, text, format);
  }
  composeLen_ = added;
  layout_.Update(added ? composed_ : doc_, composeAt_, old, added);
  if (!added) composed_ = Document();
  AfterLayout();
  ScrollToCaret();
  PlaceCaret();
}

}  // namespace markwright::edit
