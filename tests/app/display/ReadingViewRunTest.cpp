// The reading view of the real program under the tests' X server, driven by
// taps, the wheel and the desktop's keys: a received mail of many lines
// opened and turned by the wheel over its body, its
// menu (taller than the screen) opened and stepped to its last item with
// the keys, closed with Escape, and the view shows as it did before, with
// nothing of the menu left between its lines. A mail to three people is
// stepped through with the arrows, address by address, into the subject
// and back out of it, upright and turned. Each state is kept as a PNG.
#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>

#include "tests/app/support/ProgramRoot.h"
#include "tests/platform/display/DisplayTest.h"
#include "tests/support/DovecotPeer.h"
#include "tests/app/display/RunAccount.h"
#include "tests/app/display/TapRun.h"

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

// The highlight of a selection, as the screen shows it (0xRRGGBB).
constexpr DWORD kHighlight = 0x000080;

// Where a colour lies in a band of rows: its bounding box and how much of it.
struct Ink {
  int left = 0, top = 0, right = 0, bottom = 0, count = 0;
};
Ink InkOf(const Shot& shot, DWORD colour, int top, int bottom) {
  Ink ink{shot.width, bottom, -1, -1, 0};
  for (int y = std::max(top, 0); y < bottom && y < shot.height; ++y) {
    for (int x = 0; x < shot.width; ++x) {
      if (shot.At(x, y) != colour) continue;
      ink = {std::min(ink.left, x), std::min(ink.top, y), std::max(ink.right, x), std::max(ink.bottom, y),
             ink.count + 1};
    }
  }
  return ink;
}

class ReadingViewRun : public TapRun {
 protected:
  Shot Keep(const std::string& name, const Shot* before = nullptr) {
    return KeepSettled(pid_, OutputPath(name), before);
  }
  // Receives `raw` from the tests' dovecot and opens it from the receive
  // folder's list with taps; the PNGs of the way there are named `prefix`-N.
  void OpenReceived(const std::string& raw, const std::string& prefix) {
    DovecotPeer& pop = DovecotPeer::Shared();
    ASSERT_TRUE(pop.Ready()) << pop.Error();
    const std::string user = pop.NewMailbox();
    pop.AddMessage(user, raw);
    RunTrays trays;
    ASSERT_TRUE(MakeRunAccount(kAccount, nullptr, &pop, user, &trays));
    const std::string cas = root_ + "/cas.pem";
    std::ofstream(cas, std::ios::binary) << ReadFile(pop.CaFile());
    StartTrusting(cas);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(LauncherShown()) << ReadFile(log_);
    XInput& input = In();
    ASSERT_TRUE(input.Ready());
    Shot now = Keep(prefix + "-0-launcher.png");
    Tap(pid_, 360, 773);  // メニュー
    Tap(pid_, 360, 379);  // 受信
    ASSERT_NE(AwaitWindow(L"お知らせ"), nullptr) << Tail(ReadFile(log_)) << pop.Log();
    input.Key(XK_Return);
    ASSERT_TRUE(Within(std::chrono::seconds(20), [] { return FindWindowW(nullptr, L"お知らせ") == nullptr; }));
    Tap(pid_, 100, 70);  // 受信ﾎﾞｯｸｽ
    now = Keep(prefix + "-1-box.png", &now);
    Tap(pid_, 120, 773);  // 開く: the receive folder's list
    ASSERT_NE(AwaitWindow(L"受信ﾌｫﾙﾀﾞ"), nullptr) << Tail(ReadFile(log_));
    now = Keep(prefix + "-2-list.png", &now);
    Tap(pid_, 120, 773);  // 開く: the message
    ASSERT_NE(AwaitWindow(kTitle, nullptr, L"Dialog"), nullptr) << Tail(ReadFile(log_));
  }
};

TEST_F(ReadingViewRun, AMenuClosedWithEscapeLeavesNothingBetweenTheLines) {
  if (IsSkipped()) return;
  OpenReceived(SeveralLines(), "reading-run");
  if (HasFatalFailure()) return;
  XInput& input = In();
  ASSERT_TRUE(input.Ready());
  Shot now = Keep("reading-run-2b-opened.png");
  const Shot read = Keep("reading-run-3-message.png");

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

TEST_F(ReadingViewRun, TheArrowsStepThroughTheRecipientsAndOutOfTheSubject) {
  if (IsSkipped()) return;
  std::string body;
  for (int i = 1; i <= 40; ++i) body += "line " + std::to_string(i) + " of the minutes\r\n";
  OpenReceived("From: friend@example.jp\r\nTo: al@example.jp, bobby@example.jp, christine@example.jp\r\n"
               "Subject: notes\r\nContent-Type: text/plain; charset=us-ascii\r\n\r\n" + body,
               "reading-keys");
  if (HasFatalFailure()) return;
  XInput& input = In();
  ASSERT_TRUE(input.Ready());
  // The page's rows lie below the screen's top bar (itself in the highlight's
  // colour) and above the soft keys. A selected address is told by the width
  // of its highlight: the three differ, and scrolling the page keeps them.
  const auto selected = [&](const Shot& shot) {
    const Ink ink = InkOf(shot, kHighlight, 56, 690);
    return ink.count > 0 ? ink.right - ink.left : 0;
  };
  for (const std::string turn : {"upright", "turned"}) {
    SCOPED_TRACE(turn);
    const std::string name = "reading-keys-" + turn + "-";
    Shot now = Keep(name + "0-opened.png");
    // A tap on From's address selects it; turned, it still is.
    if (turn == "upright") {
      Tap(pid_, 160, 101);
      now = Keep(name + "1-from.png", &now);
    }
    const int from = selected(now);
    ASSERT_GT(from, 0) << "From's address is selected";
    // Down: To's first address, then each next one.
    int to[3] = {};
    for (int i = 0; i < 3; ++i) {
      input.Key(XK_Down);
      now = Keep(name + "2-to-" + std::to_string(i + 1) + ".png", &now);
      to[i] = selected(now);
      EXPECT_GT(to[i], 0) << "address " << i + 1 << " of To is selected";
    }
    EXPECT_TRUE(to[0] != from && to[1] != to[0] && to[2] != to[1] && to[2] != to[0])
        << "each Down selected another address: " << from << " " << to[0] << " " << to[1] << " " << to[2];
    // Down from the last address: the subject, which shows no selection.
    input.Key(XK_Down);
    now = Keep(name + "3-subject.png", &now);
    EXPECT_EQ(selected(now), 0) << "the focus left To";
    // Up from the subject: back to To's last address.
    input.Key(XK_Up);
    now = Keep(name + "4-up-from-subject.png", &now);
    EXPECT_EQ(selected(now), to[2]) << "Up leaves the subject for To's last address";
    // Down from the subject goes on to the body; Up twice comes back to To.
    input.Key(XK_Down);
    now = Keep(name + "5-subject-again.png", &now);
    input.Key(XK_Down);
    now = Keep(name + "5-body.png", &now);
    EXPECT_EQ(selected(now), 0) << "the focus left To";
    input.Key(XK_Up);
    input.Key(XK_Up);
    now = Keep(name + "6-up-from-body.png", &now);
    EXPECT_EQ(selected(now), to[2]) << "Down from the subject reached the body, and Up came back through it";
    // Up steps back address by address and out to From.
    for (int i = 1; i >= 0; --i) {
      input.Key(XK_Up);
      now = Keep(name + "7-up-to-" + std::to_string(i + 1) + ".png", &now);
      EXPECT_EQ(selected(now), to[i]) << "Up to address " << i + 1;
    }
    input.Key(XK_Up);
    now = Keep(name + "8-up-to-from.png", &now);
    EXPECT_EQ(selected(now), from) << "Up over the first address reached From";
    if (turn == "upright") {
      input.Key(XK_F9);
      ASSERT_EQ(Keep("reading-keys-turning.png", &now).width, 800);
    }
  }
}

}  // namespace
