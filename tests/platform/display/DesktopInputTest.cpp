// The desktop's keyboard and mouse on the window system's own controls, as
// SDL gives them: a popup menu taller than the screen scrolls and every item
// is reached by keys, taps and the wheel, Escape closes it; Escape never
// deletes in a field while Backspace does; Space presses the focused button
// and ticks the focused check box. The tall menu is kept as
// display-tall-menu.png in the build folder.
#include <deque>
#include <functional>
#include <string>

#include "platform/gdi/Surface.h"
#include "platform/kernel/Sync.h"
#include "platform/ui/theme/StylePainter.h"
#include "platform/ui/window/Screen.h"
#include "tests/platform/display/DisplayTest.h"

namespace {

using qv::test::DisplayTest;
using qv::ui::StylePainter;
using qv::test::CurrentHandler;

constexpr int kItems = 24;
constexpr UINT kFirstId = 100;
constexpr UINT kCloseId = kFirstId + kItems - 1;  // the last item, 閉じる

COLORREF ScreenAt(int x, int y) { return qv::gdi::ColorOf(qv::ui::ScreenSurface()->Row(y)[x]); }

std::wstring TextOf(HWND h) {
  WCHAR buffer[256] = {};
  GetWindowTextW(h, buffer, 256);
  return buffer;
}

class DesktopInput : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    owner_ = Make(WS_POPUP | WS_VISIBLE);
    SetFocus(owner_);
    menu_ = CreatePopupMenu();
    for (int i = 0; i + 1 < kItems; ++i) {
      AppendMenuW(menu_, MF_STRING, kFirstId + i, (L"項目" + std::to_wstring(i + 1)).c_str());
    }
    AppendMenuW(menu_, MF_STRING, kCloseId, L"閉じる");
    // Each time the menu waits for input, the next step; when they run out
    // the test closes it (and says so), so a wrong turn fails, never hangs.
    CurrentHandler() = [this](HWND, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
      if (m != WM_ENTERIDLE || w != MSGF_MENU) return std::nullopt;
      if (steps_.empty()) {
        closedByTest_ = true;
        EndMenu();
      } else {
        auto step = std::move(steps_.front());
        steps_.pop_front();
        step();
        PostMessageW(owner_, WM_NULL, 0, 0);
      }
      return 0;
    };
  }
  void TearDown() override {
    CurrentHandler() = nullptr;
    DestroyMenu(menu_);
    DisplayTest::TearDown();
  }
  UINT Track(std::deque<std::function<void()>> steps) {
    steps_ = std::move(steps);
    closedByTest_ = false;
    return static_cast<UINT>(TrackPopupMenu(menu_, TPM_RETURNCMD, 0, 0, 0, owner_, nullptr));
  }
  // A step that waits, the menu still up, until the display has delivered
  // what was pushed (SDL's events reach the window system from its thread).
  std::function<void()> Until(std::function<bool()> done, int tries = 2000) {
    return [this, done, tries] {
      if (done() || tries == 0) return;
      Sleep(5);
      steps_.push_front(Until(done, tries - 1));
    };
  }
  // Pumps until `done` (the display delivers from its own thread).
  bool Until(const std::function<bool()>& done, HWND) {
    for (int i = 0; i < 2000 && !done(); ++i) {
      Pump();
      Sleep(5);
    }
    return done();
  }
  static bool LastItemHighlighted() {
    HWND menu = FindWindowW(L"MNU", nullptr);
    if (!menu) return false;
    UpdateWindow(menu);  // its paint may still wait
    const POINT at = LastItemScrolledIn();
    return ScreenAt(MenuRect().right - 20, at.y) == GetSysColor(COLOR_HIGHLIGHT);  // beside the text
  }
  static RECT MenuRect() {
    RECT r{};
    GetWindowRect(FindWindowW(L"MNU", nullptr), &r);
    return r;
  }
  void Press(SDL_Keycode key) const {
    Key(SDL_KEYDOWN, key);
    Key(SDL_KEYUP, key);
  }
  // Space as SDL gives it: the key, its text, the release.
  void Space() {
    Key(SDL_KEYDOWN, SDLK_SPACE);
    Text(" ");
    Key(SDL_KEYUP, SDLK_SPACE);
    Pump();
  }
  void Tap(int x, int y) const {
    Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, x, y);
    Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, x, y);
  }
  // The middle of the last item, where it shows once scrolled to the end.
  static POINT LastItemScrolledIn() {
    const RECT r = MenuRect();
    const int itemHeight = GetSystemMetrics(SM_CYMENU);
    return {(r.left + r.right) / 2,
            r.bottom - StylePainter::kFrame - StylePainter::kMenuScrollStrip - itemHeight / 2};
  }

  HWND owner_ = nullptr;
  HMENU menu_ = nullptr;
  std::deque<std::function<void()>> steps_;
  bool closedByTest_ = false;
};

TEST_F(DesktopInput, AMenuTallerThanTheScreenScrollsAndEveryItemIsReached) {
  // Keys: Up from the top selects the last item, and it shows; Escape closes.
  bool lastShown = false;
  RECT shown{};
  EXPECT_EQ(Track({[&] { Press(SDLK_UP); }, Until(&LastItemHighlighted),
                   [&] {
                     shown = MenuRect();
                     lastShown = LastItemHighlighted();
                     EXPECT_TRUE(qv::seams::SaveScreenPng(OutputPath("display-tall-menu.png")));
                     Press(SDLK_ESCAPE);
                   },
                   Until([] { return false; }, 400)}),
            0u);
  EXPECT_TRUE(lastShown) << "the selected last item is scrolled into the menu";
  EXPECT_FALSE(closedByTest_) << "Escape closed the menu";
  EXPECT_GE(shown.top, 0);
  EXPECT_LE(shown.bottom, GetSystemMetrics(SM_CYSCREEN)) << "the menu stays on the screen";

  // Taps: the bottom strip scrolls an item a tap; then the last item is chosen.
  std::deque<std::function<void()>> taps;
  for (int i = 0; i < kItems; ++i) {
    taps.push_back([&] {
      const RECT r = MenuRect();
      Tap((r.left + r.right) / 2, r.bottom - StylePainter::kFrame - StylePainter::kMenuScrollStrip / 2);
    });
  }
  taps.push_back([&] {
    const POINT at = LastItemScrolledIn();
    Tap(at.x, at.y);
  });
  taps.push_back(Until([] { return false; }));
  EXPECT_EQ(Track(taps), kCloseId);

  // The wheel: turned towards the user it scrolls down, then the last item is chosen.
  EXPECT_EQ(Track({[&] {
                     const RECT r = MenuRect();
                     Wheel(-10, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
                   },
                   [&] {
                     const POINT at = LastItemScrolledIn();
                     Tap(at.x, at.y);
                   },
                   Until([] { return false; })}),
            kCloseId);
}

// Escape never deletes in a field; Backspace is the field's Back and deletes.
// Space presses the focused button and ticks the focused check box.
TEST_F(DesktopInput, EscapeBackspaceAndSpaceInFieldsAndOnButtons) {
  CurrentHandler() = nullptr;
  HWND top = Make(WS_POPUP | WS_VISIBLE);
  HWND edit = CreateWindowExW(0, WC_EDIT, L"Re: 忘年会の場所", WS_CHILD | WS_VISIBLE | WS_BORDER, 20, 40, 440, 60, top,
                              reinterpret_cast<HMENU>(1), nullptr, nullptr);
  HWND button = CreateWindowExW(0, WC_BUTTON, L"送信", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 20, 120, 200, 60, top,
                                reinterpret_cast<HMENU>(2), nullptr, nullptr);
  HWND check = CreateWindowExW(0, WC_BUTTON, L"既読にする", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, 20, 200, 300,
                               60, top, reinterpret_cast<HMENU>(3), nullptr, nullptr);
  int pressed = 0;
  CurrentHandler() = [&](HWND h, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
    if (h == top && m == WM_COMMAND && LOWORD(w) == 2 && HIWORD(w) == BN_CLICKED) ++pressed;
    return std::nullopt;
  };
  SetFocus(edit);
  SendMessageW(edit, EM_SETSEL, 12, 12);
  Pump();
  Press(SDLK_ESCAPE);
  Pump();
  EXPECT_EQ(TextOf(edit), L"Re: 忘年会の場所") << "Escape deletes nothing";
  Press(SDLK_BACKSPACE);
  Pump();
  EXPECT_EQ(TextOf(edit), L"Re: 忘年会の場") << "Backspace deletes one";
  Space();
  EXPECT_EQ(TextOf(edit), L"Re: 忘年会の場 ") << "Space types one space";

  SetFocus(button);
  Pump();
  Space();
  EXPECT_EQ(pressed, 1) << "Space pressed the focused button";
  SetFocus(check);
  Pump();
  Space();
  EXPECT_EQ(SendMessageW(check, BM_GETCHECK, 0, 0), BST_CHECKED) << "Space ticked the focused check box";
  CurrentHandler() = nullptr;
  DestroyWindow(top);
}

// A list box made with a scroll bar hides it while its lines fit and brings
// it back when they outgrow it: a tap on its down arrow then scrolls, and
// the wheel over the list reaches its last line.
TEST_F(DesktopInput, AListsHiddenScrollBarComesBackWhenItsLinesOutgrowIt) {
  CurrentHandler() = nullptr;
  HWND top = Make(WS_POPUP | WS_VISIBLE);
  HWND list = CreateWindowExW(0, WC_LISTBOX, L"", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | LBS_NOTIFY, 20, 40,
                              300, 400, top, reinterpret_cast<HMENU>(1), nullptr, nullptr);
  SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"(^_^)"));
  Pump();
  EXPECT_EQ(GetWindowLongW(list, GWL_STYLE) & WS_VSCROLL, 0) << "one line fits: no bar";
  for (int i = 1; i < 39; ++i) {
    SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>((L"顔文字 " + std::to_wstring(i)).c_str()));
  }
  Pump();
  EXPECT_NE(GetWindowLongW(list, GWL_STYLE) & WS_VSCROLL, 0) << "39 lines: the bar is back";
  RECT r{};
  GetWindowRect(list, &r);
  const int arrow = GetSystemMetrics(SM_CXVSCROLL) / 2;
  Tap(r.right - 2 - arrow, r.bottom - 2 - arrow);  // the bar's down arrow
  EXPECT_TRUE(Until([&] { return SendMessageW(list, LB_GETTOPINDEX, 0, 0) == 1; }, list));
  Wheel(-20, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
  const LRESULT last = 38 - (400 - 4) / SendMessageW(list, LB_GETITEMHEIGHT, 0, 0) + 1;
  EXPECT_TRUE(Until([&] { return SendMessageW(list, LB_GETTOPINDEX, 0, 0) >= last; }, list))
      << SendMessageW(list, LB_GETTOPINDEX, 0, 0);
  EXPECT_TRUE(qv::seams::SaveScreenPng(OutputPath("display-list-scroll.png")));
  DestroyWindow(top);
}

}  // namespace
