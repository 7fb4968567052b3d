// The compose page's remaining menus chosen in the real program as a person
// chooses them: the attachment list's menu (a tap on the list), the address
// labels' menu (a hold on 宛先), the address field's replacing item (a hold
// on the field), the page's その他 and 添付ファイル削除, the pages' own keys
// (Ctrl+A, Ctrl+C), the preview's soft keys and the progress window's 中止
// over a receive from a server that never answers. Each row's effect is
// looked for as the command table names it, then the run steps back out.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/public/content/Email.h"
#include "engine/public/content/EmlCompose.h"
#include "engine/public/store/QvAccountInfoInterface.h"
#include "platform/pim/Pim.h"
#include "tests/app/display/CommandRun.h"
#include "tests/support/TestServer.h"

namespace {

using namespace qv::test;

class CommandRunCompose : public CommandRunBase {
 protected:
  // Places on the new message's page, as the screen has them.
  static constexpr std::pair<int, int> kToLabel{22, 98};
  static constexpr std::pair<int, int> kToField{270, 98};
  static constexpr std::pair<int, int> kCcLabel{14, 132};
  static constexpr std::pair<int, int> kBccLabel{16, 166};
  static constexpr std::pair<int, int> kAttachLabel{20, 233};
  static constexpr std::pair<int, int> kAttachments{150, 233};
  static constexpr std::pair<int, int> kBody{300, 274};
  static constexpr int kRuleY = 257;  // the rule between the header and the body
  // The address book's first contact and its OK.
  static constexpr std::pair<int, int> kContact{200, 128};
  static constexpr std::pair<int, int> kBookOk{120, 760};
  // The files in the file chooser, after the device's two folders.
  static constexpr std::pair<int, int> kFiles[] = {{328, 305}, {67, 505}};
  static constexpr std::pair<int, int> kFolder{67, 305};

  // A hold of the stylus at a place: pressed and held still.
  void HoldAt(std::pair<int, int> at) {
    In().Drag(Current(), std::vector<std::pair<int, int>>(80, at));
  }

  void TapAttachments() { In().Tap(Current(), kAttachments.first, kAttachments.second); }

  // The new message's draft, as the store has it after 下書き保存.
  Email SavedDraft(HWND sheet) {
    Walk({1, 1});  // メニュー, 下書き保存
    EXPECT_TRUE(Within(std::chrono::seconds(20), [&] { return !IsWindow(sheet); })) << "the page stayed";
    const std::vector<std::string> drafts = RawStored(kAccount, trays_.drafts);
    Email mail;
    EXPECT_EQ(drafts.size(), 1u);
    if (drafts.size() == 1) {
      EXPECT_TRUE(EmlCompose().Decode(&mail, &drafts[0]));
    }
    return mail;
  }

  // A menu that a tap or a hold brings up (`bring`), its row chosen by keys:
  // the popup's first level is the menu's first popup.
  void ChooseFromPopup(const CommandRow& r, const std::function<void()>& bring) {
    HMENU menu = LoadMenuW(Resources(), MAKEINTRESOURCEW(r.resource));
    ASSERT_NE(menu, nullptr) << Name(r);
    std::vector<int> path;
    ASSERT_TRUE(PathTo(menu, L"", r, &path)) << Name(r);
    DestroyMenu(menu);
    bring();
    const bool open = Within(std::chrono::seconds(10), [&] { return MenuOpen(); });
    Keep(Settled(pid_), OutputPath("command-compose-menu-" + std::to_string(r.resource) + "-" +
                                   std::to_string(r.item) + ".png"));
    ASSERT_TRUE(open) << "no menu came up for " << Name(r);
    for (size_t level = 1; level < path.size(); ++level) {
      WaitPainted();
      In().Key(XK_Home);
      for (int i = 0; i < path[level]; ++i) In().Key(XK_Down);
      In().Key(level + 1 < path.size() ? XK_Right : XK_Return);
    }
  }
};

// The attachment list's menu (153), brought up by a tap on the list once
// it holds a file (the 添付 label's tap put the first one in, after a
// chooser left with nothing chosen added nothing; an empty list is greyed): ファイル添付... opens the file chooser, where a second
// file is chosen; the page menu's 添付ファイル削除 (181) then takes the
// first, tapped in the list, off again; and its その他, greyed: it holds
// nothing to choose. The draft goes with the second file alone.
TEST_F(CommandRunCompose, TheAttachmentListsMenuAndThePagesRemoval) {
  if (IsSkipped()) return;
  StartOnAccount();
  std::filesystem::create_directories(root_ + "/My Documents");
  std::ofstream(root_ + "/My Documents/a-note.txt") << "attached note\r\n";
  std::ofstream(root_ + "/My Documents/b-list.txt") << "attached list\r\n";
  HWND message = OpenNewMessage();
  ASSERT_NE(message, nullptr);
  // The chooser's `file` chosen and its OK tapped: the chooser goes.
  const auto chooseFile = [&](int file) {
    In().Tap(Current(), kFiles[file].first, kFiles[file].second);
    Keep(Settled(pid_), OutputPath("command-compose-chooser-" + std::to_string(file) + ".png"));
    In().Tap(Current(), 425, 27);
  };
  const auto page = Windows();
  // The chooser left by its OK in a folder without files: nothing is
  // added, and the page keeps its 添付 row.
  {
    const Shot plain = Settled(pid_);
    In().Tap(Current(), kAttachLabel.first, kAttachLabel.second);
    ASSERT_TRUE(Within(std::chrono::seconds(20), [&] { return !Added(page).empty(); })) << "no file chooser";
    In().Tap(Current(), kFolder.first, kFolder.second);  // into テンプレート
    Keep(Settled(pid_), OutputPath("command-compose-chooser-templates.png"));
    In().Tap(Current(), 425, 27);
    ASSERT_TRUE(Within(std::chrono::seconds(20), [&] { return Added(page).empty(); })) << Titles(Added(page));
    const Shot after = Settled(pid_);
    Keep(after, OutputPath("command-compose-nothing-attached.png"));
    // The rule under the 添付 row, where the body starts: still there.
    EXPECT_EQ(Differing(plain, after, kRuleY - 2, kRuleY + 2), 0) << "the 添付 row went with nothing chosen";
  }
  {
    In().Tap(Current(), kAttachLabel.first, kAttachLabel.second);
    ASSERT_TRUE(Within(std::chrono::seconds(20), [&] { return !Added(page).empty(); })) << "no file chooser";
    chooseFile(0);
    ASSERT_TRUE(Within(std::chrono::seconds(20), [&] { return Added(page).empty(); })) << Titles(Added(page));
  }
  Keep(Settled(pid_), OutputPath("command-compose-attached-first.png"));
  const CommandRow add = RowOf(153, 40070);
  Expect(add, message, [&] { ChooseFromPopup(add, [&] { TapAttachments(); }); }, nullptr, [&] { chooseFile(1); });
  const Shot attached = Settled(pid_);
  Keep(attached, OutputPath("command-compose-attached-both.png"));

  // The first file tapped brings the list's menu up: Back leaves it, the file selected.
  TapAttachments();
  ASSERT_TRUE(Within(std::chrono::seconds(10), [&] { return MenuOpen(); })) << "no menu on the list";
  Focus();
  In().Key(XK_Escape);
  ASSERT_TRUE(Within(std::chrono::seconds(10), [&] { return !MenuOpen(); }));
  const CommandRow remove = RowOf(181, 40089);
  Expect(remove, message, [&] { ChooseByKeys(remove); });

  ExpectEmptyPopup(181, L"その他");
  const Email mail = SavedDraft(message);
  ASSERT_EQ(mail.attachments.size(), 1u);
  EXPECT_EQ(Utf8(mail.attachments.front().displayName), "b-list.txt");
}

// The 宛先 label's menu (154), brought up by a hold on the label (a tap
// on it opens the address book straight away): each item's chooser comes
// up over the page, and Back leaves it with nothing chosen. The Cc label's
// hold then takes an address from the receive history into the Cc field,
// and a tap on the Bcc label the book's contact into the Bcc field.
// Last, the To field's hold menu (180): アドレス帳から置き換え... over the
// field's address puts the contact chosen in the book in its place.
TEST_F(CommandRunCompose, TheAddressLabelsMenuAndTheFieldsReplacing) {
  if (IsSkipped()) return;
  StartOnAccount();
  {
    qv::pim::PimApplication book;
    ASSERT_TRUE(book.Logon());
    qv::pim::Contact c;
    c.lastName = L"山田";
    c.firstName = L"太郎";
    c.fileAs = L"山田, 太郎";
    c.email[0] = L"taro@example.jp";
    ASSERT_NE(book.Add(c), 0u);
  }
  ASSERT_TRUE(AddToHistories(kAccount, "friend@example.jp", "clerk@example.jp"));
  HWND message = OpenNewMessage();
  ASSERT_NE(message, nullptr);
  int rows = 0;
  ForRows("compose address label", kMenu, [&](const CommandRow& r) {
    ++rows;
    Expect(r, message, [&] { ChooseFromPopup(r, [&] { HoldAt(kToLabel); }); });
  });
  EXPECT_EQ(rows, 3);

  // The Cc label's 受信履歴..., the history's 選択 on its one address.
  {
    const auto page = Windows();
    ChooseFromPopup(Row(154, 40220), [&] { HoldAt(kCcLabel); });
    HWND history = AwaitAdded(page, L"受信履歴");
    ASSERT_NE(history, nullptr) << Titles(Added(page));
    Focus();
    In().Key(XK_F1);  // 選択
    ASSERT_TRUE(Within(std::chrono::seconds(20), [&] { return !IsWindow(history); })) << "the history stayed";
    Keep(Settled(pid_), OutputPath("command-compose-cc-from-history.png"));
  }

  // In the book: its one contact tapped, then OK.
  const auto chooseContact = [&] {
    In().Tap(Current(), kContact.first, kContact.second);
    Keep(Settled(pid_), OutputPath("command-compose-book-chosen.png"));
    In().Tap(Current(), kBookOk.first, kBookOk.second);
  };
  // A tap on the Bcc label opens the book at once; its contact goes to Bcc.
  {
    const auto page = Windows();
    In().Tap(Current(), kBccLabel.first, kBccLabel.second);
    ASSERT_TRUE(Within(std::chrono::seconds(20), [&] { return !Added(page).empty(); })) << "no address book";
    Keep(Settled(pid_), OutputPath("command-compose-bcc-book.png"));
    chooseContact();
    ASSERT_TRUE(Within(std::chrono::seconds(20), [&] { return Added(page).empty(); })) << Titles(Added(page));
  }

  In().Tap(Current(), kToField.first, kToField.second);
  In().Type("old@example.jp");
  Focus();
  In().Key(XK_Home);
  In().Key(XK_End, true);
  const CommandRow replace = RowOf(180, 40152);
  // Held with the right button, as the desktop gives a hold: the selection stays.
  const auto holdField = [&] { In().RightTapAt(Current(), kToField.first, kToField.second); };
  Expect(replace, message, [&] { ChooseFromPopup(replace, holdField); }, nullptr, chooseContact);
  Keep(Settled(pid_), OutputPath("command-compose-replaced.png"));
  const Email mail = SavedDraft(message);
  std::string to, cc, bcc;
  for (const std::wstring& address : mail.to) to += Utf8(address) + " ";
  for (const std::wstring& address : mail.cc) cc += Utf8(address) + " ";
  for (const std::wstring& address : mail.bcc) bcc += Utf8(address) + " ";
  EXPECT_EQ(to.find("old@"), std::string::npos) << to;
  EXPECT_NE(to.find("taro@example.jp"), std::string::npos) << to;
  EXPECT_EQ(cc, "friend@example.jp ");
  EXPECT_NE(bcc.find("taro@example.jp"), std::string::npos) << bcc;
}

// The message pages' keys (147) in the new message's body: Ctrl+A selects
// the whole text, Ctrl+C copies it; put in at the end by the page menu's
// 貼り付け, the body holds its words twice.
TEST_F(CommandRunCompose, TheTextPagesKeys) {
  if (IsSkipped()) return;
  StartOnAccount();
  HWND message = OpenNewMessage();
  ASSERT_NE(message, nullptr);
  In().Tap(Current(), kBody.first, kBody.second);
  const CommandRow all = Row(147, 2502), copy = Row(147, 57634);
  Expect(all, message, [&] {
    Focus();
    In().Chord(XK_Control_L, XK_a);
  });
  const auto pasted = [&] {
    Focus();
    In().Key(XK_End);
    const Shot ahead = Settled(pid_);
    ChooseInside(RowOf(157, 57637), {1, 0});  // メニュー, 編集・形式, 貼り付け
    return Differing(ahead, Settled(pid_), 0, ahead.height) > 0;
  };
  Expect(copy, message, [&] {
    Focus();
    In().Chord(XK_Control_L, XK_c);
  }, pasted);
  const Email mail = SavedDraft(message);
  EXPECT_EQ(Utf8(mail.body).substr(0, 20), "some wordssome words") << Utf8(mail.body);
}

// The decorated page's preview and its soft keys (148): 完了 and
// キャンセル each close it, back to the page.
TEST_F(CommandRunCompose, ThePreviewsSoftKeys) {
  if (IsSkipped()) return;
  StartOnAccount();
  HWND message = OpenNewMessage();
  ASSERT_NE(message, nullptr);
  ChooseInside(RowOf(157, 40184), {1, 0});  // to decorated mail
  AnswerYes();
  Keep(Settled(pid_), OutputPath("command-compose-decorated.png"));
  int rows = 0;
  ForRows("sub-pages", kMenu, [&](const CommandRow& r) {
    ++rows;
    const auto page = Windows();
    ChooseByKeys(RowOf(182, 40156));  // プレビュー
    std::map<HWND, std::wstring> added;
    ASSERT_TRUE(Within(std::chrono::seconds(20), [&] { return !(added = Added(page)).empty(); }))
        << "no preview\n" << Tail(ReadFile(log_));
    Keep(Settled(pid_), OutputPath("command-compose-preview-" + std::to_string(r.item) + ".png"));
    Expect(r, added.begin()->first, [&] { ChooseByKeys(r); });
    EXPECT_TRUE(Within(std::chrono::seconds(10), [&] { return Added(page).empty(); })) << Titles(Added(page));
  });
  EXPECT_EQ(rows, 2);
  EXPECT_TRUE(IsWindow(message));
}

// The progress window's 中止 (171) over a receive from a server that greets
// and then never answers: the window goes, the program lets the connection
// go, a box says the receive was stopped, and nothing was received.
TEST_F(CommandRunCompose, TheProgressWindowsAbortStopsAStalledReceive) {
  if (IsSkipped()) return;
  TestServer pop;
  pop.Send("+OK ready\r\n").ReadLine().Stall();
  pop.Start();
  ASSERT_EQ(WaitEnd(StartInstaller(root_), std::chrono::seconds(20)), 0);
  ASSERT_TRUE(MakeRunAccount(kAccount, nullptr, nullptr, "", &trays_));
  {
    using Settings = QvAccountInfoInterface::Attributes;
    std::unique_ptr<QvAccountInfoInterface> account(QvAccountInfoInterface::OpenAccountInfo(kAccount, L""));
    ASSERT_TRUE(account);
    Settings s;
    for (uint32_t bit : {Settings::kPopServerName, Settings::kPopServerPort, Settings::kPopUserName,
                         Settings::kPopPasswd, Settings::kPopPasswdSavingEnabled}) {
      s.Select(bit);
    }
    s.strPopServerName = L"localhost";
    s.uiPopServerPort = pop.Port();
    s.strPopUserName = L"me";
    s.strPopPasswd = L"secret";
    s.bPopPasswdSavingEnabled = true;
    ASSERT_TRUE(account->SetAccountInfoAttributes(s));
  }
  StartTrusting(root_ + "/no-cas.pem");
  ASSERT_TRUE(LauncherShown()) << ReadFile(log_);
  const auto launcher = Windows();
  In().Tap(Current(), 100, 46 + 48 * 5 + 24);  // メール受信
  std::map<HWND, std::wstring> added;
  ASSERT_TRUE(Within(std::chrono::seconds(20), [&] { return !(added = Added(launcher)).empty(); }))
      << Tail(ReadFile(log_));
  HWND progress = added.begin()->first;
  ASSERT_TRUE(Within(std::chrono::seconds(20), [&] { return !pop.Lines().empty(); })) << "the program never wrote";
  Keep(Settled(pid_), OutputPath("command-compose-progress.png"));
  const CommandRow abort = RowOf(171, 1082);
  Expect(abort, progress, [&] { ChooseByKeys(abort); });
  EXPECT_TRUE(pop.Finish(20000)) << "the connection stayed open: " << pop.Error();
  // The program says the receive was stopped.
  std::map<HWND, std::wstring> told;
  EXPECT_TRUE(Within(std::chrono::seconds(20), [&] {
    told = Added(launcher);
    return std::any_of(told.begin(), told.end(), [](const auto& w) { return IsBox(w.second); });
  })) << "no box after 中止: " << Titles(told);
  Keep(Settled(pid_), OutputPath("command-compose-aborted.png"));
  StepBackTo(launcher);
  EXPECT_EQ(CountStored(kAccount, trays_.box), 0u);
}

}  // namespace
