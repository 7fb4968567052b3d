// Periodic receive as it runs on the desktop: the package's programs in the
// device's "\Windows", the notification the settings set, the notification
// service that starts the receive-timer program when the time comes, the
// timer setting the next period and handing "-t" to the mail program, and
// mail from the tests' dovecot arriving with nobody touching anything:
// taken over by the running program, or received by a copy started
// minimized for it, which then ends. The device's clock is a clock file the
// service and the programs follow; the test moves it on a minute at a time.
#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/public/foundation/QvCommonSettingInterface.h"
#include "engine/public/foundation/QvPlatformHooks.h"
#include "engine/public/store/QvSystemInfoInterface.h"
#include "platform/kernel/ScopedHandle.h"
#include "platform/kernel/ClockSeam.h"
#include "platform/kernel/NotifyService.h"
#include "platform/kernel/Sync.h"
#include "platform/kernel/Time.h"
#include "platform/registry/Registry.h"
#include "tests/app/support/ProgramRoot.h"
#include "tests/platform/display/DisplayTest.h"
#include "tests/support/DovecotPeer.h"
#include "tests/support/Notifications.h"
#include "tests/app/display/RunAccount.h"
#include "tests/app/display/ProgramRun.h"  // last: Xlib's macros

namespace qv::test {
namespace {

constexpr const wchar_t* kAccount = L"仕事";
constexpr const wchar_t* kTitle = L"T-VELA4メール ";
constexpr const wchar_t* kTimer = L"\\Windows\\QvRecvTimer.exe";
constexpr LONGLONG kMinuteMs = 60 * 1000;

// The receive-timer program's notifications.
int TimerRecords() {
  int timers = 0;
  for (const Notification& n : Notifications()) timers += n.application == kTimer;
  return timers;
}

size_t Lines(const std::string& text) { return static_cast<size_t>(std::count(text.begin(), text.end(), '\n')); }

class PeriodicRun : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    if (IsSkipped()) return;
    ASSERT_TRUE(pop_.Ready()) << pop_.Error();
    // This process keeps the host's clock; what it starts follows the file.
    SYSTEMTIME first{};
    GetLocalTime(&first);
    clock_ = root_ + "/.device-clock";
    ASSERT_TRUE(qv::clock_seam::MakeDeviceClock(clock_));
    log_ = root_ + "/program.log";
    ::setenv(qv::clock_seam::kDeviceClockVariable, clock_.c_str(), 1);
    ::setenv("QVMAIL_DEBUG", log_.c_str(), 1);
    // The device trusts the tests' CA, whoever starts the program.
    ::setenv("SSL_CERT_FILE", pop_.CaFile().c_str(), 1);
    // The package as `make run` installs it: the programs in "\Windows".
    ASSERT_EQ(WaitEnd(RunInstaller(), std::chrono::seconds(20)), 0);
    ASSERT_TRUE(Exists(L"\\Windows\\QvRecvTimer.exe"));
    ASSERT_TRUE(Exists(L"\\Windows\\QvMail.exe"));
    user_ = pop_.NewMailbox();
    ASSERT_TRUE(MakeRunAccount(kAccount, nullptr, &pop_, user_, &trays_));
    left_.reset(CreateEventW(nullptr, TRUE, FALSE, L"MIS_LeaveUnattendedMode"));
  }
  void TearDown() override {
    KillProgram(pid_);
    ::unsetenv(qv::clock_seam::kDeviceClockVariable);
    ::unsetenv("QVMAIL_DEBUG");
    ::unsetenv("SSL_CERT_FILE");
    left_.reset();
    DisplayTest::TearDown();
  }
  // The build's installer on the test's root.
  pid_t RunInstaller() const { return StartInstaller(root_); }
  void Advance(LONGLONG minutes) { ASSERT_TRUE(qv::clock_seam::AdvanceDeviceClock(clock_, minutes * kMinuteMs)); }
  void Deliver(int n) {
    pop_.AddMessage(user_, "From: shop@example.jp\r\nTo: me@example.com\r\nSubject: periodic " + std::to_string(n) +
                               "\r\n\r\nbody " + std::to_string(n) + "\r\n");
  }
  size_t Received() const { return RawStored(kAccount, trays_.box).size(); }
  std::string TimerLog() const { return ReadBytes(L"\\Windows\\QvRecvTimer.log"); }
  // One period: mail on the server, the clock a minute on, and the
  // unattended receive in and out; the receive-timer program ran once more.
  void OnePeriod(int n, LONGLONG minutes = 1) {
    const size_t before = Lines(TimerLog());
    Deliver(n);
    ResetEvent(left_.get());
    Advance(minutes);
    ASSERT_TRUE(Within(std::chrono::seconds(30), [&] { return Received() == static_cast<size_t>(n); }))
        << "period " << n << "\n" << TimerLog() << Tail(ReadFile(log_));
    ASSERT_EQ(WaitForSingleObject(left_.get(), 30000), WAIT_OBJECT_0) << Tail(ReadFile(log_));
    EXPECT_EQ(Lines(TimerLog()), before + 1) << TimerLog();
    EXPECT_EQ(TimerRecords(), 1) << "the next period, once";
  }

  // Periodic receive every minute for the account, stored as the settings
  // page stores it (the page's minimum is ten minutes).
  void EnableEveryMinute() {
    QvAccountInfoInterface::Attributes flag;
    flag.Select(QvAccountInfoInterface::Attributes::kPeriodicRetrievingEnabled);
    flag.bPeriodicRetrievingEnabled = true;
    std::unique_ptr<QvAccountInfoInterface> account(QvAccountInfoInterface::OpenAccountInfo(kAccount, L""));
    ASSERT_TRUE(account && account->SetAccountInfoAttributes(flag));
    QvCommonSettingInterface common(L"");
    QvCommonSettingInterface::Attributes every;
    every.mask[0] =
        QvCommonSettingInterface::kPeriodicRetrievingEnabledModule | QvCommonSettingInterface::kPeriodicRetrievingMin;
    every.bPeriodicRetrievingEnabledModule = true;
    every.uiPeriodicRetrievingMin = 1;
    ASSERT_TRUE(common.SetCommonSettingAttributes(every));
  }
  // The periodic page as a person reaches it from the launcher: 設定,
  // オプション設定, then on its page the switch (when `flip`), the interval
  // (when given), the account's box (when `account`), OK, and 戻る.
  void SetPeriodicPage(bool flip, const std::string& minutes, bool account) {
    XInput input;
    ASSERT_TRUE(input.Ready());
    const auto tap = [&](int x, int y) { input.Tap(WindowOfProcess(input.display(), pid_), x, y); };
    tap(100, 357);  // 設定
    ASSERT_TRUE(Within(std::chrono::seconds(20), [] { return FindWindowW(nullptr, L"設定") != nullptr; }));
    Settled(pid_);
    tap(100, 267);  // オプション設定
    ASSERT_TRUE(Within(std::chrono::seconds(20), [] { return FindWindowW(nullptr, L"受信設定") != nullptr; }));
    Settled(pid_);
    if (flip) tap(28, 86);  // 定期受信する
    if (!minutes.empty()) {
      tap(188, 138);  // 受信間隔
      // Two digits out (a Back in the empty field would leave the page).
      for (int i = 0; i < 2; ++i) input.Key(XK_BackSpace);
      input.Type(minutes);
    }
    if (account) tap(33, 240);  // the account's box
    if (account) Keep(GrabWindow(input.display(), WindowOfProcess(input.display(), pid_)), OutputPath("periodic-page.png"));
    tap(120, 773);  // OK
    ASSERT_TRUE(Within(std::chrono::seconds(20), [] { return FindWindowW(nullptr, L"受信設定") == nullptr; }));
    Settled(pid_);
    tap(360, 773);  // 戻る
    ASSERT_TRUE(Within(std::chrono::seconds(20), [] { return FindWindowW(nullptr, L"設定") == nullptr; }));
  }
  void StartAtLauncher() {
    pid_ = StartProgram(root_, log_, {});
    ASSERT_TRUE(Within(std::chrono::seconds(30), [&] {
      return ReadFile(log_).find("QvMail: launcher shown") != std::string::npos && FindWindowW(nullptr, kTitle);
    })) << Tail(ReadFile(log_));
  }

  DovecotPeer& pop_ = DovecotPeer::Shared();
  std::string user_, clock_, log_;
  RunTrays trays_;
  qv::ScopedHandle left_;
  pid_t pid_ = -1;
};

TEST_F(PeriodicRun, EveryPeriodTheRunningProgramReceivesWithNobodyTouchingIt) {
  if (IsSkipped()) return;
  StartAtLauncher();
  if (HasFatalFailure()) return;
  // Periodic receive on, every ten minutes, for the account.
  SetPeriodicPage(true, "10", true);
  if (HasFatalFailure()) return;
  EXPECT_EQ(TimerRecords(), 1) << "the page's OK set the first period";
  ASSERT_TRUE(Within(std::chrono::seconds(20), [] { return qv::NotificationServiceId() != 0; }))
      << "setting it started the service";
  const Shot before = Settled(pid_);
  for (int n = 1; n <= 3; ++n) {
    SCOPED_TRACE(n);
    OnePeriod(n, 10);
    if (HasFatalFailure()) return;
  }
  // The launcher counts the new mail: its box row was drawn anew.
  const Shot after = KeepSettled(pid_, OutputPath("periodic-launcher.png"));
  EXPECT_GT(Differing(before, after, 46, 200), 0) << "the receive box's count changed";
  EXPECT_EQ(TimerLog(), "start -t -> QvMail.exe -t, next in 10 min\nstart -t -> QvMail.exe -t, next in 10 min\n"
                        "start -t -> QvMail.exe -t, next in 10 min\n");
  EXPECT_TRUE(IsWindow(FindWindowW(nullptr, kTitle))) << "the person's program stays";
}

TEST_F(PeriodicRun, WithNoProgramRunningACopyStartsReceivesAndEndsAndTimesMissedGiveOneReceive) {
  if (IsSkipped()) return;
  // The machine is off: the settings set the period, nothing fires it.
  EnableEveryMinute();
  if (HasFatalFailure()) return;
  ASSERT_EQ(SetRecvTimer(true, 1), 0u);
  Deliver(1);
  Advance(3);  // three due times of a one-minute period pass
  EXPECT_EQ(qv::NotificationServiceId(), 0u);
  // The machine starts: the service comes back (as with the program's start).
  qv::seams::StartNotificationService(true);
  ResetEvent(left_.get());
  qv::EnsureNotificationService();
  ASSERT_TRUE(Within(std::chrono::seconds(30), [&] { return Received() == 1; })) << TimerLog() << Tail(ReadFile(log_));
  ASSERT_EQ(WaitForSingleObject(left_.get(), 30000), WAIT_OBJECT_0) << Tail(ReadFile(log_));
  // The copy started for it ends by itself, without a window left.
  ASSERT_TRUE(Within(std::chrono::seconds(20), [] { return FindWindowW(nullptr, kTitle) == nullptr; }))
      << ReadFile(log_);
  EXPECT_EQ(Lines(TimerLog()), 1u) << "one receive for the missed times: " << TimerLog();
  EXPECT_EQ(TimerRecords(), 1);
  // The next minute the same again, with nobody's program open.
  OnePeriod(2);
  ASSERT_TRUE(Within(std::chrono::seconds(20), [] { return FindWindowW(nullptr, kTitle) == nullptr; }));
  EXPECT_NE(ReadFile(log_).find("[TVELA4 PM]Leave Unattended Mode..."), std::string::npos);
}

TEST_F(PeriodicRun, AChangedPeriodIsSetOnceAndOffClearsItWithNoReceiveAfter) {
  if (IsSkipped()) return;
  StartAtLauncher();
  if (HasFatalFailure()) return;
  SetPeriodicPage(true, "10", true);
  if (HasFatalFailure()) return;
  // A changed period: the record is set again, once, at the new time.
  SetPeriodicPage(false, "20", false);
  if (HasFatalFailure()) return;
  EXPECT_EQ(TimerRecords(), 1);
  Deliver(1);
  Advance(10);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_EQ(Lines(TimerLog()), 0u) << "nothing at the old time: " << TimerLog();
  ResetEvent(left_.get());
  Advance(10);
  ASSERT_TRUE(Within(std::chrono::seconds(30), [&] { return Received() == 1; })) << TimerLog() << Tail(ReadFile(log_));
  ASSERT_EQ(WaitForSingleObject(left_.get(), 30000), WAIT_OBJECT_0);
  EXPECT_EQ(TimerLog(), "start -t -> QvMail.exe -t, next in 20 min\n");
  // Off: the record goes at once, the service with it, and no receive follows.
  SetPeriodicPage(true, "", false);
  if (HasFatalFailure()) return;
  EXPECT_EQ(TimerRecords(), 0);
  ASSERT_TRUE(Within(std::chrono::seconds(20), [] { return qv::NotificationServiceId() == 0; }));
  Deliver(2);
  Advance(30);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_EQ(Lines(TimerLog()), 1u) << TimerLog();
  EXPECT_EQ(Received(), 1u) << "no receive after off";
}

// The carrier's push that starts the automatic receive on the device has no
// desktop source; the switches other programs start the mail program with
// do: a first start receives the carrier's account minimized and ends, a
// second start hands the receive to the running program.
TEST_F(PeriodicRun, TheAutomaticReceiveSwitchesReceiveTheCarrierAccount) {
  if (IsSkipped()) return;
  ASSERT_TRUE(QvSystemInfoInterface::SetSystemInfo(kAccount));
  QvAccountInfoInterface::Attributes carrier;
  carrier.Select(QvAccountInfoInterface::Attributes::kTaccount);
  carrier.bTaccount = true;
  std::unique_ptr<QvAccountInfoInterface> account(QvAccountInfoInterface::OpenAccountInfo(kAccount, L""));
  ASSERT_TRUE(account && account->SetAccountInfoAttributes(carrier));
  account.reset();
  HKEY jacket = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Jacket", 0, nullptr, 0, 0, nullptr, &jacket, nullptr), ERROR_SUCCESS);
  const std::wstring contract = L"1";
  RegSetValueExW(jacket, L"cuscon", 0, REG_SZ, reinterpret_cast<const BYTE*>(contract.c_str()), 4);
  RegCloseKey(jacket);

  Deliver(1);
  const pid_t alone = StartProgram(root_, log_, {"-receiveTmail"});
  EXPECT_EQ(WaitEnd(alone, std::chrono::seconds(30)), 0) << Tail(ReadFile(log_));
  EXPECT_EQ(Received(), 1u) << Tail(ReadFile(log_));

  StartAtLauncher();
  if (HasFatalFailure()) return;
  Deliver(2);
  const pid_t second = StartProgram(root_, log_, {"-receiveTaccount"});
  EXPECT_EQ(WaitEnd(second, std::chrono::seconds(20)), 0) << Tail(ReadFile(log_));
  EXPECT_TRUE(Within(std::chrono::seconds(30), [&] { return Received() == 2; })) << Tail(ReadFile(log_));
  EXPECT_TRUE(IsWindow(FindWindowW(nullptr, kTitle))) << "the person's program stays";
}

}  // namespace
}  // namespace qv::test
