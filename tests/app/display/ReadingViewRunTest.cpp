// The reading view of the real program under the tests' X server, driven by
// taps, the wheel and the desktop's keys: a received mail of many lines
// opened and turned by the wheel over its body, its
// menu (taller than the screen) opened and stepped to its last item with
// the keys, closed with Escape, and the view shows as it did before, with
// nothing of the menu left between its lines. Each state is kept as a PNG.
#include <chrono>
#include <fstream>
#include <string>

#include "tests/app/support/ProgramRoot.h"
#include "tests/platform/display/DisplayTest.h"
#include "tests/support/DovecotPeer.h"
#include "tests/app/display/RunAccount.h"

#include "tests/app/display/ProgramRun.h"  // last: Xlib's macros

namespace {

using namespace qv::test;
constexpr const wchar_t* kAccount = L"仕事";
constexpr const wchar_t* kTitle = L"T-VELA4メール ";

std::string SeveralLines() {
  std::string body;
  for (int i = 1; i <= 40; ++i) body += "line " + std::to_string(i) + " of the meeting notes\r\n";
  return "From: friend@example.jp\r\nTo: me@example.com\r\nSubject: notes\r\n"
         "Content-Type: text/plain; charset=us-ascii\r\n\r\n" + body;
}

class ReadingViewRun : public DisplayTest {
 protected:
  void TearDown() override {
    KillProgram(pid_);
    DisplayTest::TearDown();
  }
  Shot Keep(const std::string& name, const Shot* before = nullptr) {
    return KeepSettled(pid_, OutputPath(name), before);
  }
  pid_t pid_ = -1;
  std::string log_;
};

TEST_F(ReadingViewRun, AMenuClosedWithEscapeLeavesNothingBetweenTheLines) {
  if (IsSkipped()) return;
  DovecotPeer& pop = DovecotPeer::Shared();
  ASSERT_TRUE(pop.Ready()) << pop.Error();
  const std::string user = pop.NewMailbox();
  pop.AddMessage(user, SeveralLines());
  RunTrays trays;
  ASSERT_TRUE(MakeRunAccount(kAccount, nullptr, &pop, user, &trays));
  const std::string cas = root_ + "/cas.pem";
  std::ofstream(cas, std::ios::binary) << ReadFile(pop.CaFile());
  log_ = root_ + "/program.log";
  pid_ = StartProgram(root_, log_, {}, {"SSL_CERT_FILE=" + cas});
  ASSERT_GT(pid_, 0);
  ASSERT_TRUE(Within(std::chrono::seconds(30), [&] {
    return ReadFile(log_).find("QvMail: launcher shown") != std::string::npos;
  })) << ReadFile(log_);
  XInput input;
  ASSERT_TRUE(input.Ready());
  Shot now = Keep("reading-run-0-launcher.png");
  Tap(pid_, 360, 773);  // メニュー
  Tap(pid_, 360, 379);  // 受信
  ASSERT_NE(AwaitWindow(L"お知らせ"), nullptr) << Tail(ReadFile(log_)) << pop.Log();
  input.Key(XK_Return);
  ASSERT_TRUE(Within(std::chrono::seconds(20), [] { return FindWindowW(nullptr, L"お知らせ") == nullptr; }));
  Tap(pid_, 100, 70);  // 受信ﾎﾞｯｸｽ
  now = Keep("reading-run-1-box.png", &now);
  Tap(pid_, 120, 773);  // 開く: the receive folder's list
  ASSERT_NE(AwaitWindow(L"受信ﾌｫﾙﾀﾞ"), nullptr) << Tail(ReadFile(log_));
  now = Keep("reading-run-2-list.png", &now);
  Tap(pid_, 120, 773);  // 開く: the message
  ASSERT_NE(AwaitWindow(kTitle, nullptr, L"Dialog"), nullptr) << Tail(ReadFile(log_));
  const Shot read = Keep("reading-run-3-message.png", &now);

  // The wheel over the body and over the page's scroll bar turns the page, and back.
  {
    const Window w = WindowOfProcess(input.display(), pid_);
    Shot at = read;
    for (const int x : {200, 465}) {
      input.Wheel(w, x, 400, -3);
      const Shot wheeled = Keep("reading-run-3b-wheeled-" + std::to_string(x) + ".png", &at);
      EXPECT_GT(Differing(read, wheeled, 60, 690), 1000) << "the page moved up, at " << x;
      input.Wheel(w, x, 400, 3);
      at = Keep("reading-run-3c-wheeled-back-" + std::to_string(x) + ".png", &wheeled);
      EXPECT_EQ(Differing(read, at, 0, 740), 0) << "and back to its top, at " << x;
    }
  }

  // The menu: Up from the top selects its last item, which shows.
  Tap(pid_, 360, 773);  // メニュー
  now = Keep("reading-run-4-menu.png", &read);
  input.Key(XK_Up);
  now = Keep("reading-run-5-menu-last.png", &now);
  EXPECT_GT(Differing(read, now, 0, 740), 10000) << "the menu is up";
  // Escape closes it: the view is as it was, nothing of the menu between its lines.
  input.Key(XK_Escape);
  now = Keep("reading-run-6-menu-closed.png", &now);
  EXPECT_EQ(Differing(read, now, 0, 740), 0) << "the view shows as before the menu";
  EXPECT_NE(FindWindowW(nullptr, kTitle), nullptr) << "Escape closed only the menu";

  // Turned: the same with the soft key, the menu as tall as the landscape screen.
  input.Key(XK_F9);
  const Shot turned = Keep("reading-run-7-landscape.png", &now);
  ASSERT_EQ(turned.width, 800);
  input.Key(XK_F2);  // メニュー
  now = Keep("reading-run-8-landscape-menu.png", &turned);
  input.Key(XK_Up);
  now = Keep("reading-run-9-landscape-menu-last.png", &now);
  input.Key(XK_Escape);
  now = Keep("reading-run-10-landscape-menu-closed.png", &now);
  EXPECT_EQ(Differing(turned, now, 0, 420), 0) << "the turned view shows as before the menu";
}

}  // namespace
