// The command table's rows chosen in the real program as a person chooses
// them: soft keys (F1, F2) and the menu's arrow keys and Enter, the
// launchers' rows by taps, the accelerators by their keys. After each, the
// effect its row names is looked for: a window or box comes up (and is sent
// back with the Back key), the screen's window goes, or the screen shows
// another state. One test a screen, so each stays short; the account sends
// through the tests' postfix and receives from their dovecot.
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
#include "tests/app/display/RunAccount.h"
#include "tests/app/support/ProgramRoot.h"
#include "tests/support/DovecotPeer.h"
#include "tests/support/PostfixPeer.h"

#include "tests/app/display/TapRun.h"  // last: Xlib's macros

namespace {

using namespace qv::test;
constexpr const wchar_t* kAccount = L"仕事";
constexpr const wchar_t* kOther = L"個人";
constexpr const wchar_t* kFrameTitle = L"T-VELA4メール ";

std::string Utf8(const std::wstring& w) { return qv::WideToUtf8(w); }

std::string Name(const CommandRow& r) { return RowName(r); }
HMODULE Resources() { return MenuResources(); }

class CommandRun : public TapRun {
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
    }
    StepBackTo(before);
  }

  // Steps out until only the windows of `before` are up, as a person does:
  // a box is answered with its default button (the program's questions
  // default to the answer that changes nothing), anything else gets Back
  // (Escape); what keeps Back for its fields gets Enter, then its right soft
  // key (キャンセル), then the OK of its title bar. A transfer's window goes
  // by itself.
  void StepBackTo(const std::map<HWND, std::wstring>& before) {
    static constexpr KeySym kSteps[] = {XK_Escape, XK_Escape, XK_Return, XK_F2, 0, XK_Escape};
    for (KeySym step : kSteps) {
      // What a transfer says at its end comes after its window went.
      const auto waiting = Added(before);
      const bool transfer =
          std::any_of(waiting.begin(), waiting.end(), [](const auto& w) { return w.second == kFrameTitle; });
      if (Within(std::chrono::seconds(transfer ? 5 : 1), [&] { return Added(before).empty(); })) {
        Settled(pid_);
        if (Added(before).empty()) return;
      }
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

  void Frame(bool transfers);
  void FolderScreen(bool held);
  void ReceiveList(bool replies);
  void ReadingPage(const std::set<unsigned>& items);
  void DecoratedPage(bool edits);

  RunTrays trays_;
  unsigned long toRead_ = 0;
  bool signature_ = false;  // the account has a signature to insert
  std::map<std::string, std::string> opened_;
  int shots_ = 0;
};

// The launcher's seven rows, tapped.
TEST_F(CommandRun, TheLaunchersRows) {
  if (IsSkipped()) return;
  StartOnAccount();
  HWND frame = FindWindowW(nullptr, kFrameTitle);
  const int rows = ForRows("launcher", kLauncher, [&](const CommandRow& r) {
    Expect(r, frame, [&] { In().Tap(Current(), 100, 46 + 48 * static_cast<int>(r.item) + 24); });
  });
  EXPECT_EQ(rows, 7);
  EXPECT_EQ(CountStored(kAccount, trays_.box), 3u) << "メール受信 received the waiting mail";
}

// The frame's soft keys and menu, by keys: the new message and the
// transfers in one test, the account switch and the other screens in another.
TEST_F(CommandRun, TheFramesSoftKeyAndTransfers) { Frame(true); }
TEST_F(CommandRun, TheFramesAccountsAndScreens) { Frame(false); }

void CommandRun::Frame(bool transfers) {
  if (IsSkipped()) return;
  StartOnAccount();
  HWND frame = FindWindowW(nullptr, kFrameTitle);
  const std::set<unsigned> transferItems = {2547, 40117, 40125, 40126};
  int rows = 0;
  ForRows("launcher", kMenu, [&](const CommandRow& r) {
    if (transferItems.count(r.item) != (transfers ? 1u : 0u)) return;
    ++rows;
    if (r.item == 33000 || r.item == 40080) {
      // The account item becomes the list of accounts: 40080's row takes
      // the other account, 33000's the first one again.
      const int place = r.item == 40080 ? 1 : 0;
      Focus();
      In().Key(XK_F2);
      WaitPainted();
      In().Key(XK_Home);
      for (int i = 0; i < 3; ++i) In().Key(XK_Down);  // 受信 送信 送受信 | アカウント切替
      In().Key(XK_Right);
      WaitPainted();
      In().Key(XK_Home);
      for (int i = 0; i < place; ++i) In().Key(XK_Down);
      In().Key(XK_Return);
      const wchar_t* const want = place == 1 ? kOther : kAccount;
      EXPECT_TRUE(Within(std::chrono::seconds(10), [&] {
        CString last;
        return GetLastSelectAccount(last) && last == want;
      })) << Name(r);
      Keep(Settled(pid_), OutputPath(Shotname(r)));
      return;
    }
    Expect(r, frame, [&] { ChooseByKeys(r); });
  });
  EXPECT_EQ(rows, transfers ? 4 : 5);
  for (const auto& [row, titles] : opened_) std::printf("%s -> %s\n", row.c_str(), titles.c_str());
}

// The settings launcher's four rows, tapped, and its two soft keys.
TEST_F(CommandRun, TheSettingsLaunchersRowsAndSoftKeys) {
  if (IsSkipped()) return;
  StartOnAccount();
  In().Tap(Current(), 100, 357);  // 設定
  ASSERT_TRUE(Up(L"設定")) << Tail(ReadFile(log_));
  HWND settings = FindWindowW(nullptr, L"設定");
  const int rows = ForRows("settings launcher", kLauncher, [&](const CommandRow& r) {
    Expect(r, settings, [&] { In().Tap(Current(), 150, 123 + 48 * static_cast<int>(r.item)); });
  });
  EXPECT_EQ(rows, 4);
  // 選択 opens the selected row (the first: まとめて受信); 戻る leaves.
  const int keys = ForRows("settings launcher", kMenu, [&](const CommandRow& r) {
    if (r.item == 40123) {
      Focus();
      In().Key(XK_Up);
      In().Key(XK_Up);
      In().Key(XK_Up);
    }
    Expect(r, settings, [&] { ChooseByKeys(r); });
  });
  EXPECT_EQ(keys, 2);
  for (const auto& [row, titles] : opened_) std::printf("%s -> %s\n", row.c_str(), titles.c_str());
}

// The folder screen's soft keys and menu (on the first folder below the
// receive box) and its keys; its tap-and-hold menu on the third.
void CommandRun::FolderScreen(bool held) {
  if (IsSkipped()) return;
  StartOnAccount();
  In().Tap(Current(), 100, 46 + 24);  // 受信ﾎﾞｯｸｽ
  ASSERT_TRUE(Up(L"受信ﾎﾞｯｸｽ")) << Tail(ReadFile(log_));
  HWND screen = FindWindowW(nullptr, L"受信ﾎﾞｯｸｽ");
  int rows = 0;
  for (CommandSource source : {kMenu, kAccelerators}) {
    ForRows("folder screen", source, [&](const CommandRow& r) {
      if ((r.resource == 195) != held) return;
      ++rows;
      Focus();
      In().Key(XK_Home);
      In().Key(XK_Down);  // ﾌｫﾙﾀﾞ1
      if (r.source == kAccelerators) {
        Expect(r, screen, [&] {
          Focus();
          if (r.item == 2528) In().Key(XK_Delete);
          else In().Chord(XK_Control_L, XK_Return);
        });
      } else if (held) {
        Expect(r, screen, [&] { ChooseByHold(r, 150, 123 + 48 * 3); });  // ﾌｫﾙﾀﾞ3
      } else {
        Expect(r, screen, [&] { ChooseByKeys(r); });
      }
    });
  }
  EXPECT_EQ(rows, held ? 7 : 7 + 2);
  for (const auto& [row, titles] : opened_) std::printf("%s -> %s\n", row.c_str(), titles.c_str());
}

TEST_F(CommandRun, TheFolderScreensSoftKeysMenuAndKeys) { FolderScreen(false); }

// The receive list's soft keys and menu on its first mail: the rows that
// open a window or ask (the replies in a test of their own; each reply is
// left by storing it as a draft).
void CommandRun::ReceiveList(bool replies) {
  if (IsSkipped()) return;
  StartOnAccount();
  HWND list = OpenReceiveList();
  ASSERT_NE(list, nullptr);
  int rows = 0;
  ForRows("mail list", kMenu, [&](const CommandRow& r) {
    if (r.resource != 163 || (r.effect != kOpens && r.effect != kBox)) return;
    if ((std::wstring(r.popup) == L"返信") != replies) return;
    ++rows;
    Focus();
    In().Key(XK_Home);
    Expect(r, list, [&] { ChooseByKeys(r); });
  });
  EXPECT_EQ(rows, replies ? 4 : 3);
  for (const auto& [row, titles] : opened_) std::printf("%s -> %s\n", row.c_str(), titles.c_str());
}

TEST_F(CommandRun, TheReceiveListsOpenForwardAndDelete) { ReceiveList(false); }
TEST_F(CommandRun, TheReceiveListsReplies) { ReceiveList(true); }

// Escape steps out of the screens that took it for nothing: the rules sheet
// from the frame's menu, the new-folder and rename dialogs even with a name
// typed (their own soft keys, OK and キャンセル, shown and working), and
// nothing is deleted or made by it.
TEST_F(CommandRun, EscapeLeavesTheFramesRulesSheetAndTheFolderNameDialogs) {
  if (IsSkipped()) return;
  StartOnAccount();
  auto before = Windows();
  ChooseByKeys(Row(165, 40128));  // 振り分け設定...
  ASSERT_TRUE(Within(std::chrono::seconds(20), [&] { return !Added(before).empty(); })) << Tail(ReadFile(log_));
  Keep(Settled(pid_), OutputPath("escape-frame-rules.png"));
  EscapeBackTo(before, "escape-frame-rules-left.png");

  In().Tap(Current(), 100, 46 + 24);  // 受信ﾎﾞｯｸｽ
  ASSERT_TRUE(Up(L"受信ﾎﾞｯｸｽ")) << Tail(ReadFile(log_));
  const std::vector<std::wstring> names = BoxFolderNames();
  ASSERT_GE(names.size(), 2u);
  struct Case {
    unsigned item;         // 新規フォルダ作成, フォルダ名変更
    KeySym leave;          // Escape, or a soft key
    const char* shot;
    size_t folders;  // below the receive box after it
    bool renamed;    // the first folder's name took the typed text
  };
  const Case cases[] = {
      {40111, XK_Escape, "escape-new-folder", names.size(), false},
      {40082, XK_Escape, "escape-rename-folder", names.size(), false},
      {40111, XK_F2, "softkey-new-folder-cancel", names.size(), false},
      {40082, XK_F2, "softkey-rename-folder-cancel", names.size(), false},
      {40082, XK_F1, "softkey-rename-folder-ok", names.size(), true},
      {40111, XK_F1, "softkey-new-folder-ok", names.size() + 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shot);
    Focus();
    In().Key(XK_Home);
    In().Key(XK_Down);  // ﾌｫﾙﾀﾞ1
    before = Windows();
    ChooseByKeys(Row(162, c.item));
    std::map<HWND, std::wstring> added;
    ASSERT_TRUE(Within(std::chrono::seconds(20), [&] { return !(added = Added(before)).empty(); }))
        << Tail(ReadFile(log_));
    const HWND dialog = added.begin()->first;
    In().Key(XK_End);
    In().Type("xyz");  // a name typed: Back would delete it, Escape leaves
    Keep(Settled(pid_), OutputPath(std::string(c.shot) + ".png"));
    Focus();
    In().Key(c.leave);
    EXPECT_TRUE(Within(std::chrono::seconds(10), [&] { return !IsWindow(dialog); })) << "the dialog stayed";
    Keep(Settled(pid_), OutputPath(std::string(c.shot) + "-left.png"));
    EXPECT_TRUE(Added(before).empty()) << "up: " << Titles(Added(before));
    const std::vector<std::wstring> now = BoxFolderNames();
    EXPECT_EQ(now.size(), c.folders);
    if (!now.empty()) {
      EXPECT_EQ(Utf8(now[0]), Utf8(c.renamed ? names[0] + L"xyz" : names[0]));
    }
    StepBackTo(before);
    if (HasFatalFailure()) return;
  }
  // The folder screen has the keys again after the dialog: Up steps its
  // selection from the new folder to the one above.
  const Shot made = Settled(pid_);
  Focus();
  In().Key(XK_Up);
  const Shot stepped = Settled(pid_, &made);
  Keep(stepped, OutputPath("softkey-new-folder-ok-up.png"));
  EXPECT_GT(Differing(made, stepped, 100, 400), 1000) << "Up after the new folder's dialog steps the list";
}

// Escape steps out of the mail list's rules sheet (made from the selected
// mail, its fields filled) and of a reply, whose text goes through the
// close question as every close of a composed page does.
TEST_F(CommandRun, EscapeLeavesTheMailListsRulesSheetAndAReply) {
  if (IsSkipped()) return;
  StartOnAccount();
  HWND list = OpenReceiveList();
  ASSERT_NE(list, nullptr);
  Focus();
  In().Key(XK_Home);
  auto before = Windows();
  ChooseFilled(163, 40095, Row(189, 40128));  // 操作 > 振り分け設定を作成
  ASSERT_TRUE(Within(std::chrono::seconds(20), [&] { return !Added(before).empty(); })) << Tail(ReadFile(log_));
  Keep(Settled(pid_), OutputPath("escape-list-rules.png"));
  EscapeBackTo(before, "escape-list-rules-left.png");

  const size_t drafts = CountStored(kAccount, trays_.drafts);
  Focus();
  In().Key(XK_Home);
  before = Windows();
  ChooseByKeys(Row(163, 40189));  // 返信
  ASSERT_TRUE(Within(std::chrono::seconds(20), [&] { return !Added(before).empty(); })) << Tail(ReadFile(log_));
  Settled(pid_);
  In().Tap(Current(), 200, 400);  // into the body
  In().Type("two words");
  Keep(Settled(pid_), OutputPath("escape-reply.png"));
  Focus();
  In().Key(XK_Escape);
  HWND question = nullptr;
  EXPECT_TRUE(Within(std::chrono::seconds(10), [&] {
    for (const auto& [h, title] : Added(before)) {
      if (title == L"確認") question = h;
    }
    return question != nullptr;
  })) << "no close question; up: " << Titles(Added(before));
  Keep(Settled(pid_), OutputPath("escape-reply-question.png"));
  const std::string seen = EscapeBackTo(before, "escape-reply-left.png");
  EXPECT_EQ(CountStored(kAccount, trays_.drafts), drafts + 1) << "the question's default keeps the reply; seen "
                                                              << seen;
  const std::vector<std::string> kept = RawStored(kAccount, trays_.drafts);
  EXPECT_TRUE(std::any_of(kept.begin(), kept.end(), [](const std::string& raw) {
    return raw.find("two words") != std::string::npos;
  })) << "Escape deleted from the typed text";
  EXPECT_TRUE(IsWindow(list));
}

// Escape steps out of the batch receive's result sheet.
TEST_F(CommandRun, EscapeLeavesTheBatchReceiveResults) {
  if (IsSkipped()) return;
  StartOnAccount();
  In().Tap(Current(), 100, 357);  // 設定
  ASSERT_TRUE(Up(L"設定")) << Tail(ReadFile(log_));
  const auto before = Windows();
  In().Tap(Current(), 150, 123);  // まとめて受信
  ASSERT_NE(AwaitAdded(before, L"まとめて受信結果"), nullptr) << "up: " << Titles(Added(before)) << "\n"
                                                            << Tail(ReadFile(log_));
  Keep(Settled(pid_), OutputPath("escape-batch-results.png"));
  EscapeBackTo(before, "escape-batch-results-left.png");
  EXPECT_TRUE(FindWindowW(nullptr, L"設定")) << "one Escape left one screen";
}

// A hold on a folder, by the stylus kept still or by the right button,
// shows the folder menu (195) instead of opening the folder; the menu takes
// the keys, and the release after the hold opens nothing.
TEST_F(CommandRun, AHoldOnAFolderShowsItsMenuAndOpensNothing) {
  if (IsSkipped()) return;
  StartOnAccount();
  In().Tap(Current(), 100, 46 + 24);  // 受信ﾎﾞｯｸｽ
  ASSERT_TRUE(Up(L"受信ﾎﾞｯｸｽ")) << Tail(ReadFile(log_));
  const int x = 150, y = 123 + 48 * 3;  // ﾌｫﾙﾀﾞ3
  const std::pair<const char*, std::function<void()>> ways[] = {
      {"hold-folder-stylus", [&] { In().Drag(Current(), std::vector<std::pair<int, int>>(80, {x, y})); }},
      {"hold-folder-right-button", [&] { In().RightTapAt(Current(), x, y); }},
  };
  for (const auto& [name, hold] : ways) {
    SCOPED_TRACE(name);
    const auto before = Windows();
    const Shot plain = Settled(pid_);
    hold();
    EXPECT_TRUE(Within(std::chrono::seconds(10), [&] { return FolderMenuShown(plain); })) << "no menu";
    Keep(Settled(pid_), OutputPath(std::string(name) + ".png"));
    EXPECT_TRUE(Added(before).empty()) << "the hold opened: " << Titles(Added(before));
    // The menu has the keys: Down moves its selection, Escape closes it.
    const Shot shown = Settled(pid_);
    In().Key(XK_Down);
    const Shot moved = Settled(pid_);
    EXPECT_GT(Differing(shown, moved, 0, shown.height), 0) << "Down did not move in the menu";
    In().Key(XK_Escape);
    EXPECT_TRUE(Within(std::chrono::seconds(10), [&] { return !FolderMenuShown(plain); })) << "the menu stayed";
    Keep(Settled(pid_), OutputPath(std::string(name) + "-closed.png"));
    EXPECT_TRUE(Added(before).empty()) << "after the hold: " << Titles(Added(before));
    EXPECT_TRUE(FindWindowW(nullptr, L"受信ﾎﾞｯｸｽ")) << "Escape left the folder screen with the menu";
    StepBackTo(before);
  }
}

TEST_F(CommandRun, TheFolderScreensTapAndHoldMenu) { FolderScreen(true); }

// The reading page's menu on a received mail of several addressees and an
// attachment, opened from the receive list: the replies and forward (each
// left by storing it as a draft), the moves and questions, the views; 閉じる
// last.
void CommandRun::ReadingPage(const std::set<unsigned>& items) {
  if (IsSkipped()) return;
  StartOnAccount();
  ASSERT_TRUE(StoreMailToRead());
  ASSERT_NE(OpenReceiveList(), nullptr);
  HWND message = OpenNewestMail();
  ASSERT_NE(message, nullptr);
  Keep(Settled(pid_), OutputPath("command-reading-page.png"));
  int rows = 0;
  ForRows("reading page", kMenu, [&](const CommandRow& r) {
    if (r.resource != 173 || !items.count(r.item)) return;
    ++rows;
    std::function<bool()> changed;
    if (r.item == 40115) {
      // The protection shows in the list and the menu's next text.
      const bool was = ToReadProtected();
      changed = [&, was] { return Within(std::chrono::seconds(5), [&] { return ToReadProtected() != was; }); };
    }
    const std::function<void()> leave = r.item == 40128 ? RulesCancel() : nullptr;
    Expect(r, message, [&] { ChooseInside(r, {1}); }, changed, leave);
  });
  EXPECT_EQ(rows, static_cast<int>(items.size()));
  for (const auto& [row, titles] : opened_) std::printf("%s -> %s\n", row.c_str(), titles.c_str());
}

TEST_F(CommandRun, TheReadingPagesRepliesAndForward) { ReadingPage({2562, 40121, 2539}); }
TEST_F(CommandRun, TheReadingPagesMailCommands) {
  ReadingPage({2528, 40115, 40109, 2563, 40134, 40153, 40128, 40154, 2});
}

// A new message's menu (181) by keys, on a message opened with the
// frame's 新規作成, the caret in its body before each row.
TEST_F(CommandRun, TheComposePagesMenu) {
  if (IsSkipped()) return;
  signature_ = true;
  StartOnAccount();
  HWND message = OpenNewMessage();
  ASSERT_NE(message, nullptr);
  Keep(Settled(pid_), OutputPath("command-compose-page.png"));
  const std::set<unsigned> items = {40070, 40083, 40220, 40215, 40071, 40143, 40124, 40125};
  int rows = 0;
  ForRows("compose page", kMenu, [&](const CommandRow& r) {
    if (r.resource != 181 || !items.count(r.item)) return;
    ++rows;
    In().Tap(Current(), 300, 274);  // the caret after the words, in the body
    Expect(r, message, [&] { ChooseByKeys(r); });
  });
  EXPECT_EQ(rows, static_cast<int>(items.size()));
  for (const auto& [row, titles] : opened_) std::printf("%s -> %s\n", row.c_str(), titles.c_str());
}

// The page menus in the new message's 編集・形式, by keys: the clipboard's
// items over a selection of the body's last word (コピー first, so that
// what 貼り付け puts in can only be its copy), then the switches to
// decorated mail and to a handwriting page, each turned back.
TEST_F(CommandRun, TheComposePageMenus) {
  if (IsSkipped()) return;
  StartOnAccount();
  HWND message = OpenNewMessage();
  ASSERT_NE(message, nullptr);
  // The page menu is the right key's 編集・形式.
  const auto choose = [&](const CommandRow& r) { ChooseInside(r, {1, 0}); };
  // "words" selected, from the body's end.
  const auto selectWord = [&] {
    In().Tap(Current(), 300, 274);
    Focus();
    In().Key(XK_End);
    for (int i = 0; i < 5; ++i) In().Key(XK_Left, true);
  };
  // The copy is looked for by putting it in at the body's end.
  const auto pasted = [&] {
    Focus();
    In().Key(XK_End);
    const Shot ahead = Settled(pid_);
    choose(RowOf(157, 57637));
    return Differing(ahead, Settled(pid_), 0, ahead.height) > 0;
  };
  const struct {
    int resource;
    unsigned item;
    bool select;
    bool asks;
  } steps[] = {
      {157, 57634, true, false},  {157, 57635, true, false}, {157, 57637, false, false},
      {157, 40092, true, false},  {157, 40184, false, true}, {158, 40183, false, true},
      {157, 40185, false, true},  {285, 40183, false, true},
  };
  for (const auto& step : steps) {
    const CommandRow r = RowOf(step.resource, step.item);
    if (step.select) selectWord();
    if (step.resource == 285) In().Tap(Current(), 130, 720);  // from the handwriting page to the 本文 tab
    Expect(
        r, message,
        [&] {
          choose(r);
          if (step.asks) AnswerYes();  // a switch of the mail's form asks first
        },
        r.item == 57634 ? std::function<bool()>(pasted) : nullptr);
    if (HasFatalFailure()) return;
  }
  for (const auto& [name, titles] : opened_) std::printf("%s -> %s\n", name.c_str(), titles.c_str());
}


// The receive list's 操作 (the received mail's kind menu, 189) on its
// first mail, by keys: 既読にする before 未読にする, as the mail is unread.
TEST_F(CommandRun, TheReceiveListsOperations) {
  if (IsSkipped()) return;
  StartOnAccount();
  HWND list = OpenReceiveList();
  ASSERT_NE(list, nullptr);
  for (unsigned item : {40109u, 40115u, 40141u, 40140u, 40103u, 40128u, 40213u, 40112u, 40210u}) {
    const CommandRow r = RowOf(189, item);
    Focus();
    In().Key(XK_Home);
    std::function<void()> leave = item == 40128 ? RulesCancel() : nullptr;
    if (item == 40210) {
      // The question's default is 全削除: its キャンセル keeps the mail.
      leave = [&] { In().Tap(Current(), 380, 452); };
    }
    Expect(r, list, [&] { ChooseInside(r, {1, 2}); }, nullptr, leave);  // メニュー, 操作
    if (HasFatalFailure()) return;
  }
  for (const auto& [row, titles] : opened_) std::printf("%s -> %s\n", row.c_str(), titles.c_str());
}

// The decorated page's menu (158 in the right key's 編集・形式) on a new
// message made decorated from its menu, by keys: the text decorations over
// the body's last word, or the boxes and choosers that come up.
void CommandRun::DecoratedPage(bool edits) {
  if (IsSkipped()) return;
  StartOnAccount();
  HWND message = OpenNewMessage();
  ASSERT_NE(message, nullptr);
  ChooseInside(RowOf(157, 40184), {1, 0});  // デコメールにする
  AnswerYes();
  Keep(Settled(pid_), OutputPath("command-decorated-page.png"));
  int rows = 0;
  // The page takes 太字, 斜体, 下線 and 取り消し線 out of its menu: they are
  // the palette's.
  const std::set<unsigned> palettes = {40164, 40165, 40166, 40167};
  ForRows("decorated compose page", kMenu, [&](const CommandRow& r) {
    const std::wstring popup = r.popup;
    if (r.resource != 158 || (popup != L"文字装飾" && popup != L"テンプレート") || palettes.count(r.item)) return;
    if ((r.effect == kEdits) != edits) return;
    ++rows;
    // "words" selected, from the body's end.
    In().Tap(Current(), 300, 274);
    Focus();
    In().Key(XK_End);
    for (int i = 0; i < 5; ++i) In().Key(XK_Left, true);
    if (r.item == 40168) {
      // The sizes come up as a menu at the caret; Back puts it away.
      ChooseInside(r, {1, 0}, palettes);
      EXPECT_TRUE(Within(std::chrono::seconds(10), [&] { return MenuOpen(); })) << Name(r);
      Keep(Settled(pid_), OutputPath(Shotname(r)));
      In().Key(XK_Escape);
      EXPECT_TRUE(Within(std::chrono::seconds(10), [&] { return !MenuOpen(); })) << Name(r);
      return;
    }
    Expect(r, message, [&] {
      ChooseInside(r, {1, 0}, palettes);
      if (r.item == 40176) AnswerYes();  // clearing every format asks first
    });
  });
  EXPECT_EQ(rows, edits ? 7 : 5);
  for (const auto& [row, titles] : opened_) std::printf("%s -> %s\n", row.c_str(), titles.c_str());
}

TEST_F(CommandRun, TheDecoratedPagesTextDecorations) { DecoratedPage(true); }
TEST_F(CommandRun, TheDecoratedPagesChoosers) { DecoratedPage(false); }

// The receive list's keys (Delete asks, Ctrl+Enter opens a reply) and its
// marking mode's menu, entered by 複数選択 > 削除: マーク/解除, すべて選択
// and キャンセル.
TEST_F(CommandRun, TheReceiveListsKeysAndMarking) {
  if (IsSkipped()) return;
  StartOnAccount();
  HWND list = OpenReceiveList();
  ASSERT_NE(list, nullptr);
  int keys = 0;
  ForRows("mail list", kAccelerators, [&](const CommandRow& r) {
    ++keys;
    Focus();
    In().Key(XK_Home);
    Expect(r, list, [&] {
      Focus();
      if (r.item == 2528) In().Key(XK_Delete);
      else In().Chord(XK_Control_L, XK_Return);
    });
  });
  EXPECT_EQ(keys, 2);
  Focus();
  In().Key(XK_Home);
  ChooseByKeys(RowOf(163, 40209));  // 複数選択 > 削除
  Settled(pid_);
  for (unsigned item : {40123u, 2502u, 2u}) {
    const CommandRow r = RowOf(192, item);
    Expect(r, list, [&] { ChooseByKeys(r); });
    if (HasFatalFailure()) return;
  }
  for (const auto& [row, titles] : opened_) std::printf("%s -> %s\n", row.c_str(), titles.c_str());
}

}  // namespace

namespace {

// The marking mode's 完了 deletes what was marked once the question is
// answered yes: one row marked from the menu, 完了, Left to はい, Enter.
TEST_F(CommandRun, TheMarkingModesDoneDeletesTheMarkedMail) {
  if (IsSkipped()) return;
  StartOnAccount();
  HWND list = OpenReceiveList();
  ASSERT_NE(list, nullptr);
  const size_t before = CountStored(kAccount, trays_.box);
  ASSERT_GT(before, 0u);
  Focus();
  In().Key(XK_Home);
  ChooseByKeys(RowOf(163, 40209));  // 複数選択 > 削除
  Settled(pid_);
  ChooseByKeys(RowOf(192, 40123));  // マーク/解除 on the first row
  Keep(Settled(pid_), OutputPath("marking-done-1-marked.png"));
  auto windows = Windows();
  Focus();
  In().Key(XK_F1);  // 完了
  ASSERT_TRUE(Within(std::chrono::seconds(20), [&] { return !Added(windows).empty(); })) << Tail(ReadFile(log_));
  Keep(Settled(pid_), OutputPath("marking-done-2-question.png"));
  Focus();
  In().Key(XK_Left);
  In().Key(XK_Return);
  EXPECT_TRUE(Within(std::chrono::seconds(20), [&] { return CountStored(kAccount, trays_.box) == before - 1; }))
      << CountStored(kAccount, trays_.box) << " of " << before << "\n" << Tail(ReadFile(log_));
  Keep(Settled(pid_), OutputPath("marking-done-3-deleted.png"));
}

}  // namespace
