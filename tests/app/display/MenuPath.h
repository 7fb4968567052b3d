// The way to a command table row's item by the keys: the resource library as
// the program loads it, and the places the arrow keys step through from the
// top of a menu down to the row's item.
#pragma once

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "platform/base/WideText.h"
#include "platform/kernel/Library.h"
#include "platform/ui/menu/Menu.h"
#include "tests/app/commands/CommandTable.h"

namespace qv::test {

// The row as a failure names it.
inline std::string RowName(const CommandRow& r) {
  std::ostringstream s;
  s << r.screen << " " << r.resource << " [" << qv::WideToUtf8(r.popup) << "] " << r.item << " "
    << qv::WideToUtf8(r.label);
  return s.str();
}

// The resource library, as the program loads it, for the menus' layout.
inline HMODULE MenuResources() {
  static HMODULE res = [] {
    const char* bin = std::getenv("QV_BINARY_DIR");
    ::setenv("QVMAIL_LIBRARY_PATH", (std::string(bin ? bin : ".") + "/outside/QvMailRes").c_str(), 1);
    return LoadLibraryW(L"QvMailRes.dll");
  }();
  return res;
}

inline std::wstring MenuItemText(HMENU menu, int position) {
  wchar_t text[256] = {};
  GetMenuStringW(menu, static_cast<UINT>(position), text, 256, MF_BYPOSITION);
  return text;
}

// The places from the top of `menu` down to the row's item: each the
// item's place among the level's items that are not separators (what the
// arrow keys step over).
inline bool PathTo(HMENU menu, const std::wstring& popup, const CommandRow& r, std::vector<int>* path) {
  int step = 0;
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    // A popup's state carries its item count in the high byte: only other
    // items can be separators.
    HMENU sub = GetSubMenu(menu, i);
    if (!sub && (GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & MF_SEPARATOR)) continue;
    path->push_back(step++);
    if (sub) {
      if (PathTo(sub, MenuItemText(menu, i), r, path)) return true;
    } else if (GetMenuItemID(menu, i) == r.item && popup == r.popup && MenuItemText(menu, i) == r.label) {
      return true;
    }
    path->pop_back();
  }
  return false;
}

// The row's path in its own resource; empty when the resource lacks it.
inline std::vector<int> PathOfRow(const CommandRow& r) {
  std::vector<int> path;
  HMENU menu = LoadMenuW(MenuResources(), MAKEINTRESOURCEW(r.resource));
  if (menu && !PathTo(menu, L"", r, &path)) path.clear();
  if (menu) DestroyMenu(menu);
  return path;
}

}  // namespace qv::test
