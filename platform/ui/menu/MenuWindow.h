// Inside the window system: an open menu's window (class "MNU") and where
// its items lie. The tracker (MenuTracker.cpp) owns the state; the window
// only paints it.
#pragma once

#include <vector>

#include "platform/ui/menu/MenuStore.h"

namespace qv::ui {

constexpr const wchar_t* kMenuClass = L"MNU";

LRESULT MenuWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// The size of a popup's window and its items' rectangles in its client as
// laid out unscrolled, measured with the menu font. A menu taller than the
// work area is as tall as it and scrolls: its items then show between two
// scroll strips, moved up by the level's scroll offset.
struct MenuLayout {
  SIZE size{};
  std::vector<RECT> items;
  LONG content = 0;  // the height all items and the frame need

  bool Scrolls() const { return content > size.cy; }
  // Where the items show in the window: between the strips when it scrolls.
  RECT ItemArea() const;
  RECT UpStrip() const;
  RECT DownStrip() const;
  LONG MaxOffset() const;
  // Item `n` where it shows with the items moved up by `offset`.
  RECT Shown(size_t n, LONG offset) const;
};
MenuLayout LayOutMenu(HMENU menu);

// The work area popups stay inside.
RECT MenuWorkArea();

// Where a popup of `size` goes for a point and TPM_ alignment, kept on the
// screen and off `exclude` when given.
RECT PlacePopup(SIZE size, POINT at, UINT flags, const RECT* exclude);
// A cascade beside its parent's item (screen rectangles), to the right when it fits.
RECT PlaceCascade(SIZE size, const RECT& parent, const RECT& item);

// The selected item of the popup shown in `hwnd`, -1 for none (the tracker's),
// and how far its items are scrolled.
int SelectedItemOf(HWND hwnd, HMENU* menu, LONG* offset = nullptr);

// WM_CANCELMODE reaching `hwnd`: closes the thread's menu when `hwnd`
// owns it or shows it.
void CancelMenuFor(HWND hwnd);

}  // namespace qv::ui
