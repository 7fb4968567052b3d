// The command table's rows chosen in the real program as a person chooses
// them: soft keys (F1, F2) and the menu's arrow keys and Enter, the
// launchers' rows by taps, the accelerators by their keys. After each, the
// effect its row names is looked for: a window or box comes up (and is sent
// back with the Back key), the screen's window goes, or the screen shows
// another state. One test a screen, so each stays short; the account sends
// through the tests' postfix and receives from their dovecot.
#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "tests/app/display/CommandRun.h"

namespace {

using namespace qv::test;

class CommandRun : public CommandRunBase {
 protected:
  void Frame(bool transfers);
  void FolderScreen(bool held);
  void ReceiveList(bool replies);
  void ReadingPage(const std::set<unsigned>& items);
  void DecoratedPage(bool edits);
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
    ExpectOnMail(r, message, [&] { ChooseInside(r, {1}); });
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
    if (r.effect == kSends) return;  // last: it closes the page
    In().Tap(Current(), 300, 274);  // the caret after the words, in the body
    Expect(r, message, [&] { ChooseByKeys(r); });
  });
  // 送信, with an address: postfix gets the words.
  In().Tap(Current(), 250, 98);  // 宛先
  In().Type("friend@example.jp");
  Expect(RowOf(181, 40125), message, [&] { ChooseByKeys(RowOf(181, 40125)); });
  const std::vector<std::string> got = PostfixPeer::Shared().Delivered();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_NE(got[0].find("To: friend@example.jp"), std::string::npos) << got[0].substr(0, 600);
  EXPECT_NE(got[0].find("some words"), std::string::npos) << got[0].substr(0, 600);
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
  // The page takes 太字, 斜体, 下線 and 取り消し線 out of its menu (no
  // palette button or key gives them either).
  const std::set<unsigned> removed = {40164, 40165, 40166, 40167};
  ForRows("decorated compose page", kMenu, [&](const CommandRow& r) {
    const std::wstring popup = r.popup;
    if (r.resource != 158 || (popup != L"文字装飾" && popup != L"テンプレート") || removed.count(r.item)) return;
    if ((r.effect == kEdits) != edits) return;
    ++rows;
    // "words" selected, from the body's end.
    In().Tap(Current(), 300, 274);
    Focus();
    In().Key(XK_End);
    for (int i = 0; i < 5; ++i) In().Key(XK_Left, true);
    if (r.item == 40168) {
      // The sizes come up as a menu at the caret; Back puts it away.
      ChooseInside(r, {1, 0}, removed);
      EXPECT_TRUE(Within(std::chrono::seconds(10), [&] { return MenuOpen(); })) << Name(r);
      Keep(Settled(pid_), OutputPath(Shotname(r)));
      In().Key(XK_Escape);
      EXPECT_TRUE(Within(std::chrono::seconds(10), [&] { return !MenuOpen(); })) << Name(r);
      return;
    }
    Expect(r, message, [&] {
      ChooseInside(r, {1, 0}, removed);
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
