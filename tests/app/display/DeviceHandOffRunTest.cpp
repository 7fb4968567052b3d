// The device's programs as the real program meets them on a desktop, by
// keys and taps: the help key says there is no help; a telephone link of a
// received mail dials and sends its short mail through the desktop's own
// handlers of "tel:" and "sms:" (a stand-in for xdg-open on the PATH writes
// down what it was given). Each state is kept as a PNG.
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "engine/public/content/Email.h"
#include "engine/public/content/EmlCompose.h"
#include "engine/public/store/QvAccountInfoInterface.h"
#include "engine/public/store/QvFolderInterface.h"
#include "engine/public/store/QvMessageInterface.h"
#include "engine/public/store/QvStorageInterface.h"
#include "tests/app/display/RunAccount.h"
#include "tests/app/support/ProgramRoot.h"
#include "tests/platform/display/DisplayTest.h"

#include "tests/app/display/ProgramRun.h"  // last: Xlib's macros

namespace {

using namespace qv::test;
constexpr const wchar_t* kAccount = L"仕事";
constexpr const wchar_t* kTitle = L"T-VELA4メール ";

class DeviceHandOffRun : public DisplayTest {
 protected:
  void TearDown() override {
    KillProgram(pid_);
    DisplayTest::TearDown();
  }
  Shot Keep(const std::string& name, const Shot* before = nullptr) {
    return KeepSettled(pid_, OutputPath(name), before);
  }
  // A desktop whose "xdg-open" writes its arguments down, one line a call,
  // and answers `status` (3 is xdg-open's answer when the desktop has no
  // program for the link).
  std::vector<std::string> Desktop(int status = 0) {
    const std::string bin = root_ + "/desktop-bin";
    mkdir(bin.c_str(), 0755);
    handed_ = root_ + "/handed.txt";
    const std::string script = bin + "/xdg-open";
    std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$*\" >> '" << handed_ << "'\nexit " << status << "\n";
    chmod(script.c_str(), 0755);
    const char* path = std::getenv("PATH");
    return {"PATH=" + bin + ":" + (path ? path : "/usr/bin:/bin")};
  }
  void Start(const std::vector<std::string>& env = {}) {
    log_ = root_ + "/program.log";
    pid_ = StartProgram(root_, log_, {}, env);
    ASSERT_GT(pid_, 0);
    ASSERT_TRUE(Within(std::chrono::seconds(30), [&] {
      return ReadFile(log_).find("QvMail: launcher shown") != std::string::npos;
    })) << ReadFile(log_);
  }
  // A received mail with a telephone number, its message window opened by
  // taps on a desktop that answers `status`; the screens kept as
  // "handoff-run-<name>-N-….png".
  void OpenCallMail(int status, const std::string& name, Shot* shot, HWND* viewer) {
    RunTrays trays;
    ASSERT_TRUE(MakeRunAccount(kAccount, nullptr, nullptr, "", &trays));
    {
      std::unique_ptr<QvAccountInfoInterface> account(QvAccountInfoInterface::OpenAccountInfo(kAccount, L""));
      ASSERT_TRUE(account);
      std::unique_ptr<QvStorageInterface> storage(account->OpenStorage());
      std::unique_ptr<QvFolderInterface> folder(storage ? storage->OpenFolder(trays.box) : nullptr);
      ASSERT_TRUE(folder);
      std::string raw =
          "From: shop@example.jp\r\nTo: me@example.com\r\nSubject: call\r\nDate: Fri, 4 Dec 2026 10:12:00 +0900\r\n"
          "Content-Type: text/plain; charset=us-ascii\r\n\r\nPlease call 0312345678 today.\r\n";
      Email mail;
      std::string copy = raw;
      ASSERT_TRUE(EmlCompose().Decode(&mail, &copy));
      QvMessageInterface::Attributes a;
      a.mask = QvMessageInterface::kKind | QvMessageInterface::kDate | QvMessageInterface::kListFields;
      a.kind = QvMessageInterface::kReceived;
      a.date = a.listTime = SYSTEMTIME{2026, 12, 4, 10, 12, 0, 0, 0};
      a.listText1 = L"me@example.com";
      a.listText2 = a.listShort1 = mail.fromAddress;
      a.listShort2 = mail.subject;
      unsigned long id = 0;
      ASSERT_TRUE(folder->CreateMessage(&id, a, raw));
    }
    Start(Desktop(status));
    Shot& now = *shot;
    now = Keep("handoff-run-" + name + "-1-launcher.png");
    Tap(pid_, 110, 69);  // 受信ボックス
    now = Keep("handoff-run-" + name + "-2-box.png", &now);
    Tap(pid_, 120, 773);  // 開く: the receive folder
    now = Keep("handoff-run-" + name + "-3-list.png", &now);
    Tap(pid_, 120, 773);  // 開く: the message window
    *viewer = AwaitWindow(kTitle, nullptr, L"Dialog");
    ASSERT_NE(*viewer, nullptr) << Tail(ReadFile(log_));
  }
  pid_t pid_ = -1;
  std::string log_, handed_;
};

TEST_F(DeviceHandOffRun, TheHelpKeySaysThereIsNoHelp) {
  if (IsSkipped()) return;
  RunTrays trays;
  ASSERT_TRUE(MakeRunAccount(kAccount, nullptr, nullptr, "", &trays));
  Start();
  Shot now = Keep("handoff-run-help-1-launcher.png");
  XInput input;
  ASSERT_TRUE(input.Ready());
  input.Key(XK_F3);  // the device's help key
  HWND box = AwaitWindow(L"お知らせ");
  now = Keep("handoff-run-help-2-box.png", &now);
  ASSERT_NE(box, nullptr) << Tail(ReadFile(log_));
  Tap(pid_, 240, 465);  // its OK
  EXPECT_TRUE(Within(std::chrono::seconds(20), [&] { return !IsWindow(box); }));
}

TEST_F(DeviceHandOffRun, ATelephoneLinkDialsAndSendsAShortMailThroughTheDesktop) {
  if (IsSkipped()) return;
  Shot now;
  HWND viewer = nullptr;
  OpenCallMail(0, "tel", &now, &viewer);
  if (HasFatalFailure()) return;
  now = Keep("handoff-run-tel-4-viewer.png", &now);
  HoldTap(pid_, 198, 197);  // the number
  now = Keep("handoff-run-tel-5-menu.png", &now);
  Tap(pid_, 280, 224);  // 電話をかける
  EXPECT_TRUE(Within(std::chrono::seconds(20), [&] { return ReadFile(handed_) == "tel:0312345678\n"; }))
      << ReadFile(handed_) << Tail(ReadFile(log_));
  now = Keep("handoff-run-tel-6-dialled.png");
  HoldTap(pid_, 198, 197);
  now = Keep("handoff-run-tel-7-menu.png", &now);
  Tap(pid_, 300, 276);  // ショートメール作成
  EXPECT_TRUE(Within(std::chrono::seconds(20), [&] {
    return ReadFile(handed_) == "tel:0312345678\nsms:0312345678\n";
  })) << ReadFile(handed_) << Tail(ReadFile(log_));
  now = Keep("handoff-run-tel-8-short-mail.png");
  EXPECT_TRUE(IsWindow(viewer)) << "the viewer stays";
}

// A desktop with no program for "tel:" or "sms:": the person is told, the
// viewer stays.
TEST_F(DeviceHandOffRun, ADesktopWithoutATelephoneProgramSaysSo) {
  if (IsSkipped()) return;
  Shot now;
  HWND viewer = nullptr;
  OpenCallMail(3, "no-tel", &now, &viewer);
  if (HasFatalFailure()) return;
  now = Keep("handoff-run-no-tel-4-viewer.png", &now);
  struct Case {
    int menuY;
    const char* handed;
    const char* shot;
  };
  const Case cases[] = {{224, "tel:0312345678\n", "handoff-run-no-tel-5-dial-box.png"},
                        {276, "tel:0312345678\nsms:0312345678\n", "handoff-run-no-tel-6-sms-box.png"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shot);
    HoldTap(pid_, 198, 197);  // the number
    now = Keep("handoff-run-no-tel-menu.png", &now);
    Tap(pid_, 280, c.menuY);  // 電話をかける, ショートメール作成
    EXPECT_TRUE(Within(std::chrono::seconds(20), [&] { return ReadFile(handed_) == c.handed; }))
        << ReadFile(handed_) << Tail(ReadFile(log_));
    HWND box = AwaitWindow(L"エラー");
    now = Keep(c.shot, &now);
    ASSERT_NE(box, nullptr) << "no word of the failed hand-off\n" << Tail(ReadFile(log_));
    XInput input;
    input.Key(XK_Return);  // its OK
    EXPECT_TRUE(Within(std::chrono::seconds(20), [&] { return !IsWindow(box); }));
    EXPECT_TRUE(IsWindow(viewer)) << "the viewer stays";
  }
}

}  // namespace
