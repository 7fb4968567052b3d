// The real program's first use under the tests' X server, driven through X
// input as a person drives it (pointer taps, typed keys): the package is
// installed on an empty device root as `make run` installs it; with no
// account the account list comes up by itself; an account is made through
// the name page and the account sheet against the tests' dovecot (POP3 over
// TLS) and postfix; a classification rule files one sender's mail into a
// folder chosen from the tree; a receive from the frame's menu fetches the
// waiting mail, and the filed one is seen in its folder's mail list. Every
// step is kept as a PNG read back from the X server.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <functional>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <thread>

#include "platform/base/WideText.h"
#include "platform/imaging/Imaging.h"
#include "engine/public/store/QvAccountInfoInterface.h"
#include "engine/public/store/QvSignatureInterface.h"
#include "tests/app/support/ProgramRoot.h"
#include "tests/support/DovecotPeer.h"
#include "tests/app/display/RunAccount.h"

#include "tests/app/display/TapRun.h"  // last: Xlib's macros

namespace {

using namespace qv::test;

// The message count of the account's receive box and of each folder below it, by name.
std::map<std::wstring, size_t> MessagesByFolder(const std::wstring& name) {
  std::map<std::wstring, size_t> counts;
  std::unique_ptr<QvAccountInfoInterface> account(QvAccountInfoInterface::OpenAccountInfo(name, L""));
  QvAccountInfoInterface::Attributes s;
  s.Select(QvAccountInfoInterface::Attributes::kJusinTrayID);
  if (!account || !account->GetAccountInfoAttributes(&s)) return counts;
  std::unique_ptr<QvStorageInterface> storage(account->OpenStorage());
  std::unique_ptr<QvFolderInterface> box(storage ? storage->OpenFolder(s.ulJusinTrayID) : nullptr);
  std::vector<unsigned long> ids;
  if (!box || !box->GetFolderIds(&ids)) return counts;
  ids.insert(ids.begin(), s.ulJusinTrayID);
  for (unsigned long id : ids) {
    std::unique_ptr<QvFolderInterface> folder(storage->OpenFolder(id));
    QvFolderInterface::FolderAttributes a;
    a.mask = 1;
    std::vector<unsigned long> messages;
    // The box itself is not among its own children: it is named by its place.
    if (id == s.ulJusinTrayID) a.name = L"(box)";
    else if (!box->ReadFolderAttributes(id, &a)) continue;
    if (folder && folder->GetMessageIds(&messages)) counts[a.name] = messages.size();
  }
  return counts;
}

// The server's line for the user's finished POP3 session ("... Logged out
// top=0/0, retr=2/321, del=2/2, size=321"), empty while there is none.
std::string LogoutLine(const qv::test::DovecotPeer& pop, const std::string& user) {
  std::istringstream log(pop.Log());
  for (std::string line; std::getline(log, line);) {
    if (line.find("pop3(" + user + ")") != std::string::npos && line.find("Logged out") != std::string::npos) {
      return line;
    }
  }
  return {};
}

class AccountSetupRun : public qv::test::TapRun {
 protected:
  // `ca`: the device's trust store holds the tests' CA (OpenSSL's own default file).
  void Start(const std::string& ca) { StartTrusting(ca); }
  // The package's installer on the test's device root; its exit code.
  int Install() {
    std::string installer = BuiltProgram("/setup/QvMailInstall");
    std::string rootVar = "QVMAIL_DEVICE_ROOT=" + root_;
    std::vector<char*> a = {installer.data(), nullptr}, e = {rootVar.data(), nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, installer.c_str(), nullptr, nullptr, a.data(), e.data()) != 0) return -1;
    return WaitEnd(pid, std::chrono::seconds(60));
  }
  void Shot(const std::string& name) {
    std::this_thread::sleep_for(std::chrono::milliseconds(400));  // the last paint reaches the X server
    Keep(GrabWindow(In().display(), Current()), OutputPath(name));
  }
  void TapType(int x, int y, const std::string& text) {
    In().Tap(Current(), x, y);
    In().Type(text);
  }

  // On an empty device root, installed as `make run` installs it: the
  // account "dovecot" made through the name page and the sheet's three
  // pages for the dovecot user, over TLS; `onConnectionPage` runs on the
  // connection page before OK. Ends at the launcher; pictures begin with `shots`.
  void MakeAccount(qv::test::DovecotPeer& pop, const std::string& user, const std::string& shots,
                   const std::function<void()>& onConnectionPage = [] {}) {
    ASSERT_EQ(Install(), 0);
    Start(pop.CaFile());
    // No account: the account list comes up by itself, with its notice.
    ASSERT_TRUE(Up(L"アカウント一覧")) << ReadFile(log_);
    ASSERT_TRUE(Within(std::chrono::seconds(20), [&] { return (window_ = WindowOfProcess(In().display(), pid_)) != 0; }));
    // The notice that there is no account, when it is up, is taken with Enter.
    const bool notice = Within(std::chrono::seconds(5), [] { return FindWindowW(nullptr, L"お知らせ") != nullptr; });
    Shot(shots + "-1-no-account.png");
    if (notice) {
      In().Tap(Current(), 240, 60);  // the pointer over the program: the keys go to it
      In().Key(XK_Return);
      ASSERT_TRUE(Gone(L"お知らせ"));
    }

    // New: the name, then the account sheet's three pages.
    In().Tap(Current(), 124, 640);  // 新規作成
    ASSERT_TRUE(Up(L"アカウント名入力"));
    In().Type("dovecot");
    Shot(shots + "-2-name.png");
    In().Tap(Current(), 120, 773);  // 次へ
    ASSERT_TRUE(Up(L"設定：dovecot")) << ReadFile(log_);
    TapType(242, 120, "Taro");
    TapType(242, 204, user + "@example.com");
    TapType(242, 345, "localhost");
    TapType(242, 431, "localhost");
    TapType(242, 514, user);
    TapType(242, 600, pop.Password());
    In().Tap(Current(), 30, 655);  // save the password
    Shot(shots + "-3-main-page.png");
    In().Tap(Current(), 182, 720);  // 詳細設定
    In().Tap(Current(), 460, 87);
    for (int i = 0; i < 5; ++i) In().Key(XK_BackSpace);
    In().Type(std::to_string(pop.PlainPort()));  // the plain listener, which the client raises to TLS (STLS)
    In().Tap(Current(), 30, 244);  // SSL/TLS
    Shot(shots + "-4-detail-page.png");
    In().Tap(Current(), 306, 720);  // 接続/受信
    onConnectionPage();
    Shot(shots + "-5-connection-page.png");
    In().Tap(Current(), 120, 773);  // OK
    ASSERT_TRUE(Gone(L"設定：dovecot")) << ReadFile(log_);
    Shot(shots + "-6-account-list.png");
    In().Tap(Current(), 425, 28);  // the list's OK
    ASSERT_TRUE(Gone(L"アカウント一覧"));
    ASSERT_TRUE(Within(std::chrono::seconds(30), [&] {
      return ReadFile(log_).find("QvMail: launcher shown") != std::string::npos;
    })) << ReadFile(log_);
    // The new account's four boxes stand above the three fixed rows, down to the launcher's seventh row.
    // The list's own rows may still be on the screen for a moment: the picture must have settled.
    EXPECT_TRUE(Within(std::chrono::seconds(20), [&] {
      const int before = Inked(GrabWindow(In().display(), Current()), 240, 370);
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      return before > 300 && Inked(GrabWindow(In().display(), Current()), 240, 370) == before;
    }));
  }
  // Receive from the frame's menu; true once the server logged the user's
  // session over TLS with `count` mails fetched and the program said so.
  bool Receive(qv::test::DovecotPeer& pop, const std::string& user, int count) {
    In().Tap(Current(), 360, 773);  // メニュー
    In().Tap(Current(), 360, 379);  // 受信
    const bool fetched = Within(std::chrono::seconds(60), [&] {
      const std::string log = pop.Log();
      return log.find("Login: user=<" + user + ">") != std::string::npos && log.find(", TLS,") != std::string::npos &&
             log.find("retr=" + std::to_string(count) + "/") != std::string::npos;
    });
    EXPECT_TRUE(fetched) << ReadFile(log_) << pop.Log();
    return fetched && Up(L"お知らせ");
  }
};

TEST_F(AccountSetupRun, AnAccountMadeThroughTheSheetsReceivesOverTls) {
  if (IsSkipped()) return;
  ASSERT_TRUE(In().Ready()) << "the X server's test input (XTEST) is not there";
  qv::test::DovecotPeer& pop = qv::test::DovecotPeer::Shared();
  ASSERT_TRUE(pop.Ready()) << pop.Error();
  const std::string user = pop.NewMailbox();
  pop.AddMessage(user, "From: sender@example.com\r\nTo: " + user +
                           "@example.com\r\nSubject: =?ISO-2022-JP?B?GyRCJDMkcyRLJEEkTxsoQg==?=\r\n"
                           "Content-Type: text/plain; charset=ISO-2022-JP\r\n\r\n\x1b$B$3$s$K$A$O\x1b(B\r\n");
  // The one the rule files away.
  pop.AddMessage(user, "From: filed@example.org\r\nTo: " + user + "@example.com\r\nSubject: filed mail\r\n\r\nbody\r\n");
  MakeAccount(pop, user, "setup");
  if (HasFatalFailure()) return;
  Shot("setup-7-launcher.png");

  // The frame's menu: the classification rules.
  In().Tap(Current(), 360, 773);  // メニュー
  In().Tap(Current(), 360, 601);  // 振り分け設定...
  ASSERT_TRUE(Up(L"振り分け設定：dovecot")) << ReadFile(log_);
  Shot("setup-8-rules.png");
  In().Tap(Current(), 399, 82);  // 新規
  Shot("setup-8a-new.png");
  TapType(320, 86, "filed");
  TapType(320, 190, "filed@example.org");
  Shot("setup-9-rule.png");
  In().Tap(Current(), 395, 412);  // 選択...
  Shot("setup-10-chooser.png");
  In().Tap(Current(), 443, 181);  // the receive box's folder tree
  Shot("setup-11-tree.png");
  In().Tap(Current(), 230, 291);  // フォルダ2
  Shot("setup-12-chosen.png");
  In().Tap(Current(), 120, 773);  // the chooser's OK
  Shot("setup-13-rule-filled.png");
  In().Tap(Current(), 120, 773);  // the editor's OK
  Shot("setup-14-rule-list.png");
  In().Tap(Current(), 120, 773);  // the rule list's OK: the rules are stored
  ASSERT_TRUE(Gone(L"振り分け設定：dovecot")) << ReadFile(log_);

  // Receive: the server logs the account's login over TLS and the mail fetched.
  ASSERT_TRUE(Receive(pop, user, 2));
  Shot("setup-15-received.png");
  In().Key(XK_Return);
  ASSERT_TRUE(Gone(L"お知らせ"));
  In().Tap(Current(), 100, 70);  // 受信ﾎﾞｯｸｽ
  Shot("setup-16-receive-box.png");
  In().Tap(Current(), 100, 219);  // ﾌｫﾙﾀﾞ2: its mail list
  ASSERT_TRUE(Up(L"ﾌｫﾙﾀﾞ2")) << ReadFile(log_);
  Shot("setup-17-filed-mail.png");
  std::ofstream(OutputPath("setup-run.log"), std::ios::binary) << ReadFile(log_);
  // In the store: the rule's mail in ﾌｫﾙﾀﾞ2, the other in the receive folder.
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
  EXPECT_EQ(MessagesByFolder(L"dovecot"), (std::map<std::wstring, size_t>{
                                              {L"(box)", 1}, {L"ﾌｫﾙﾀﾞ1", 0}, {L"ﾌｫﾙﾀﾞ2", 1}, {L"ﾌｫﾙﾀﾞ3", 0}}));
  // The password typed into the sheet never reaches the program's log.
  EXPECT_EQ(ReadFile(log_).find(pop.Password()), std::string::npos);
}

// The connection page's server box, reached by taps as a person reaches
// it: the account made as it comes keeps its mail on the server; with the
// box ticked ("受信後サーバーのメールを削除する") the received mail is
// gone from the server. Read in dovecot's own mailbox after the receive.
class ServerBoxRun : public AccountSetupRun, public ::testing::WithParamInterface<bool> {};

TEST_P(ServerBoxRun, TheMailboxAfterAReceiveIsWhatTheBoxSays) {
  if (IsSkipped()) return;
  ASSERT_TRUE(In().Ready()) << "the X server's test input (XTEST) is not there";
  const bool tick = GetParam();
  qv::test::DovecotPeer& pop = qv::test::DovecotPeer::Shared();
  ASSERT_TRUE(pop.Ready()) << pop.Error();
  const std::string user = pop.NewMailbox();
  for (const char* subject : {"one", "two", "three"}) {
    pop.AddMessage(user, "From: sender@example.com\r\nTo: " + user + "@example.com\r\nSubject: " + subject +
                             "\r\n\r\nbody\r\n");
  }
  const std::string shots = tick ? "server-box-ticked" : "server-box-as-made";
  MakeAccount(pop, user, shots, [&] {
    if (tick) In().Tap(Current(), 30, 180);  // 受信後サーバーのメールを削除する
  });
  if (HasFatalFailure()) return;
  ASSERT_TRUE(Receive(pop, user, 3));
  ASSERT_TRUE(Within(std::chrono::seconds(30), [&] { return !LogoutLine(pop, user).empty(); })) << pop.Log();
  Shot(shots + "-7-received.png");
  EXPECT_NE(LogoutLine(pop, user).find(tick ? "del=3/3" : "del=0/3"), std::string::npos) << LogoutLine(pop, user);
  EXPECT_EQ(pop.MessageCount(user), tick ? 0 : 3);
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
  // Received either way: the three are in the receive box.
  EXPECT_EQ(MessagesByFolder(L"dovecot")[L"(box)"], 3u);
}

INSTANTIATE_TEST_SUITE_P(BothWays, ServerBoxRun, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "Ticked" : "AsMade"; });

}  // namespace

namespace {

// Enter in a signature breaks its line: both lines are kept.
TEST_F(AccountSetupRun, EnterBreaksALineOfTheSignatureAndBothAreStored) {
  if (IsSkipped()) return;
  ASSERT_TRUE(In().Ready());
  ASSERT_EQ(Install(), 0);
  qv::test::RunTrays trays;
  ASSERT_TRUE(qv::test::MakeRunAccount(L"sig", nullptr, nullptr, "", &trays));
  Start("");
  ASSERT_TRUE(Within(std::chrono::seconds(30), [&] {
    return ReadFile(log_).find("QvMail: launcher shown") != std::string::npos;
  })) << ReadFile(log_);
  ASSERT_TRUE(Within(std::chrono::seconds(20), [&] { return (window_ = WindowOfProcess(In().display(), pid_)) != 0; }));
  In().Tap(Current(), 100, 357);  // 設定
  Shot("signature-run-1.png");
  In().Tap(Current(), 140, 219);  // アカウント設定
  Shot("signature-run-2.png");
  In().Tap(Current(), 353, 640);  // 編集
  ASSERT_TRUE(Up(L"設定：sig")) << ReadFile(log_);
  In().Tap(Current(), 385, 258);  // 署名...
  Shot("signature-run-3.png");
  In().Tap(Current(), 242, 230);  // the first signature
  In().Type("first");
  In().Key(XK_Return);
  In().Type("second");
  Shot("signature-run-4.png");
  // The second line stands below the first in the field: dark text in both
  // rows of its left part.
  const auto text = [&](int top, int bottom) {
    const qv::test::Shot shot = GrabWindow(In().display(), Current());
    int n = 0;
    for (int y = top; y < bottom && y < shot.height; ++y) {
      for (int x = 25; x < 300 && x < shot.width; ++x) n += (shot.At(x, y) & 0xFF) < 0x60;
    }
    return n;
  };
  EXPECT_GT(text(118, 142), 40) << "first";
  EXPECT_GT(text(144, 168), 40) << "second";
  // OK on the signature, then on the account: both lines are stored.
  In().Tap(Current(), 120, 773);
  // The account's servers and user, which the sheet asks for before it stores.
  TapType(242, 347, "localhost");
  TapType(242, 432, "localhost");
  TapType(242, 516, "sig");
  Shot("signature-run-5.png");
  In().Tap(Current(), 120, 773);
  // The account has no connection yet: the sheet asks for one first.
  ASSERT_TRUE(Up(L"警告"));
  In().Key(XK_Return);
  ASSERT_TRUE(Gone(L"警告"));
  In().Tap(Current(), 447, 120);  // 接続先
  Shot("signature-run-6.png");
  In().Tap(Current(), 200, 160);
  Shot("signature-run-7.png");
  In().Tap(Current(), 120, 773);
  const bool closed = Gone(L"設定：sig");
  Shot("signature-run-8.png");
  ASSERT_TRUE(closed) << ReadFile(log_);
  std::unique_ptr<QvAccountInfoInterface> account(QvAccountInfoInterface::OpenAccountInfo(L"sig", L""));
  ASSERT_TRUE(account);
  std::unique_ptr<QvSignatureInterface> signature(account->OpenSignature());
  ASSERT_TRUE(signature);
  QvSignatureInterface::Attributes stored;
  stored.mask = 3;
  ASSERT_TRUE(signature->ReadAttributes(&stored));
  EXPECT_EQ(stored.first, L"first\r\nsecond");
}

}  // namespace
