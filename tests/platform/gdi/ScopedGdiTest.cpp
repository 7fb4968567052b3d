// The scoped GDI owners: an object, a made DC, an icon and an image list
// freed at the end of their scope, and a selection undone at the end of its
// scope (or left alone when the object was null).
#include "platform/gdi/ScopedGdi.h"
#include <functional>

#include "tests/platform/gdi/GdiTestSupport.h"

namespace qv::test {
namespace {

TEST(ScopedGdi, AnOwnedObjectIsDeletedWhenItsScopeEnds) {
  HGDIOBJ pen = nullptr;
  {
    const qv::ScopedGdiObject<HPEN> owned(CreatePen(PS_SOLID, 1, RGB(1, 2, 3)));
    pen = owned.get();
    ASSERT_NE(pen, nullptr);
    EXPECT_EQ(GetObjectType(pen), static_cast<DWORD>(OBJ_PEN));
  }
  EXPECT_EQ(GetObjectType(pen), 0u);
}

TEST(ScopedGdi, AReleasedObjectOutlivesItsOwner) {
  HBRUSH brush = nullptr;
  {
    qv::ScopedGdiObject<HBRUSH> owned(CreateSolidBrush(RGB(4, 5, 6)));
    brush = owned.release();
  }
  EXPECT_EQ(GetObjectType(brush), static_cast<DWORD>(OBJ_BRUSH));
  EXPECT_TRUE(DeleteObject(brush));
}

// Each owner frees what it holds when its scope ends; a handle taken back
// with release() is left alone. Whether a handle is still there is asked of
// the free itself: a second free of one already gone fails.
TEST(ScopedGdi, EveryOwnerFreesWhatItHoldsUnlessReleased) {
  struct Case {
    const char* what;
    std::function<void*(bool release)> make;  // made, owned, and let go or released
    std::function<bool(void*)> stillThere;
  };
  const auto iconFrom = [] {
    const qv::ScopedGdiObject<HBITMAP> color(CreateBitmap(2, 2, 1, 32, nullptr));
    ICONINFO info{TRUE, 0, 0, nullptr, color.get()};
    return CreateIconIndirect(&info);
  };
  const Case cases[] = {
      {"memory DC",
       [](bool release) -> void* {
         qv::ScopedCreateDC dc(CreateCompatibleDC(nullptr));
         EXPECT_EQ(GetObjectType(dc.get()), static_cast<DWORD>(OBJ_MEMDC));
         return release ? dc.release() : dc.get();
       },
       [](void* dc) { return DeleteDC(static_cast<HDC>(dc)) != FALSE; }},
      {"icon",
       [&](bool release) -> void* {
         qv::ScopedIcon icon(iconFrom());
         EXPECT_TRUE(icon.is_valid());
         return release ? icon.release() : icon.get();
       },
       [](void* icon) { return DestroyIcon(static_cast<HICON>(icon)) != FALSE; }},
      {"image list",
       [](bool release) -> void* {
         qv::ScopedImageList list(ImageList_Create(16, 16, ILC_COLOR32, 1, 1));
         EXPECT_TRUE(list.is_valid());
         return release ? list.release() : list.get();
       },
       [](void* list) { return ImageList_Destroy(static_cast<HIMAGELIST>(list)) != FALSE; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    void* freed = c.make(false);
    ASSERT_NE(freed, nullptr);
    EXPECT_FALSE(c.stillThere(freed));
    void* kept = c.make(true);
    ASSERT_NE(kept, nullptr);
    EXPECT_TRUE(c.stillThere(kept));  // and freed by the look
  }
}

TEST(ScopedGdi, ASelectionIsUndoneInReverseOrder) {
  HDC dc = CreateCompatibleDC(nullptr);
  ASSERT_NE(dc, nullptr);
  const HGDIOBJ firstPen = GetCurrentObject(dc, OBJ_PEN);
  const qv::ScopedGdiObject<HPEN> red(CreatePen(PS_SOLID, 1, RGB(255, 0, 0)));
  const qv::ScopedGdiObject<HPEN> blue(CreatePen(PS_SOLID, 1, RGB(0, 0, 255)));
  {
    const qv::ScopedSelectObject withRed(dc, red.get());
    EXPECT_EQ(withRed.old(), firstPen);
    {
      const qv::ScopedSelectObject withBlue(dc, blue.get());
      EXPECT_EQ(withBlue.old(), red.get());
      EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), blue.get());
    }
    EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), red.get());
    {
      const qv::ScopedSelectObject nothing(dc, nullptr);  // a control without a font of its own
      EXPECT_EQ(nothing.old(), nullptr);
    }
    EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), red.get());
  }
  EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), firstPen);
  DeleteDC(dc);
}

}  // namespace
}  // namespace qv::test
