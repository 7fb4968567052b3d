// The real program's windows as the device's window table lists them: every
// top-level window of every process, those of one process with a title,
// which came up since an earlier look, and whether a menu is open.
#pragma once

#include <sys/types.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "platform/base/WideText.h"
#include "platform/ui/window/Window.h"

namespace qv::test {

// Every top-level window on the device, of every process.
inline std::vector<HWND> TopLevelWindows() {
  std::vector<HWND> all;
  EnumWindows(
      [](HWND h, LPARAM p) {
        reinterpret_cast<std::vector<HWND>*>(p)->push_back(h);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&all));
  return all;
}

inline bool IsMenuWindow(HWND h) {
  wchar_t cls[32] = {};
  GetClassNameW(h, cls, 32);
  return std::wstring(cls) == L"MNU";
}

inline bool OfProcess(HWND h, pid_t pid) {
  DWORD owner = 0;
  GetWindowThreadProcessId(h, &owner);
  return owner == static_cast<DWORD>(pid);
}

// The process's titled top-level windows now. Menus are looked at on the
// screen, not as windows; a screen's soft-key bar is a window of its own,
// without a title.
inline std::map<HWND, std::wstring> ProgramWindows(pid_t pid) {
  std::map<HWND, std::wstring> out;
  for (HWND h : TopLevelWindows()) {
    if (!OfProcess(h, pid) || IsMenuWindow(h)) continue;
    wchar_t title[128] = {};
    GetWindowTextW(h, title, 128);
    if (title[0]) out[h] = title;
  }
  return out;
}

inline std::map<HWND, std::wstring> WindowsAdded(pid_t pid, const std::map<HWND, std::wstring>& before) {
  std::map<HWND, std::wstring> added;
  for (const auto& [h, title] : ProgramWindows(pid)) {
    if (!before.count(h)) added[h] = title;
  }
  return added;
}

inline bool ProgramMenuOpen(pid_t pid) {
  const std::vector<HWND> all = TopLevelWindows();
  return std::any_of(all.begin(), all.end(), [&](HWND h) { return OfProcess(h, pid) && IsMenuWindow(h); });
}

// The notice a finished send or receive ends with is among `windows`.
inline bool HasNotice(const std::map<HWND, std::wstring>& windows) {
  return std::any_of(windows.begin(), windows.end(), [](const auto& w) { return w.second == L"お知らせ"; });
}

// A message box's title; the three-button boxes set theirs off by a space.
inline bool IsBoxTitle(const std::wstring& title) {
  static constexpr const wchar_t* kBoxTitles[] = {L"確認", L"お知らせ", L"警告", L"エラー"};
  const std::wstring bare = title.substr(std::min(title.find_first_not_of(L' '), title.size()));
  return std::any_of(std::begin(kBoxTitles), std::end(kBoxTitles), [&](const wchar_t* t) { return bare == t; });
}

inline std::string TitleList(const std::map<HWND, std::wstring>& windows) {
  std::string s;
  for (const auto& [h, title] : windows) s += "\"" + qv::WideToUtf8(title) + "\" ";
  return s;
}

}  // namespace qv::test
