// The compose tools' fixture: a scripted frame with the program's resources
// and a target window that keeps what the pads send it. Pictures of each
// window go to composetools-*.png in the build folder.
#pragma once

#include <array>
#include <fstream>

#include "app/foundation/PictureChars.h"
#include "app/foundation/QvPictureCharBitmap.h"
#include "app/message/deco/CStateDisplayDecorationBar.h"
#include "app/message/deco/QvColorPadDlg.h"
#include "app/message/deco/QvSetImageRotationDlg.h"
#include "app/message/deco/QvTegakiColorPadDlg.h"
#include "app/message/pads/CInputPad.h"
#include "app/message/pads/CPictureCharPad.h"
#include "app/message/pads/CTemplateDlg.h"
#include "app/message/preview/QvHtmlPreviewDlg.h"
#include "app/message/preview/QvTemplateFileBrowser.h"
#include "app/protocol/WindowMessages.h"
#include "outside/Markwright/HtmlEditCtrl.h"
#include "platform/gdi/Surface.h"
#include "platform/kernel/Resource.h"
#include "platform/shell/MenuBar.h"
#include "platform/testing/Seams.h"
#include "platform/ui/window/Screen.h"
#include "app/mailops/MessageOperations.h"
#include "tests/app/foundation/BrowserSession.h"

namespace qv::test {

// The window that opened a pad: it keeps what the pad sent it.
class Target : public CWnd {
 public:
  std::vector<std::pair<WPARAM, std::wstring>> inserts;
  std::vector<WPARAM> otherPads;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == kPadInsertMessage) {
      inserts.emplace_back(wParam, wParam == 2 ? std::wstring(reinterpret_cast<const wchar_t*>(lParam))
                                               : std::wstring(1, static_cast<wchar_t>(lParam)));
    }
    if (message == kOtherPadMessage) otherPads.push_back(wParam);
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

inline COLORREF ScreenPixel(HWND window, int x, int y) {
  POINT p{x, y};
  ClientToScreen(window, &p);
  return qv::gdi::ColorOf(qv::ui::ScreenSurface()->Row(p.y)[p.x]);
}
inline std::array<LONG, 4> Box(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }
inline void Key(BYTE vk) {
  qv::seams::InjectKey(vk, true);
  qv::seams::InjectKey(vk, false);
}
inline void Command(UINT id) { ::PostMessageW(GetActiveWindow(), WM_COMMAND, id, 0); }

inline constexpr wchar_t kFolder[] = L"\\My Documents\\テンプレート";

// Modal windows over the browser (the preview) take the script's steps too.
inline WNDPROC g_browserProc = nullptr;
inline LRESULT StepsOverBrowser(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_ENTERIDLE && wParam == MSGF_DIALOGBOX) {
    if (!TakeStep(hwnd)) ::PostMessageW(reinterpret_cast<HWND>(lParam), WM_COMMAND, IDCANCEL, 0);
    return 0;
  }
  return CallWindowProcW(g_browserProc, hwnd, message, wParam, lParam);
}

class ComposeTools : public BrowserTest {
 protected:
  void SetUp() override {
    BrowserTest::SetUp();
    ASSERT_TRUE(target_.CreateEx(0, AfxRegisterWndClass(0), L"", WS_CHILD | WS_VISIBLE, 0, 0, 480, 200, *frame_, nullptr));
    // The template folder, and the data folder a loaded template's parts are written to.
    for (const wchar_t* f : {L"\\My Documents", kFolder, L"\\Application Data", L"\\Application Data\\QuvoMail"}) Folder(f);
  }
  void TearDown() override {
    CInputPad::SetProgramFolder(L"");
    BrowserTest::TearDown();
  }
  void WriteDeviceFile(const std::string& name, const std::string& bytes) {
    std::ofstream(root_ + "/" + name, std::ios::binary) << bytes;
  }
  static std::string Utf16(const std::wstring& text) {
    std::string out;
    for (wchar_t c : text) out += {static_cast<char>(c & 0xFF), static_cast<char>((c >> 8) & 0xFF)};
    return out;
  }
  std::wstring Res(UINT id) const {
    WCHAR text[512];
    return LoadStringW(res_, id, text, 512) > 0 ? text : L"";
  }
  // Runs the chooser; the first step takes over the browser's idle turns.
  INT_PTR Choose(QvTemplateFileBrowser& chooser, int mode, std::wstring* path,
                 std::vector<std::function<void(QvFileBrowser&)>> steps) {
    Script().push_back([&chooser] {
      g_browserProc = reinterpret_cast<WNDPROC>(
          SetWindowLongW(chooser.Window(), GWL_WNDPROC, reinterpret_cast<LONG_PTR>(StepsOverBrowser)));
    });
    for (auto& s : steps) Script().push_back([&chooser, s] { s(chooser); });
    const INT_PTR end = chooser.Run(frame_->m_hWnd, kFolder, path, mode);
    Script().clear();
    return end;
  }
  static std::function<void(QvFileBrowser&)> Type(const std::wstring& name) {
    return [name](QvFileBrowser& b) {
      SetDlgItemTextW(b.Window(), QvFileBrowser::kNameField, name.c_str());
      PressOk(b);
    };
  }
  static std::function<void(QvFileBrowser&)> Pick(int index) {
    return [index](QvFileBrowser& b) {
      TapItem(b, index);
      PressOk(b);
    };
  }
  Target target_;
};

}  // namespace qv::test
