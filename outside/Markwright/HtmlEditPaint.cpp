// The control's painting: the laid-out document with its selection, focused
// link, caret and moving parts, the composition's mark, and the pictures,
// found (by the parent, then the message's own file lists) and decoded once.
#include "outside/Markwright/HtmlEditState.h"

#include "platform/gdi/ScopedGdi.h"
#include "platform/imaging/Imaging.h"
#include "platform/ui/input/Caret.h"
#include "platform/ui/theme/StylePainter.h"
#include "platform/ui/window/ScopedGetDC.h"

namespace markwright::edit {

void Control::Paint() {
  PAINTSTRUCT ps{};
  HDC dc = BeginPaint(hwnd_, &ps);
  RECT rc{};
  GetClientRect(hwnd_, &rc);
  Layout::PaintState s;
  s.selFrom = Composing() ? 0 : SelFrom();  // the composition stands in for the selection
  s.selTo = Composing() ? 0 : SelTo();
  if (focusedLink_ >= 0 && static_cast<size_t>(focusedLink_) < Links().size() && GetFocus() == hwnd_) {
    s.linkFrom = Links()[static_cast<size_t>(focusedLink_)].from;
    s.linkTo = Links()[static_cast<size_t>(focusedLink_)].to;
  }
  s.caret = !ReadOnly() && qv::ui::CaretShown(hwnd_);
  s.caretPos = ShownCaret();
  s.scrollY = scrollY_;
  s.background = doc_.background();
  s.blinkHidden = blinkHidden_;
  s.marqueeStep = marqueeStep_;
  s.drawObject = [this](HDC d, uint32_t id, const RECT& r) { DrawPicture(d, id, r); };
  layout_.Paint(dc, Shown(), rc, ps.rcPaint, s);
  if (Composing()) PaintComposition(dc);
  EndPaint(hwnd_, &ps);
}

// The shared mark of text being composed, under each line of it, in the
// colour it will be typed in.
void Control::PaintComposition(HDC dc) {
  const Format& f = composed_.FormatAt(composeAt_);
  const COLORREF ink = f.color == kNoColor ? 0x000000 : static_cast<COLORREF>(f.color);
  for (RECT r : layout_.RunRects(composeAt_, composeAt_ + composeLen_)) {
    OffsetRect(&r, 0, -scrollY_);
    qv::ui::StylePainter::PaintCompositionMark(dc, r, ink);
  }
}

// Blinking runs show and hide on a timer while the document has any.
void Control::UpdateBlinking() {
  bool any = false;
  for (size_t i = 0; i < doc_.Length() && !any; ++i) {
    const wchar_t c = doc_.At(i);
    any = c != kParagraphEnd && c != kObject && (doc_.FormatOf(doc_.Tag(i)).attrs & kBlink);
  }
  if (any && !blinking_) SetTimer(hwnd_, kBlinkTimer, kBlinkMs, nullptr);
  if (!any && blinking_) KillTimer(hwnd_, kBlinkTimer);
  if (!any) blinkHidden_ = false;
  blinking_ = any;
  UpdateMoving();
}

// The two moving paragraph kinds move only where nobody edits them.
void Control::UpdateMoving() {
  bool any = false;
  if (ReadOnly()) {
    for (size_t i = doc_.ParagraphEnd(0);; i = doc_.ParagraphEnd(i + 1)) {
      const ParagraphStyle& st = doc_.StyleOf(doc_.Tag(i));
      if (st.scroll || st.swing) any = true;
      if (any || i + 1 >= doc_.Chars().size()) break;
    }
  }
  if (any && !moving_) SetTimer(hwnd_, kMarqueeTimer, kMarqueeMs, nullptr);
  if (!any && moving_) KillTimer(hwnd_, kMarqueeTimer);
  if (!any) marqueeStep_ = -1;
  else if (marqueeStep_ < 0) marqueeStep_ = 0;
  moving_ = any;
}

void Control::StartBlinking() {
  if (!blinking_) SetTimer(hwnd_, kBlinkTimer, kBlinkMs, nullptr);
  blinking_ = true;
}

namespace {

// Device folder of a path: everything before its last "\".
std::wstring FolderOf(const std::wstring& path) {
  const size_t at = path.find_last_of(L'\\');
  return at == std::wstring::npos ? std::wstring() : path.substr(0, at);
}

// A bare name in the message's own lists: by content id ("cid:"), else a
// file of the message's folder.
std::wstring FromLists(const QvHtmlFileList& files, const std::wstring& source) {
  std::wstring path;
  if (source.size() > 4 && IEqual(source.substr(0, 4), L"cid:")) {
    if (const QvHtmlFile* f = files.FindByContentId(source)) path = f->GetPath();
    if (path.empty()) {
      if (const QvHtmlFile* f = files.FindByContentId(source.substr(4))) path = f->GetPath();
    }
    return path;
  }
  if (!IsLocalImageSource(source)) return path;
  for (size_t i = 0; i < files.GetCount() && path.empty(); ++i) {
    const QvHtmlFile* f = files.GetAt(i);
    if (IEqual(f->GetName(), source)) path = f->GetPath();
  }
  if (path.empty() && files.GetCount() > 0) {
    const std::wstring folder = FolderOf(files.GetAt(0)->GetPath());
    if (!folder.empty()) path = folder + L"\\" + source;
  }
  return path;
}

// The picture's pixels over the page's white, where it is transparent.
HBITMAP ToBitmap(const qv::Bitmap& bits) {
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
  bi.bmiHeader.biWidth = static_cast<LONG>(bits.Width());
  bi.bmiHeader.biHeight = -static_cast<LONG>(bits.Height());
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  void* pixels = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &pixels, nullptr, 0);
  if (!bitmap || !pixels) return bitmap;
  auto* out = static_cast<BYTE*>(pixels);
  for (UINT y = 0; y < bits.Height(); ++y) {
    const BYTE* row = bits.Row(y);
    for (UINT x = 0; x < bits.Width(); ++x) {
      const BYTE* px = row + x * 4;
      BYTE* o = out + (static_cast<size_t>(y) * bits.Width() + x) * 4;
      const unsigned a = px[3];
      for (int c = 0; c < 3; ++c) o[c] = static_cast<BYTE>((px[c] * a + 255 * (255 - a)) / 255);
      o[3] = 0;
    }
  }
  return bitmap;
}

}  // namespace

bool IEqual(const std::wstring& a, const std::wstring& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](wchar_t x, wchar_t y) {
           return (x >= L'A' && x <= L'Z' ? x + 32 : x) == (y >= L'A' && y <= L'Z' ? y + 32 : y);
         });
}

// Where a picture's file is: a path the user inserted from the device as it
// is; else the parent's answer (the program's own lists and rules), then the
// lists it gave.
std::wstring Control::ResolvePicture(const Object& o) {
  if (o.source.find(L'\\') != std::wstring::npos && o.source.rfind(L"cid:", 0) != 0) return o.source;
  wchar_t buffer[HTMLEDIT_MAXPATH + 1] = {};
  NMHTMLEDIT n{};
  n.text = o.source.c_str();
  n.buffer = buffer;
  n.bufferChars = HTMLEDIT_MAXPATH + 1;
  Notify(HEN_RESOLVE, &n);
  buffer[HTMLEDIT_MAXPATH] = 0;
  const std::wstring path = buffer;
  return path.empty() ? FromLists(inlineFiles_, o.source) : path;
}

Picture& Control::PictureOf(uint32_t id) {
  if (pictures_.size() < doc_.ObjectCount()) pictures_.resize(doc_.ObjectCount());
  std::unique_ptr<Picture>& slot = pictures_[id];
  if (!slot) slot = std::make_unique<Picture>();
  Picture& pic = *slot;
  if (pic.resolved) return pic;
  pic.resolved = true;
  const Object& o = doc_.ObjectOf(id);
  if (o.kind != Object::kImage) return pic;
  const std::wstring path = ResolvePicture(o);
  if (path.empty() || path.find(L"://") != std::wstring::npos) return pic;
  qv::ImageInfo info;
  if (!qv::GetImageInfo(path.c_str(), &info) || info.width == 0 || info.height == 0) return pic;
  pic.path = path;
  long w = o.width > 0 ? o.width : static_cast<long>(info.width);
  long h = o.height > 0 ? o.height : static_cast<long>(info.height);
  if (o.width > 0 && o.height == 0) h = static_cast<long>(info.height) * w / static_cast<long>(info.width);
  if (o.height > 0 && o.width == 0) w = static_cast<long>(info.width) * h / static_cast<long>(info.height);
  const long avail = std::max(8, layout_.Width() - 2 * Layout::kMargin);
  if (w > avail) {
    h = h * avail / w;
    w = avail;
  }
  pic.size = SIZE{static_cast<LONG>(std::clamp<long>(w, 1, kMaxPictureSide)),
                  static_cast<LONG>(std::clamp<long>(h, 1, kMaxPictureSide))};
  return pic;
}

void Control::DrawPicture(HDC dc, uint32_t id, const RECT& r) {
  Picture& pic = PictureOf(id);
  if (pic.path.empty()) return;
  if (!pic.decoded) {
    pic.decoded = true;
    qv::Image image;
    qv::Bitmap bits;
    if (image.LoadFile(pic.path.c_str()) &&
        image.Decode(static_cast<UINT>(pic.size.cx), static_cast<UINT>(pic.size.cy), &bits)) {
      pic.bitmap.reset(ToBitmap(bits));
    }
  }
  if (!pic.bitmap.get()) return;
  qv::ScopedCreateDC mem(CreateCompatibleDC(dc));
  qv::ScopedSelectObject select(mem.get(), pic.bitmap.get());
  BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, mem.get(), 0, 0, SRCCOPY);
}

}  // namespace markwright::edit
