// Owners that undo a GDI step when they go out of scope: an object that is
// deleted (pens, brushes, fonts, bitmaps, regions), a DC made by
// CreateCompatibleDC, an icon, an image list, and an object selected into a
// DC that is swapped back out. The DC a window lends (GetDC) has its
// owner beside GetDC in platform/ui/window/ScopedGetDC.h.
#pragma once

#include "platform/kernel/ScopedHandle.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/ImageList.h"

namespace qv {

template <typename T>
struct GdiObjectTraits {
  static T InvalidValue() { return nullptr; }
  static bool IsValid(T object) { return object != nullptr; }
  static void Free(T object) { ::DeleteObject(object); }
};

// A GDI object of type T (HPEN, HBRUSH, HFONT, HBITMAP, HRGN or HGDIOBJ),
// deleted at the end of its scope.
template <typename T = HGDIOBJ>
using ScopedGdiObject = ScopedGeneric<T, GdiObjectTraits<T>>;

using CreatedDcTraits = NullHandleTraits<HDC, ::DeleteDC>;
using IconTraits = NullHandleTraits<HICON, ::DestroyIcon>;
using ImageListTraits = NullHandleTraits<HIMAGELIST, ::ImageList_Destroy>;

// A DC made by CreateCompatibleDC, deleted at the end of its
// scope. What was selected into it goes back first: a ScopedSelectObject
// on it is declared after it.
using ScopedCreateDC = ScopedGeneric<HDC, CreatedDcTraits>;
// An icon the caller made or was handed to destroy (CreateIconIndirect,
// SHGetFileInfo with SHGFI_ICON).
using ScopedIcon = ScopedGeneric<HICON, IconTraits>;
// An image list made by ImageList_Create that no control owns.
using ScopedImageList = ScopedGeneric<HIMAGELIST, ImageListTraits>;

// Selects an object into a DC and selects the one it replaced back at the
// end of its scope. A null object selects nothing and restores nothing.
class ScopedSelectObject {
 public:
  ScopedSelectObject(HDC dc, HGDIOBJ object) : dc_(dc), old_(object ? ::SelectObject(dc, object) : nullptr) {}
  ~ScopedSelectObject() {
    if (old_) ::SelectObject(dc_, old_);
  }
  ScopedSelectObject(const ScopedSelectObject&) = delete;
  ScopedSelectObject& operator=(const ScopedSelectObject&) = delete;

  // What the DC held before; null when nothing was selected.
  HGDIOBJ old() const { return old_; }

 private:
  HDC dc_;
  HGDIOBJ old_;
};

}  // namespace qv
