// The settings launcher's two server items in the real program, driven by
// keys and taps as a person drives them against the tests' dovecot:
// "まとめて受信" receives every account marked for it behind the progress
// window and ends on its result page; "サーバーから削除" asks, then clears the
// account's mail on the server. What dovecot holds is read back after each.
#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "engine/public/store/QvAccountInfoInterface.h"
#include "tests/app/display/RunAccount.h"
#include "tests/app/support/ProgramRoot.h"
#include "tests/support/DovecotPeer.h"

#include "tests/app/display/TapRun.h"  // last: Xlib's macros

namespace {

using namespace qv::test;
constexpr const wchar_t* kAccount = L"仕事";

class SettingsLauncherRun : public TapRun {
 protected:
  void Shot(const std::string& name) { KeepSettled(pid_, OutputPath(name)); }
};

TEST_F(SettingsLauncherRun, RoundReceiveAndServerClearingFromTheLauncher) {
  if (IsSkipped()) return;
  ASSERT_TRUE(In().Ready()) << "the X server's test input (XTEST) is not there";
  DovecotPeer& pop = DovecotPeer::Shared();
  ASSERT_TRUE(pop.Ready()) << pop.Error();
  const std::string user = pop.NewMailbox();
  for (int i = 0; i < 3; ++i) {
    pop.AddMessage(user, "From: a@example.jp\r\nTo: me@example.com\r\nSubject: round " + std::to_string(i) +
                             "\r\n\r\nbody\r\n");
  }
  RunTrays trays;
  ASSERT_TRUE(MakeRunAccount(kAccount, nullptr, &pop, user, &trays));
  {
    // Marked for the round receive, and keeping its mail on the server so
    // that the clearing has something to clear.
    std::unique_ptr<QvAccountInfoInterface> account(QvAccountInfoInterface::OpenAccountInfo(kAccount, L""));
    ASSERT_TRUE(account);
    QvAccountInfoInterface::Attributes s;
    s.Select(QvAccountInfoInterface::Attributes::kJunkaiJushinEnabled);
    s.bJunkaiJushinEnabled = true;
    ASSERT_TRUE(account->SetAccountInfoAttributes(s));
  }
  StartTrusting(pop.CaFile());
  ASSERT_TRUE(LauncherShown()) << ReadFile(log_);
  Shot("settings-run-0-launcher.png");
  In().Tap(Current(), 100, 357);  // 設定
  ASSERT_TRUE(Up(L"設定")) << Tail(ReadFile(log_));
  Shot("settings-run-1-settings.png");
  // まとめて受信: the marked account's three mails, then its result page.
  In().Tap(Current(), 150, 123);  // a tap on an item opens it
  ASSERT_TRUE(Up(L"まとめて受信結果")) << Tail(ReadFile(log_)) << pop.Log();
  Shot("settings-run-2-round-result.png");
  EXPECT_EQ(CountStored(kAccount, trays.box), 3u);
  EXPECT_EQ(pop.MessageCount(user), 3) << "a receive that keeps mail on the server deletes none";
  In().Tap(Current(), 425, 28);  // OK
  ASSERT_TRUE(Gone(L"まとめて受信結果"));

  // サーバーから削除: asked first (No is the default), then cleared.
  In().Tap(Current(), 150, 171);
  ASSERT_TRUE(Up(L"確認")) << Tail(ReadFile(log_));
  Shot("settings-run-3-ask.png");
  In().Tap(Current(), 174, 472);  // はい
  ASSERT_TRUE(Up(L"お知らせ")) << Tail(ReadFile(log_)) << pop.Log();
  Shot("settings-run-4-cleared.png");
  EXPECT_EQ(pop.MessageCount(user), 0) << pop.Log();
  In().Key(XK_Return);
  ASSERT_TRUE(Gone(L"お知らせ"));
  // No second question is left standing behind the notice.
  EXPECT_EQ(FindWindowW(nullptr, L"確認"), nullptr);
  EXPECT_EQ(CountStored(kAccount, trays.box), 3u) << "the mail kept here stays";
}

// A server whose certificate comes from an issuer the device does not know
// (here the tests' own authority, kept out of the trust store) is asked
// about once; Yes lets the receive go on, and the answer is kept for that
// certificate, so the next receive asks nothing.
TEST_F(SettingsLauncherRun, ACertificateFromAnUnknownIssuerIsAskedAbout) {
  if (IsSkipped()) return;
  ASSERT_TRUE(In().Ready()) << "the X server's test input (XTEST) is not there";
  DovecotPeer& pop = DovecotPeer::Shared();
  ASSERT_TRUE(pop.Ready()) << pop.Error();
  const std::string user = pop.NewMailbox();
  pop.AddMessage(user, "From: a@example.jp\r\nTo: me@example.com\r\nSubject: first\r\n\r\nbody\r\n");
  RunTrays trays;
  ASSERT_TRUE(MakeRunAccount(kAccount, nullptr, &pop, user, &trays));
  const std::string noAuthorities = root_ + "/empty.pem";
  std::ofstream(noAuthorities).flush();
  StartTrusting(noAuthorities);
  ASSERT_TRUE(LauncherShown()) << ReadFile(log_);
  In().Tap(Current(), 100, 309);  // メール受信
  ASSERT_TRUE(Up(L"確認")) << Tail(ReadFile(log_)) << pop.Log();
  Shot("certificate-run-1-question.png");
  In().Key(XK_Return);  // はい, the default button
  ASSERT_TRUE(Within(std::chrono::seconds(60), [&] { return CountStored(kAccount, trays.box) == 1; }))
      << Tail(ReadFile(log_)) << pop.Log();
  ASSERT_TRUE(Up(L"お知らせ")) << Tail(ReadFile(log_));
  In().Key(XK_Return);
  ASSERT_TRUE(Gone(L"お知らせ"));

  // The next receive goes through without a question.
  pop.AddMessage(user, "From: a@example.jp\r\nTo: me@example.com\r\nSubject: second\r\n\r\nbody\r\n");
  In().Tap(Current(), 100, 309);  // メール受信
  ASSERT_TRUE(Within(std::chrono::seconds(60), [&] { return CountStored(kAccount, trays.box) == 2; }))
      << Tail(ReadFile(log_)) << pop.Log();
  EXPECT_EQ(FindWindowW(nullptr, L"確認"), nullptr);
  Shot("certificate-run-2-second.png");
}

}  // namespace
