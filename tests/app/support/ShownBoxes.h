// Boxes that come up for real while a screen runs: each is read, kept and
// closed with its OK, so that a test can check what the person was told.
#pragma once

#include <string>
#include <vector>

#include "platform/testing/Seams.h"
#include "platform/ui/MessageBoxSeam.h"

namespace qv::test {

enum class BoxTexts {
  kMessage,  // the box's message only
  kAll,      // every control's text, each followed by "|"
};

// The texts of a window's controls that have one, each followed by "|".
inline std::wstring ChildTexts(HWND window) {
  std::wstring all;
  EnumChildWindows(
      window,
      [](HWND h, LPARAM p) {
        WCHAR text[512] = {};
        GetWindowTextW(h, text, 512);
        if (*text) *reinterpret_cast<std::wstring*>(p) += std::wstring(text) + L"|";
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&all));
  return all;
}

inline void KeepShownBoxes(std::vector<std::wstring>* boxes, BoxTexts texts) {
  qv::msgbox_seam::SetAnswer(qv::msgbox_seam::kShowBox);
  qv::msgbox_seam::SetShownHandler([boxes, texts](HWND box) {
    std::wstring read;
    if (texts == BoxTexts::kMessage) {
      read = qv::seams::ReadWindow(::GetDlgItem(box, 0xFFFF)).text;
    } else {
      EnumChildWindows(
          box,
          [](HWND child, LPARAM all) {
            *reinterpret_cast<std::wstring*>(all) += qv::seams::ReadWindow(child).text + L"|";
            return TRUE;
          },
          reinterpret_cast<LPARAM>(&read));
    }
    boxes->push_back(read);
    ::PostMessageW(box, WM_COMMAND, IDOK, 0);
  });
}

}  // namespace qv::test
