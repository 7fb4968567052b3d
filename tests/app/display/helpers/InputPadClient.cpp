// Another program of the device that opens the mail program's input pads:
// it loads "QvInputPad.dll" by name, finds CInputPad's entries with
// GetProcAddressW and opens the pad of the type it is given over a window of
// its own. What the pad inserted into that window (its insert message) and
// what it gave back go to the file it is given, in UTF-8: "inserted
// <text>" for each insert, then "picked <text>", "other pad" or "none".
//   InputPadClient <type> <result file>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "platform/base/WideText.h"
#include "platform/display/SdlDisplay.h"
#include "platform/kernel/Library.h"
#include "platform/ui/MessageBoxSeam.h"
#include "platform/ui/WinUser.h"
#include "platform/ui/queue/EventSource.h"

namespace {

using Create = void* (*)();
using Destroy = void (*)(void*);
using Open = int (*)(void*, int, HWND);
using Text = int (*)(const void*, wchar_t*, int);
using Changed = int (*)(const void*);

constexpr UINT kInsertMessage = WM_USER + 126;  // wParam 1 a pictograph, 2 a text
std::wstring Inserted;

LRESULT ClientProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kInsertMessage) {
    if (wParam == 1) Inserted += L"inserted " + std::wstring(1, static_cast<wchar_t>(lParam)) + L"\n";
    if (wParam == 2 && lParam != 0) Inserted += L"inserted " + std::wstring(reinterpret_cast<const wchar_t*>(lParam)) + L"\n";
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

template <typename F>
F Entry(HMODULE library, const char* name) {
  return reinterpret_cast<F>(reinterpret_cast<void (*)()>(GetProcAddressA(library, name)));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  std::ofstream result(argv[2], std::ios::binary);
  std::shared_ptr<qv::display::SdlDisplay> display = qv::display::SdlDisplay::Open();
  if (!display) {
    result << "no display\n";
    return 1;
  }
  qv::ui::SetEventSource(display);
  qv::msgbox_seam::SetAnswer(qv::msgbox_seam::kShowBox);
  WNDCLASSW wc{};
  wc.lpfnWndProc = ClientProc;
  wc.lpszClassName = L"InputPadClient";
  RegisterClassW(&wc);
  HWND window = CreateWindowExW(0, L"InputPadClient", L"パッドの利用者", WS_POPUP | WS_VISIBLE, 0, 0, 480, 800, nullptr,
                                nullptr, nullptr, nullptr);
  HMODULE pads = LoadLibraryW(L"QvInputPad.dll");
  const auto create = pads ? Entry<Create>(pads, "InputPadCreate") : nullptr;
  const auto destroy = pads ? Entry<Destroy>(pads, "InputPadDestroy") : nullptr;
  const auto open = pads ? Entry<Open>(pads, "InputPadCreateInputPad") : nullptr;
  const auto text = pads ? Entry<Text>(pads, "InputPadGetInputStringW") : nullptr;
  const auto changed = pads ? Entry<Changed>(pads, "InputPadIsChangeOccured") : nullptr;
  if (!window || !create || !destroy || !open || !text || !changed) {
    result << "no pads\n";
    return 1;
  }
  void* pad = create();
  const int picked = open(pad, std::atoi(argv[1]), window);
  result << qv::WideToUtf8(Inserted);
  if (picked) {
    wchar_t picked[256] = {};
    text(pad, picked, 256);
    result << "picked " << qv::WideToUtf8(picked) << "\n";
  } else {
    result << (changed(pad) ? "other pad\n" : "none\n");
  }
  destroy(pad);
  result.close();
  DestroyWindow(window);
  qv::ui::SetEventSource(nullptr);
  // SDL stays up to the process's end, as in the mail program.
  static auto* kept = new std::shared_ptr<qv::display::SdlDisplay>(std::move(display));
  (void)kept;
  return 0;
}
