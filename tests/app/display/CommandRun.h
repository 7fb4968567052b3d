// The fixture of the command runs: the real program started on an account
// over the tests' peers (a mail waiting on the server, unread mail in every
// folder, one in the outbox, a rule and a second account), the rows of the
// command table chosen by keys and taps, and the look for the effect each
// row names, with the steps back out of whatever came up.
#pragma once

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/foundation/UiRegistry.h"
#include "engine/public/store/QvClassificationParamInterface.h"
#include "engine/public/store/QvFolderInterface.h"
#include "engine/public/store/QvMessageInterface.h"
#include "engine/public/store/QvSignatureInterface.h"
#include "engine/public/store/QvStorageInterface.h"
#include "platform/base/WideText.h"
#include "platform/kernel/Library.h"
#include "platform/ui/menu/Menu.h"
#include "tests/app/commands/CommandTable.h"
#include "tests/app/display/MenuPath.h"
#include "tests/app/display/ProgramWindows.h"
#include "tests/app/display/RunAccount.h"
#include "tests/app/support/ProgramRoot.h"
#include "tests/support/DovecotPeer.h"
#include "tests/support/PostfixPeer.h"

#include "tests/app/display/TapRun.h"  // last: Xlib's macros

namespace qv::test {

inline constexpr const wchar_t* kAccount = L"仕事";
inline constexpr const wchar_t* kOther = L"個人";
inline constexpr const wchar_t* kFrameTitle = L"T-VELA4メール ";

inline std::string Utf8(const std::wstring& w) { return qv::WideToUtf8(w); }

inline std::string Name(const CommandRow& r) { return RowName(r); }
inline HMODULE Resources() { return MenuResources(); }

class CommandRunBase : public TapRun {
 protected:
  void SetUp() override {
    TapRun::SetUp();
    if (IsSkipped()) return;
    ASSERT_TRUE(In().Ready()) << "the X server's test input (XTEST) is not there";
  }

  // The account over the tests' peers, with one mail waiting on the server,
  // and a second account to switch to; the program started on it.
  void StartOnAccount() {
    DovecotPeer& pop = DovecotPeer::Shared();
    ASSERT_TRUE(pop.Ready()) << pop.Error();
    PostfixPeer& smtp = PostfixPeer::Shared();
    ASSERT_TRUE(smtp.Ready()) << smtp.Error();
    // The package as `make run` installs it.
    ASSERT_EQ(WaitEnd(StartInstaller(root_), std::chrono::seconds(20)), 0);
    const std::string user = pop.NewMailbox();
    pop.AddMessage(user, "From: a@example.jp\r\nTo: me@example.com\r\nSubject: waiting\r\n\r\nbody\r\n");
    ASSERT_TRUE(MakeRunAccount(kAccount, &smtp, &pop, user, &trays_));
    ASSERT_TRUE(StoreUnreadInEveryChild());
    ASSERT_TRUE(QueueInOutbox());
    ASSERT_TRUE(AddRule());
    ASSERT_TRUE(MakeSeededAccount({kOther, 6, 2}));
    ASSERT_TRUE(SetProgramValue(L"LastSelectAccount", kAccount));
    ASSERT_TRUE(!signature_ || ChooseSignature());
    const std::string cas = root_ + "/cas.pem";
    std::ofstream(cas, std::ios::binary) << ReadFile(smtp.CaFile()) << ReadFile(pop.CaFile());
    StartTrusting(cas);
    ASSERT_TRUE(LauncherShown()) << ReadFile(log_);
  }

  // Two unread mails in the receive box and each folder below it, for the commands
  // that mark, classify or list them.
  bool StoreUnreadInEveryChild() {
    std::unique_ptr<QvAccountInfoInterface> account(QvAccountInfoInterface::OpenAccountInfo(kAccount, L""));
    std::unique_ptr<QvStorageInterface> storage(account ? account->OpenStorage() : nullptr);
    std::unique_ptr<QvFolderInterface> box(storage ? storage->OpenFolder(trays_.box) : nullptr);
    std::vector<unsigned long> children;
    if (!box || !box->GetFolderIds(&children) || children.empty()) return false;
    children.push_back(trays_.box);
    for (unsigned long id : children) {
      std::unique_ptr<QvFolderInterface> folder(storage->OpenFolder(id));
      for (int i = 0; folder && i < 2; ++i) {
        QvMessageInterface::Attributes a;
        a.mask = QvMessageInterface::kUnread | QvMessageInterface::kKind | QvMessageInterface::kDate;
        a.unread = true;
        a.kind = QvMessageInterface::kReceived;
        a.date = SYSTEMTIME{2026, 12, 3, 8, 9, static_cast<WORD>(i), 0, 0};
        unsigned long message = 0;
        const std::string raw = "From: b@example.jp\r\nSubject: unread " + std::to_string(i) + "\r\n\r\nbody\r\n";
        if (!folder->CreateMessage(&message, a, raw)) return false;
      }
    }
    return true;
  }

  // A rule that takes each folder's first unread mail ("unread 0") to the
  // second folder below the receive box, for 振り分け直す.
  bool AddRule() {
    std::unique_ptr<QvAccountInfoInterface> account(QvAccountInfoInterface::OpenAccountInfo(kAccount, L""));
    std::unique_ptr<QvStorageInterface> storage(account ? account->OpenStorage() : nullptr);
    std::unique_ptr<QvFolderInterface> box(storage ? storage->OpenFolder(trays_.box) : nullptr);
    std::vector<unsigned long> children;
    if (!box || !box->GetFolderIds(&children) || children.size() < 2) return false;
    std::unique_ptr<QvClassificationParamInterface> rules(account->OpenClassificationParamInterface());
    QvClassificationParamInterface::Attributes rule;
    rule.name = L"first";
    rule.field = L"件名";
    rule.keyword = L"unread 0";
    rule.folderId = static_cast<uint32_t>(children[1]);
    rule.direction = 1;
    return rules && rules->SetAttributes({rule});
  }

  // A mail for the reading page's menu, newer than the others so that it
  // ends the list: more addressees than the page shows at first (for
  // すべて表示) and an attachment (for 添付ファイルを削除).
  bool StoreMailToRead() {
    std::unique_ptr<QvAccountInfoInterface> account(QvAccountInfoInterface::OpenAccountInfo(kAccount, L""));
    std::unique_ptr<QvStorageInterface> storage(account ? account->OpenStorage() : nullptr);
    std::unique_ptr<QvFolderInterface> box(storage ? storage->OpenFolder(trays_.box) : nullptr);
    if (!box) return false;
    std::string to;
    for (int i = 0; i < 12; ++i) to += (i ? ", " : "") + std::string("member") + std::to_string(i) + "@example.jp";
    const std::string raw =
        "From: c@example.jp\r\nTo: " + to +
        "\r\nSubject: to read\r\nMIME-Version: 1.0\r\n"
        "Content-Type: multipart/mixed; boundary=\"b\"\r\n\r\n"
        "--b\r\nContent-Type: text/plain; charset=us-ascii\r\n\r\nthe body to read\r\n"
        "--b\r\nContent-Type: text/plain; name=\"note.txt\"\r\n"
        "Content-Disposition: attachment; filename=\"note.txt\"\r\n\r\nattached\r\n--b--\r\n";
    QvMessageInterface::Attributes a;
    a.mask = QvMessageInterface::kUnread | QvMessageInterface::kKind | QvMessageInterface::kDate;
    a.unread = true;
    a.kind = QvMessageInterface::kReceived;
    a.date = SYSTEMTIME{2026, 12, 4, 10, 9, 0, 0, 0};
    return box->CreateMessage(&toRead_, a, raw);
  }
  // Whether the mail to read is protected, as the store has it.
  bool ToReadProtected() {
    std::unique_ptr<QvAccountInfoInterface> account(QvAccountInfoInterface::OpenAccountInfo(kAccount, L""));
    std::unique_ptr<QvStorageInterface> storage(account ? account->OpenStorage() : nullptr);
    std::unique_ptr<QvFolderInterface> box(storage ? storage->OpenFolder(trays_.box) : nullptr);
    std::unique_ptr<QvMessageInterface> m(box ? box->OpenMessage(toRead_) : nullptr);
    QvMessageInterface::Attributes a;
    a.mask = QvMessageInterface::kIsProtected;
    return m && m->GetAttributes(&a) && a.isProtected;
  }
  // The account's first signature, chosen but not put in new mail by itself.
  bool ChooseSignature() {
    std::unique_ptr<QvAccountInfoInterface> account(QvAccountInfoInterface::OpenAccountInfo(kAccount, L""));
    if (!account) return false;
    {
      std::unique_ptr<QvSignatureInterface> signature(account->OpenSignature());
      QvSignatureInterface::Attributes texts;
      texts.mask = 1;
      texts.first = L"-- 署名の一行";
      if (!signature || !signature->WriteAttributes(texts)) return false;
    }
    QvAccountInfoInterface::Attributes s;
    s.Select(QvAccountInfoInterface::Attributes::kUseSignatureIndex);
    s.Select(QvAccountInfoInterface::Attributes::kUseSignature);
    s.iUseSignature = 1;
    s.bUseSignature = false;
    return account->SetAccountInfoAttributes(s);
  }

  // A mail waiting in the outbox, for the send commands.
  bool QueueInOutbox() {
    std::unique_ptr<QvAccountInfoInterface> account(QvAccountInfoInterface::OpenAccountInfo(kAccount, L""));
    QvAccountInfoInterface::Attributes s;
    s.Select(QvAccountInfoInterface::Attributes::kSousinTrayID);
    if (!account || !account->GetAccountInfoAttributes(&s)) return false;
    std::unique_ptr<QvStorageInterface> storage(account->OpenStorage());
    std::unique_ptr<QvFolderInterface> outbox(storage ? storage->OpenFolder(s.ulSousinTrayID) : nullptr);
    const std::string raw = "From: me@example.com\r\nTo: friend@example.jp\r\nSubject: queued\r\n\r\nbody\r\n";
    unsigned long id = 0;
    if (!outbox || !outbox->CreateMessage(&id, static_cast<unsigned long>(raw.size()))) return false;
    std::unique_ptr<QvMessageInterface> m(outbox->OpenMessage(id));
    return m && m->Write(raw);
  }

  // A desktop whose "xdg-open" writes down what it is handed, one line a
  // call, into `handed_`; the PATH that finds it first.
  std::string DesktopStandIn() {
    const std::string bin = root_ + "/desktop-bin";
    mkdir(bin.c_str(), 0755);
    handed_ = root_ + "/handed.txt";
    const std::string script = bin + "/xdg-open";
    std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$*\" >> '" << handed_ << "'\nexit 0\n";
    chmod(script.c_str(), 0755);
    const char* path = std::getenv("PATH");
    return bin + ":" + (path ? path : "/usr/bin:/bin");
  }

  std::map<HWND, std::wstring> Windows() { return ProgramWindows(pid_); }
  bool MenuOpen() { return ProgramMenuOpen(pid_); }
  std::map<HWND, std::wstring> Added(const std::map<HWND, std::wstring>& before) {
    return WindowsAdded(pid_, before);
  }
  static bool IsBox(const std::wstring& title) { return IsBoxTitle(title); }
  static std::string Titles(const std::map<HWND, std::wstring>& windows) { return TitleList(windows); }

  // Keys go to the program's window.
  void Focus() {
    XSetInputFocus(In().display(), Current(), RevertToParent, CurrentTime);
    XSync(In().display(), False);
  }

  // The row's item from its soft-key bar, by keys: F1 is the bar's first
  // item, F2 its second or the popup there; inside a popup Home goes to
  // the first item, Down steps, Right opens a cascade and Enter chooses.
  void ChooseByKeys(const CommandRow& r) {
    HMENU bar = LoadMenuW(Resources(), MAKEINTRESOURCEW(r.resource));
    ASSERT_NE(bar, nullptr) << Name(r);
    std::vector<int> path;
    ASSERT_TRUE(PathTo(bar, L"", r, &path)) << Name(r);
    DestroyMenu(bar);
    Walk(path);
  }
  // The row's item from a tap-and-hold menu at (x, y).
  void ChooseByHold(const CommandRow& r, int x, int y) {
    HMENU menu = LoadMenuW(Resources(), MAKEINTRESOURCEW(r.resource));
    ASSERT_NE(menu, nullptr) << Name(r);
    std::vector<int> path;
    ASSERT_TRUE(PathTo(menu, L"", r, &path)) << Name(r);
    DestroyMenu(menu);
    // A long press: the stylus held still on the item.
    In().Drag(Current(), std::vector<std::pair<int, int>>(80, {x, y}));
    // The popup shown is the menu's first; its items are the path's second level on.
    for (size_t level = 1; level < path.size(); ++level) {
      WaitPainted();
      In().Key(XK_Home);
      for (int i = 0; i < path[level]; ++i) In().Key(XK_Down);
      In().Key(level + 1 < path.size() ? XK_Right : XK_Return);
    }
  }
  void WaitPainted() { Settled(pid_); }

  // Keys through `path` of the soft keys' popup: each level's place, Right
  // into a cascade, Enter on the last, or with `open` Right into it (the
  // cascade is left open, to be looked at).
  void Walk(const std::vector<int>& path, bool open = false) {
    Focus();
    In().Key(path[0] == 0 ? XK_F1 : XK_F2);
    for (size_t level = 1; level < path.size(); ++level) {
      WaitPainted();
      In().Key(XK_Home);
      for (int i = 0; i < path[level]; ++i) In().Key(XK_Down);
      In().Key(level + 1 < path.size() || open ? XK_Right : XK_Return);
    }
  }
  // The receive box's mail list, from the launcher's first row and the
  // folder screen's 開く on the receive folder; its window.
  HWND OpenReceiveList() {
    In().Tap(Current(), 100, 46 + 24);  // 受信ﾎﾞｯｸｽ
    EXPECT_TRUE(Up(L"受信ﾎﾞｯｸｽ")) << Tail(ReadFile(log_));
    const auto before = Windows();
    Focus();
    In().Key(XK_F1);  // 開く
    std::map<HWND, std::wstring> added;
    EXPECT_TRUE(Within(std::chrono::seconds(20), [&] { return !(added = Added(before)).empty(); }))
        << Tail(ReadFile(log_));
    return added.empty() ? nullptr : added.begin()->first;
  }

  // A new message from the frame's 新規作成, with some words in its body
  // and the caret after them; its window.
  HWND OpenNewMessage() {
    const auto before = Windows();
    Focus();
    In().Key(XK_F1);  // 新規作成
    std::map<HWND, std::wstring> added;
    EXPECT_TRUE(Within(std::chrono::seconds(20), [&] { return !(added = Added(before)).empty(); }))
        << Tail(ReadFile(log_));
    if (added.empty()) return nullptr;
    Settled(pid_);
    In().Tap(Current(), 120, 420);
    In().Type("some words");
    return added.begin()->first;
  }
  // The list's last mail (the newest: the list starts at the oldest) opened
  // with 開く; the message window.
  HWND OpenNewestMail() {
    const auto before = Windows();
    Focus();
    In().Key(XK_End);
    In().Key(XK_F1);  // 開く
    std::map<HWND, std::wstring> added;
    EXPECT_TRUE(Within(std::chrono::seconds(20), [&] { return !(added = Added(before)).empty(); }))
        << Tail(ReadFile(log_));
    Settled(pid_);
    return added.empty() ? nullptr : added.begin()->first;
  }
  // The row's item from a menu shown inside another's popup (a page menu,
  // a list kind's 操作), by keys: `into` is the way to that popup, in
  // place of the row's own first level.
  void ChooseInside(const CommandRow& r, const std::vector<int>& into, const std::set<unsigned>& removed = {}) {
    HMENU menu = LoadMenuW(Resources(), MAKEINTRESOURCEW(r.resource));
    ASSERT_NE(menu, nullptr) << Name(r);
    // Items the screen takes out of the menu it shows.
    for (unsigned id : removed) DeleteMenu(menu, id, MF_BYCOMMAND);
    std::vector<int> path;
    ASSERT_TRUE(PathTo(menu, L"", r, &path)) << Name(r);
    DestroyMenu(menu);
    path.erase(path.begin());
    path.insert(path.begin(), into.begin(), into.end());
    Walk(path);
  }
  // The question that came up answered はい (its default is いいえ).
  void AnswerYes() {
    ASSERT_TRUE(Up(L"確認")) << Tail(ReadFile(log_));
    Settled(pid_);
    In().Tap(Current(), 173, 468);
    ASSERT_TRUE(Gone(L"確認"));
  }
  // The way out of the rule sheet: its キャンセル (its keyword field keeps Back).
  std::function<void()> RulesCancel() {
    return [this] {
      Focus();
      In().Key(XK_F2);
    };
  }
  static CommandRow RowOf(int resource, unsigned item) {
    for (const CommandRow& r : kCommands) {
      if (r.resource == resource && r.item == item) return r;
    }
    ADD_FAILURE() << "no row " << resource << " " << item;
    return kCommands[0];
  }

  // Chooses the row (through `choose`) on the screen whose window is
  // `screen` and looks for the effect the row names; then steps back out of
  // whatever came up, so that the screen is as it was. A state that shows
  // elsewhere than on the screen is looked for by `changed`; a window whose
  // way out is its own is left by `leave` before the steps back.
  void Expect(const CommandRow& r, HWND screen, const std::function<void()>& choose,
              const std::function<bool()>& changed = nullptr, const std::function<void()>& leave = nullptr) {
    SCOPED_TRACE(Name(r));
    const auto before = Windows();
    const Shot shown = Settled(pid_);
    if (r.effect == kSends) PostfixPeer::Shared().ClearMail();
    choose();
    std::map<HWND, std::wstring> added;
    switch (r.effect) {
      case kOpens:
      case kBox: {
        const bool up = Within(std::chrono::seconds(20), [&] { return !(added = Added(before)).empty(); });
        ASSERT_TRUE(up) << "nothing came up; up: " << Titles(Windows()) << "\n" << Tail(ReadFile(log_));
        Keep(Settled(pid_), OutputPath(Shotname(r)));
        for (const auto& [h, title] : added) {
          if (r.effect == kBox) {
            EXPECT_TRUE(IsBox(title)) << "a box was to ask or tell: " << Titles(added);
          } else {
            EXPECT_NE(title, L"エラー") << "an error instead of the window: " << Titles(added);
          }
        }
        opened_[Name(r)] = Titles(added);
        if (leave) leave();
        break;
      }
      case kCloses:
        // What the screen's going brings back (the screen under it) is no step to undo.
        EXPECT_TRUE(Within(std::chrono::seconds(20), [&] { return !IsWindow(screen); })) << "the window stayed";
        return;
      case kState:
      case kEdits:
      case kFilled: {
        const Shot after = Settled(pid_);
        Keep(after, OutputPath(Shotname(r)));
        if (changed) {
          EXPECT_TRUE(changed()) << "the state stayed as it was";
        } else {
          EXPECT_GT(Differing(shown, after, 0, shown.height), 0) << "the screen stayed as it was";
        }
        added = Added(before);
        EXPECT_TRUE(added.empty()) << "a window came up: " << Titles(added);
        // A menu left open (its item disabled, Enter chose nothing) is no change.
        EXPECT_FALSE(MenuOpen()) << "the menu stayed open";
        break;
      }
      case kHandsOff:
        ADD_FAILURE() << "hand-offs are looked for by the hand-off runs";
        break;
      case kSends: {
        // The progress window the mail goes behind can come and go between
        // two looks: the server is asked instead, and the notice the send
        // ends with is waited for. What the server got is left there for the
        // run to read.
        const std::vector<std::string> got = PostfixPeer::Shared().WaitForMail(1);
        EXPECT_EQ(got.size(), 1u) << Tail(ReadFile(log_)) << PostfixPeer::Shared().Log();
        EXPECT_TRUE(Within(std::chrono::seconds(20), [&] { return HasNotice(Added(before)); }))
            << "no notice after the send; up: " << Titles(Windows());
        opened_[Name(r)] = "sent, " + Titles(Added(before));
        break;
      }
    }
    StepBackTo(before);
  }

  // A row on a page that shows the mail to read (`toRead_`), chosen through
  // `choose`: its protection is looked for in the store (the list and the
  // menu's next text show it), the rule sheet is left by its キャンセル.
  void ExpectOnMail(const CommandRow& r, HWND page, const std::function<void()>& choose) {
    std::function<bool()> changed;
    if (r.item == 40115) {
      const bool was = ToReadProtected();
      changed = [&, was] { return Within(std::chrono::seconds(5), [&] { return ToReadProtected() != was; }); };
    }
    Expect(r, page, choose, changed, r.item == 40128 ? RulesCancel() : nullptr);
  }

  // Steps out until only the windows of `before` are up, as a person does:
  // a box is answered with its default button (the program's questions
  // default to the answer that changes nothing), anything else gets Back
  // (Escape); what keeps Back for its fields gets Enter, then its right soft
  // key (キャンセル), then the OK of its title bar. A transfer's window goes
  // by itself.
  void StepBackTo(const std::map<HWND, std::wstring>& before) {
    static constexpr KeySym kSteps[] = {XK_Escape, XK_Escape, XK_Return, XK_F2, 0, XK_Escape, XK_Return, XK_Escape};
    for (KeySym step : kSteps) {
      // What a transfer says at its end comes after its window went.
      const auto waiting = Added(before);
      const bool transfer =
          std::any_of(waiting.begin(), waiting.end(), [](const auto& w) { return w.second == kFrameTitle; });
      if (Within(std::chrono::seconds(transfer ? 5 : 1), [&] { return Added(before).empty(); })) {
        Settled(pid_);
        if (Added(before).empty()) return;
      }
      // On a loaded machine the answer to the last step (a question it
      // raised) may still be on its way: the next step is chosen on what
      // the program shows once it is done painting.
      Settled(pid_);
      const auto up = Added(before);
      const bool box = std::any_of(up.begin(), up.end(), [](const auto& w) { return IsBox(w.second); });
      Focus();
      if (transfer && step == XK_Return) {
        // A message window: its menu's 下書き保存 (the menu's second item).
        Walk({1, 1});
        continue;
      }
      if (box) In().Key(XK_Return);
      else if (step) In().Key(step);
      else In().Tap(Current(), 425, 28);
    }
    Keep(Settled(pid_), OutputPath("command-left-up-" + std::to_string(++shots_) + ".png"));
    EXPECT_TRUE(Added(before).empty()) << "still up: " << Titles(Added(before));
  }

  std::string Shotname(const CommandRow& r) {
    std::ostringstream s;
    s << "command-" << r.resource << "-" << r.item << "-" << ++shots_ << ".png";
    return s.str();
  }

  // Each row of the screen once, through `run`.
  template <typename Run>
  int ForRows(const char* screen, CommandSource source, Run run) {
    int n = 0;
    for (const CommandRow& r : kCommands) {
      if (std::string(r.screen) == screen && r.source == source) {
        run(r);
        ++n;
        if (HasFatalFailure()) break;
      }
    }
    return n;
  }

  // The names of the folders below the receive box, in their order.
  std::vector<std::wstring> BoxFolderNames() {
    std::vector<std::wstring> names;
    std::unique_ptr<QvAccountInfoInterface> account(QvAccountInfoInterface::OpenAccountInfo(kAccount, L""));
    std::unique_ptr<QvStorageInterface> storage(account ? account->OpenStorage() : nullptr);
    std::unique_ptr<QvFolderInterface> box(storage ? storage->OpenFolder(trays_.box) : nullptr);
    std::vector<unsigned long> children;
    if (!box || !box->GetFolderIds(&children)) return names;
    for (unsigned long id : children) {
      QvFolderInterface::FolderAttributes a;
      a.mask = 1;
      names.push_back(box->ReadFolderAttributes(id, &a) ? a.name : L"?");
    }
    return names;
  }

  // Whether the folder screen shows a menu: its empty rows below the
  // folders differ from `plain`.
  bool FolderMenuShown(const Shot& plain) { return Differing(plain, qv::test::Grab(pid_), 300, 700) > 0; }

  // Escape alone leaves everything that came up over `before`: a box is
  // answered with Enter (its answer that changes nothing), anything else
  // gets Escape. The titles seen on the way are given back.
  std::string EscapeBackTo(const std::map<HWND, std::wstring>& before, const std::string& shot) {
    std::string seen;
    for (int i = 0; i < 4 && !Added(before).empty(); ++i) {
      const auto up = Added(before);
      seen += Titles(up);
      const bool box = std::any_of(up.begin(), up.end(), [](const auto& w) { return IsBox(w.second); });
      Focus();
      In().Key(box ? XK_Return : XK_Escape);
      Within(std::chrono::seconds(5), [&] { return Added(before) != up; });
      Settled(pid_);
    }
    Keep(Settled(pid_), OutputPath(shot));
    EXPECT_TRUE(Added(before).empty()) << "Escape did not leave: " << Titles(Added(before)) << "\n"
                                       << Tail(ReadFile(log_));
    return seen;
  }

  // The row a placeholder of `menu` is filled with: keys to the
  // placeholder's place, then to the row's place in its own resource.
  void ChooseFilled(int menu, unsigned placeholder, const CommandRow& r) {
    const CommandRow* slot = nullptr;
    for (const CommandRow& c : kCommands) {
      if (c.resource == menu && c.item == placeholder && c.effect == kFilled) slot = &c;
    }
    ASSERT_NE(slot, nullptr) << Name(r);
    HMENU bar = LoadMenuW(Resources(), MAKEINTRESOURCEW(menu));
    HMENU own = LoadMenuW(Resources(), MAKEINTRESOURCEW(r.resource));
    std::vector<int> path, inner;
    ASSERT_TRUE(PathTo(bar, L"", *slot, &path)) << Name(*slot);
    ASSERT_TRUE(PathTo(own, L"", r, &inner)) << Name(r);
    DestroyMenu(bar);
    DestroyMenu(own);
    path.back() = inner.back();
    Walk(path);
  }

  static const CommandRow& Row(int resource, unsigned item) {
    for (const CommandRow& c : kCommands) {
      if (c.resource == resource && c.item == item) return c;
    }
    ADD_FAILURE() << "no row " << resource << " " << item;
    return kCommands[0];
  }

  // A window other than those of `before` once it came up; null after 90 s.
  // Meanwhile a box that asks (a transfer's question) is answered with
  // Enter, and the password asked over a transfer's window (both have the
  // frame's title) is left with Escape: the account without one is skipped.
  HWND AwaitAdded(const std::map<HWND, std::wstring>& before, const wchar_t* title) {
    HWND found = nullptr;
    Within(std::chrono::seconds(90), [&] {
      int framed = 0;
      bool box = false;
      for (const auto& [h, t] : Added(before)) {
        if (t == title) found = h;
        framed += t == kFrameTitle;
        box |= IsBox(t);
      }
      if (!found && (box || framed >= 2)) {
        Focus();
        In().Key(box ? XK_Return : XK_Escape);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
      }
      return found != nullptr;
    });
    return found;
  }

  // A popup of the soft keys' menu `menu` that the screen keeps empty:
  // greyed, Enter on it chooses nothing, Back leaves the menu.
  void ExpectEmptyPopup(int menu, const wchar_t* popup) {
    for (const CommandRow& r : kCommands) {
      if (r.resource != menu || r.effect != kFilled || std::wstring(r.popup) != popup) continue;
      SCOPED_TRACE(Name(r));
      HMENU bar = LoadMenuW(Resources(), MAKEINTRESOURCEW(menu));
      std::vector<int> path;
      ASSERT_TRUE(PathTo(bar, L"", r, &path));
      DestroyMenu(bar);
      path.pop_back();
      const auto before = Windows();
      Walk(path, true);
      EXPECT_TRUE(Within(std::chrono::seconds(10), [&] { return MenuOpen(); }));
      Keep(Settled(pid_), OutputPath(Shotname(r)));
      In().Key(XK_Return);  // nothing to choose: nothing happens
      Settled(pid_);
      EXPECT_TRUE(Added(before).empty()) << Titles(Added(before));
      for (int i = 0; i < 3 && MenuOpen(); ++i) {
        In().Key(XK_Escape);
        Settled(pid_);
      }
      EXPECT_FALSE(MenuOpen());
      return;
    }
    ADD_FAILURE() << "no empty popup " << menu;
  }

  RunTrays trays_;
  std::string handed_;  // what the desktop's stand-in was handed
  unsigned long toRead_ = 0;
  bool signature_ = false;  // the account has a signature to insert
  std::map<std::string, std::string> opened_;
  int shots_ = 0;
};

}  // namespace qv::test
