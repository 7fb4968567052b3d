// The message window's menus chosen in the real program as a person chooses
// them, by the soft keys and the menu's arrow keys: the reading page's menus
// on plain and decorated mail, received and sent (173, 259, 260, 174 inside
// the soft-key bars 175 and 258). Each row's effect is looked for as the
// command table names it; the plug-in rows by what the calendar's and the
// tasks' stand-in write down, the browser's by what the desktop's stand-in
// was handed, 再送信 by what postfix delivered.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <utility>
#include <set>
#include <string>
#include <vector>

#include "app/mailops/MessageOperations.h"
#include "app/mailops/QvMessageRecord.h"
#include "engine/public/content/Email.h"
#include "engine/public/content/EmlCompose.h"
#include "platform/imaging/Imaging.h"
#include "tests/app/display/CommandRun.h"

namespace {

using namespace qv::test;

class CommandRunMessage : public CommandRunBase {
 protected:
  // The calendar's and the tasks' plug-ins (the tests' message-window
  // plug-in under both names) and a desktop whose "xdg-open" writes down
  // what it is handed; both before the program starts.
  void StartWithStandIns() {
    std::filesystem::create_directories(root_ + "/Windows");
    const std::string plugin = std::string(std::getenv("QV_BINARY_DIR")) + "/tests/libQvViewPlugin.so";
    for (const char* name : {"PocketOutlook.dll", "TodoPlugin.dll"}) {
      std::filesystem::copy_file(plugin, root_ + "/Windows/" + name);
    }
    pluginLog_ = root_ + "/plugin.log";
    ::setenv("QV_VIEW_PLUGIN_LOG", pluginLog_.c_str(), 1);
    ::setenv("PATH", DesktopStandIn().c_str(), 1);
    StartOnAccount();
  }

  // A mail of `kind` (0: one that went out) in the receive box, newer than
  // every other, so that it ends the list; its id.
  unsigned long StoreNewest(const std::string& raw, uint32_t kind) {
    std::unique_ptr<QvAccountInfoInterface> account(QvAccountInfoInterface::OpenAccountInfo(kAccount, L""));
    std::unique_ptr<QvStorageInterface> storage(account ? account->OpenStorage() : nullptr);
    std::unique_ptr<QvFolderInterface> box(storage ? storage->OpenFolder(trays_.box) : nullptr);
    if (!box) return 0;
    QvMessageInterface::Attributes a;
    a.mask = QvMessageInterface::kKind | QvMessageInterface::kDate | QvMessageInterface::kIsHtml;
    a.kind = kind;
    a.isHtml = raw.find("text/html") != std::string::npos;
    a.date = SYSTEMTIME{2026, 12, 5, 11, 9, 0, 0, 0};
    unsigned long id = 0;
    return box->CreateMessage(&id, a, raw) ? id : 0;
  }
  // A mail of several addressees, an attachment and a subject of its own;
  // decorated with `html`.
  static std::string Mail(const std::string& subject, bool html) {
    std::string to;
    for (int i = 0; i < 12; ++i) to += (i ? ", " : "") + std::string("member") + std::to_string(i) + "@example.jp";
    const std::string text = html ? "Content-Type: text/html; charset=us-ascii\r\n\r\n<div><b>the body</b> to read</div>\r\n"
                                  : "Content-Type: text/plain; charset=us-ascii\r\n\r\nthe body to read\r\n";
    return "From: c@example.jp\r\nTo: " + to + "\r\nSubject: " + subject +
           "\r\nMIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"b\"\r\n\r\n--b\r\n" + text +
           "--b\r\nContent-Type: text/plain; name=\"note.txt\"\r\n"
           "Content-Disposition: attachment; filename=\"note.txt\"\r\n\r\nattached\r\n--b--\r\n";
  }
  // The mail stored newest, opened from the receive list; its window.
  HWND OpenStored(const std::string& raw, uint32_t kind) {
    toRead_ = StoreNewest(raw, kind);
    EXPECT_NE(toRead_, 0u);
    if (OpenReceiveList() == nullptr) return nullptr;
    listWindows_ = Windows();
    return OpenNewestMail();
  }
  // A new message from the launcher made a handwritten one (手書きを追加);
  // its window.
  HWND OpenHandwriting() {
    HWND sheet = OpenNewMessage();
    if (sheet == nullptr) return sheet;
    ChooseInside(RowOf(157, 40185), {1, 0});
    AnswerYes();
    Settled(pid_);
    return sheet;
  }
  // The selection's own soft keys, after 範囲選択: 範囲選択終了 ends it.
  void EndSelection() {
    Focus();
    In().Key(XK_F1);
    Settled(pid_);
  }
  // Opens the mail to read again after a row closed its window.
  HWND Reopen() {
    Focus();
    return OpenNewestMail();
  }

  // The soft key's メニュー is the page's own menu: it comes up on F2.
  void ExpectPageMenu(const CommandRow& r) {
    SCOPED_TRACE(Name(r));
    Focus();
    In().Key(XK_F2);
    EXPECT_TRUE(Within(std::chrono::seconds(10), [&] { return MenuOpen(); })) << "no menu on the right soft key";
    Keep(Settled(pid_), OutputPath(Shotname(r)));
    In().Key(XK_Escape);
    EXPECT_TRUE(Within(std::chrono::seconds(10), [&] { return !MenuOpen(); })) << "the menu stayed";
  }
  // A plug-in row: the plug-in is given the page's window and the mail's
  // subject, and nothing else comes up.
  void ExpectPlugin(const CommandRow& r, const std::string& subject) {
    SCOPED_TRACE(Name(r));
    const auto before = Windows();
    const size_t had = ReadFile(pluginLog_).size();
    ChooseInside(r, {1});
    EXPECT_TRUE(Within(std::chrono::seconds(10), [&] {
      const std::string log = ReadFile(pluginLog_);
      return log.size() > had && log.find(subject, had) != std::string::npos;
    })) << "the plug-in was not run: " << ReadFile(pluginLog_) << "\n" << Tail(ReadFile(log_));
    Keep(Settled(pid_), OutputPath(Shotname(r)));
    EXPECT_FALSE(MenuOpen()) << "the menu stayed open";
    StepBackTo(before);
  }
  // ブラウザで開く: the desktop is handed a page that holds the mail's text.
  void ExpectBrowser(const CommandRow& r) {
    SCOPED_TRACE(Name(r));
    const auto before = Windows();
    const size_t had = ReadFile(handed_).size();
    ChooseInside(r, {1});
    std::string page;
    EXPECT_TRUE(Within(std::chrono::seconds(10), [&] {
      const std::string handed = ReadFile(handed_);
      if (handed.size() <= had) return false;
      std::string path = handed.substr(had);
      path = path.substr(0, path.find('\n'));
      if (path.rfind("file://", 0) == 0) path = path.substr(7);
      page = ReadFile(path);
      return page.find("the body") != std::string::npos;
    })) << "handed: " << ReadFile(handed_) << "\n" << Tail(ReadFile(log_));
    Keep(Settled(pid_), OutputPath(Shotname(r)));
    EXPECT_FALSE(MenuOpen()) << "the menu stayed open";
    StepBackTo(before);
  }
  // 再送信: the shown mail goes out again through postfix (the account sends
  // at once), and the reading page closes.
  void ExpectSentAgain(const CommandRow& r, HWND page, const std::string& subject) {
    SCOPED_TRACE(Name(r));
    PostfixPeer::Shared().ClearMail();
    const auto before = Windows();
    ChooseInside(r, {1});
    // The transfer's end is told over the page; the page goes once it is read.
    bool told = false;
    EXPECT_TRUE(Within(std::chrono::seconds(30), [&] {
      for (const auto& [h, title] : Added(before)) {
        if (!IsBox(title)) continue;
        told = true;
        Keep(Settled(pid_), OutputPath(Shotname(r)));
        Focus();
        In().Key(XK_Return);
      }
      return !IsWindow(page);
    })) << "the page stayed\n" << Tail(ReadFile(log_));
    EXPECT_TRUE(told) << "the send's end was not told";
    bool delivered = false;
    EXPECT_TRUE(Within(std::chrono::seconds(30), [&] {
      for (const std::string& mail : PostfixPeer::Shared().Delivered()) {
        delivered |= mail.find("Subject: " + subject) != std::string::npos;
      }
      return delivered;
    })) << "postfix got no copy\n" << PostfixPeer::Shared().Log() << Tail(ReadFile(log_));
    Keep(Settled(pid_), OutputPath(Shotname(r)));
    // What the transfer says at its end is answered.
    StepBackTo(listWindows_);
  }

  // The rows of page menu `menu` in `items`, in the table's order, each by
  // the keys from the right soft key; `subject` is the mail's.
  int PageRows(int menu, const std::set<unsigned>& items, HWND page, const std::string& subject) {
    // 再送信 closes the page: it comes last.
    std::vector<CommandRow> rows;
    for (const CommandRow& r : kCommands) {
      if (std::string(r.screen) == "reading page" && r.resource == menu && items.count(r.item)) rows.push_back(r);
    }
    std::stable_partition(rows.begin(), rows.end(), [](const CommandRow& r) { return r.item != 40214; });
    for (const CommandRow& r : rows) {
      if (HasFatalFailure()) break;
      if (r.item == 40196 || r.item == 40197) {
        ExpectPlugin(r, subject);
      } else if (r.item == 40182) {
        ExpectBrowser(r);
      } else if (r.item == 40214) {
        ExpectSentAgain(r, page, subject);
      } else {
        ExpectOnMail(r, page, [&] { ChooseInside(r, {1}); });
      }
    }
    return static_cast<int>(rows.size());
  }

  void PictureView(int menu);

  // Places on the pages, as the screen has them.
  static constexpr std::pair<int, int> kPenButton{240, 660};
  static constexpr std::pair<int, int> kToField{270, 75};
  static constexpr std::pair<int, int> kTemplateRow{67, 305};
  static constexpr std::pair<int, int> kAttachmentRow{150, 233};

  std::string pluginLog_;
  std::map<HWND, std::wstring> listWindows_;  // what is up with the receive list on top
};

// A mail that went out, plain: the soft keys 258 (閉じる and the page's
// menu) and the page's menu 259: the question, the header, the two plug-ins;
// 再送信 sends the mail again and closes the page; 閉じる, from the menu and
// from the soft key, closes it.
TEST_F(CommandRunMessage, TheSentMailsReadingPage) {
  if (IsSkipped()) return;
  StartWithStandIns();
  HWND page = OpenStored(Mail("went out", false), 0);
  ASSERT_NE(page, nullptr);
  Keep(Settled(pid_), OutputPath("command-sent-reading-page.png"));
  ExpectPageMenu(RowOf(258, 40095));
  EXPECT_EQ(PageRows(259, {2528, 40153, 40196, 40197, 40214}, page, "went out"), 5);
  for (const CommandRow& r : {RowOf(259, 2), RowOf(258, 2)}) {
    page = Reopen();
    ASSERT_NE(page, nullptr);
    Expect(r, page, [&] {
      if (r.resource == 258) {
        Focus();
        In().Key(XK_F1);
      } else {
        ChooseInside(r, {1});
      }
    });
  }
  for (const auto& [row, titles] : opened_) std::printf("%s -> %s\n", row.c_str(), titles.c_str());
}

// 再送信 of the plain reading page's menu (173) on a received mail: it goes
// out again as it stands, and the page closes.
TEST_F(CommandRunMessage, TheReceivedMailsReadingPageSendsAgain) {
  if (IsSkipped()) return;
  StartWithStandIns();
  HWND page = OpenStored(Mail("came in", false), QvMessageInterface::kReceived);
  ASSERT_NE(page, nullptr);
  ExpectPageMenu(RowOf(175, 40095));
  EXPECT_EQ(PageRows(173, {40196, 40197, 40214}, page, "came in"), 3);
}

// A decorated mail that went out: the page's menu 174 in the soft keys 258:
// the question, the header, the browser, the template's name; 再送信 sends
// it again; 閉じる closes.
TEST_F(CommandRunMessage, TheSentDecoratedMailsReadingPage) {
  if (IsSkipped()) return;
  StartWithStandIns();
  HWND page = OpenStored(Mail("went out decorated", true), 0);
  ASSERT_NE(page, nullptr);
  Keep(Settled(pid_), OutputPath("command-sent-decorated-reading-page.png"));
  EXPECT_EQ(PageRows(174, {2528, 40153, 40182, 40198, 40214}, page, "went out decorated"), 5);
  page = Reopen();
  ASSERT_NE(page, nullptr);
  const CommandRow close = RowOf(174, 2);
  Expect(close, page, [&] { ChooseInside(close, {1}); });
  for (const auto& [row, titles] : opened_) std::printf("%s -> %s\n", row.c_str(), titles.c_str());
}

// A received decorated mail: the soft key 返信 of 175 and the replies and
// forward of the page's menu 260 (each left by storing it as a draft).
TEST_F(CommandRunMessage, TheDecoratedReadingPagesRepliesAndForward) {
  if (IsSkipped()) return;
  StartWithStandIns();
  HWND page = OpenStored(Mail("decorated", true), QvMessageInterface::kReceived);
  ASSERT_NE(page, nullptr);
  Keep(Settled(pid_), OutputPath("command-decorated-reading-page.png"));
  ExpectPageMenu(RowOf(175, 40095));
  const CommandRow reply = RowOf(175, 2562);
  Expect(reply, page, [&] {
    Focus();
    In().Key(XK_F1);
  });
  EXPECT_EQ(PageRows(260, {2562, 40121, 2539}, page, "decorated"), 3);
  for (const auto& [row, titles] : opened_) std::printf("%s -> %s\n", row.c_str(), titles.c_str());
}

// The received decorated mail's menu 260: the questions, the protection,
// the move, the edit, the whole header, the rule, the template's name.
TEST_F(CommandRunMessage, TheDecoratedReadingPagesMailCommands) {
  if (IsSkipped()) return;
  StartWithStandIns();
  HWND page = OpenStored(Mail("decorated", true), QvMessageInterface::kReceived);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(PageRows(260, {2528, 40115, 40109, 2563, 40134, 40153, 40128, 40154, 40198}, page, "decorated"), 9);
  for (const auto& [row, titles] : opened_) std::printf("%s -> %s\n", row.c_str(), titles.c_str());
}

// The received decorated mail's menu 260: what it hands on (the browser,
// the two plug-ins), 再送信, and 閉じる.
TEST_F(CommandRunMessage, TheDecoratedReadingPagesHandOffsAndClose) {
  if (IsSkipped()) return;
  StartWithStandIns();
  HWND page = OpenStored(Mail("decorated", true), QvMessageInterface::kReceived);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(PageRows(260, {40182, 40196, 40197, 40214}, page, "decorated"), 4);
  page = Reopen();
  ASSERT_NE(page, nullptr);
  const CommandRow close = RowOf(260, 2);
  Expect(close, page, [&] { ChooseInside(close, {1}); });
}

// The decorated compose page's soft keys and menu (182), by keys, on the
// reply to a received decorated mail (its To filled, a quotation to put in):
// the address book and the histories, the signature and the quotation, the
// pictograph pad, the decoration palette, the preview, the selection, the
// file chooser; its fillers (the page menu, an empty その他); 下書き保存
// and 送信 close it, the second through postfix.
TEST_F(CommandRunMessage, TheDecoratedComposePagesMenu) {
  if (IsSkipped()) return;
  signature_ = true;
  StartWithStandIns();
  HWND page = OpenStored(Mail("to answer", true), QvMessageInterface::kReceived);
  ASSERT_NE(page, nullptr);
  const auto reading = Windows();
  const auto reply = [&] {
    Focus();
    In().Key(XK_F1);  // 返信
    std::map<HWND, std::wstring> added;
    EXPECT_TRUE(Within(std::chrono::seconds(20), [&] { return !(added = Added(reading)).empty(); }))
        << Tail(ReadFile(log_));
    Settled(pid_);
    return added.empty() ? nullptr : added.begin()->first;
  };
  HWND sheet = reply();
  ASSERT_NE(sheet, nullptr);
  Keep(Settled(pid_), OutputPath("command-decorated-compose-page.png"));
  // The caret in the body, after some words, before each row.
  const auto intoBody = [&] {
    In().Tap(Current(), 300, 300);
    Focus();
    In().Key(XK_End);
  };
  intoBody();
  In().Type("typed words");
  const std::vector<unsigned> items = {40083, 40220, 40215, 40071, 40138, 40143, 40156, 40124, 40070};
  for (unsigned item : items) {
    const CommandRow r = RowOf(182, item);
    intoBody();
    Expect(r, sheet, [&] { ChooseByKeys(r); });
    if (HasFatalFailure()) return;
    if (item == 40124) EndSelection();
  }
  // 文字装飾... opens the palette below the body: no window of its own.
  {
    const CommandRow r = RowOf(182, 40202);
    SCOPED_TRACE(Name(r));
    intoBody();
    const auto before = Windows();
    const Shot shown = Settled(pid_);
    ChooseByKeys(r);
    const Shot after = Settled(pid_, &shown);
    Keep(after, OutputPath(Shotname(r)));
    EXPECT_GT(Differing(shown, after, 500, 760), 1000) << "no palette";
    EXPECT_TRUE(Added(before).empty()) << Titles(Added(before));
    EXPECT_FALSE(MenuOpen());
  }
  // The fillers: 編集・形式 is the page's menu (158), その他 holds nothing.
  for (const CommandRow& r : {RowOf(182, 40095)}) {
    SCOPED_TRACE(Name(r));
    intoBody();
    HMENU bar = LoadMenuW(Resources(), MAKEINTRESOURCEW(182));
    std::vector<int> path;
    ASSERT_TRUE(PathTo(bar, L"", r, &path));
    DestroyMenu(bar);
    path.pop_back();
    Walk(path, true);
    EXPECT_TRUE(Within(std::chrono::seconds(10), [&] { return MenuOpen(); }));
    Keep(Settled(pid_), OutputPath(Shotname(r)));
    for (int i = 0; i < 3 && MenuOpen(); ++i) {
      In().Key(XK_Escape);
      Settled(pid_);
    }
    EXPECT_FALSE(MenuOpen());
  }
  // 下書き保存 keeps the reply in the drafts and closes it.
  const size_t drafts = CountStored(kAccount, trays_.drafts);
  Expect(RowOf(182, 40186), sheet, [&] { ChooseByKeys(RowOf(182, 40186)); });
  EXPECT_EQ(CountStored(kAccount, trays_.drafts), drafts + 1);
  StepBackTo(reading);
  // 送信, on a reply again: postfix gets it.
  sheet = reply();
  ASSERT_NE(sheet, nullptr);
  PostfixPeer::Shared().ClearMail();
  const CommandRow send = RowOf(182, 40125);
  Expect(send, sheet, [&] { ChooseByKeys(send); });
  bool delivered = false;
  EXPECT_TRUE(Within(std::chrono::seconds(30), [&] {
    for (const std::string& mail : PostfixPeer::Shared().Delivered()) {
      delivered |= mail.find("to answer") != std::string::npos && mail.find("typed") == std::string::npos;
    }
    return delivered;
  })) << PostfixPeer::Shared().Log() << Tail(ReadFile(log_));
  for (const auto& [row, titles] : opened_) std::printf("%s -> %s\n", row.c_str(), titles.c_str());
}

// A handwritten mail: a blue picture of 120 x 90 as its first attachment.
std::string PictureMail(const std::string& subject) {
  std::vector<DWORD> blue(120 * 90, 0x0000FF);
  BitmapData data{120, 90, 120 * 4, PixelFormat32bppRGB, blue.data(), 0};
  std::vector<BYTE> jpeg;
  qv::EncodeJpeg(data, 90, &jpeg);
  return "From: c@example.jp\r\nTo: me@example.com\r\nSubject: " + subject +
         "\r\nX-Mailer: norvale QvMail 1.0 [PictureMail]\r\nMIME-Version: 1.0\r\n"
         "Content-Type: multipart/mixed; boundary=\"b\"\r\n\r\n--b\r\n"
         "Content-Type: text/plain; charset=us-ascii\r\n\r\ndrawn\r\n--b\r\n"
         "Content-Type: image/jpeg; name=\"drawn.jpg\"\r\nContent-Disposition: attachment; filename=\"drawn.jpg\"\r\n"
         "Content-Transfer-Encoding: base64\r\n\r\n" +
         Base64(std::string(jpeg.begin(), jpeg.end())) + "\r\n--b--\r\n";
}

// A handwritten mail's picture view by the soft keys: the received one's
// (143) replies, the picture's save dialog, the protection, the question, a
// new mail, the rule; the sent one's (166) 編集 opens it for editing.
void CommandRunMessage::PictureView(int menu) {
  if (IsSkipped()) return;
  StartWithStandIns();
  const uint32_t kind = menu == 143 ? uint32_t{QvMessageInterface::kReceived} : 0u;
  HWND page = OpenStored(PictureMail("drawn"), kind);
  ASSERT_NE(page, nullptr);
  Keep(Settled(pid_), OutputPath("command-picture-view-" + std::to_string(menu) + ".png"));
  int rows = 0;
  ForRows("picture view", kMenu, [&](const CommandRow& r) {
    if (r.resource != menu) return;
    ++rows;
    ExpectOnMail(r, page, [&] { ChooseByKeys(r); });
  });
  EXPECT_EQ(rows, menu == 143 ? 7 : 4);
  for (const auto& [row, titles] : opened_) std::printf("%s -> %s\n", row.c_str(), titles.c_str());
}

TEST_F(CommandRunMessage, TheReceivedPictureView) { PictureView(143); }
TEST_F(CommandRunMessage, TheSentPictureView) { PictureView(166); }

// The handwriting page (a new message's 手書きを追加) by its soft keys (141)
// and its pen button's menu (144): the tools and widths, the colour pad, the
// picture chooser, the address book, a stroke undone, redone and cleared,
// the To field's clipboard, and back to text mail.
TEST_F(CommandRunMessage, TheHandwritingPagesTools) {
  if (IsSkipped()) return;
  StartWithStandIns();
  const auto launcher = Windows();
  HWND sheet = OpenHandwriting();
  ASSERT_NE(sheet, nullptr);
  Keep(Settled(pid_), OutputPath("command-handwriting-page.png"));
  // The tools and widths, each from the one before: every choice shows.
  for (unsigned item : {40159u, 40190u, 40192u, 40194u, 40193u, 40191u, 40052u, 40083u}) {
    const CommandRow r = RowOf(141, item);
    Expect(r, sheet, [&] { ChooseByKeys(r); });
    if (HasFatalFailure()) return;
  }
  // The pen button's menu: thin, thick, middle.
  for (unsigned item : {40192u, 40194u, 40193u}) {
    const CommandRow r = RowOf(144, item);
    Expect(r, sheet, [&] {
      // The button's tap shows the popup: its items by the keys.
      HMENU menu = LoadMenuW(Resources(), MAKEINTRESOURCEW(r.resource));
      std::vector<int> path;
      ASSERT_TRUE(PathTo(menu, L"", r, &path)) << Name(r);
      DestroyMenu(menu);
      In().Tap(Current(), kPenButton.first, kPenButton.second);
      ASSERT_TRUE(Within(std::chrono::seconds(10), [&] { return MenuOpen(); })) << "no pen menu";
      WaitPainted();
      In().Key(XK_Home);
      for (int i = 0; i < path[1]; ++i) In().Key(XK_Down);
      In().Key(XK_Return);
    });
    if (HasFatalFailure()) return;
  }
  // A stroke, undone, redone, and the page cleared (after its question).
  In().Drag(Current(), {{100, 400}, {200, 420}, {300, 440}});
  for (unsigned item : {40180u, 40181u, 40179u}) {
    const CommandRow r = RowOf(141, item);
    Expect(r, sheet, [&] {
      ChooseByKeys(r);
      if (item == 40179) AnswerYes();
    });
    if (HasFatalFailure()) return;
  }
  // The To field's clipboard over the typed address's last word.
  In().Tap(Current(), kToField.first, kToField.second);
  In().Type("friend@example.jp");
  const auto selectWord = [&] {
    In().Tap(Current(), kToField.first, kToField.second);
    Focus();
    In().Key(XK_End);
    for (int i = 0; i < 2; ++i) In().Key(XK_Left, true);
  };
  const auto pasted = [&] {
    In().Tap(Current(), kToField.first, kToField.second);
    Focus();
    In().Key(XK_End);
    const Shot ahead = Settled(pid_);
    ChooseByKeys(RowOf(141, 57637));
    return Differing(ahead, Settled(pid_), 0, ahead.height) > 0;
  };
  for (unsigned item : {57634u, 57635u, 57637u, 40124u}) {
    const CommandRow r = RowOf(141, item);
    if (item != 57637) selectWord();
    Expect(r, sheet, [&] { ChooseByKeys(r); }, item == 57634 ? std::function<bool()>(pasted) : nullptr);
    if (HasFatalFailure()) return;
  }
  EndSelection();
  // Back to text mail, after its question.
  const CommandRow text = RowOf(141, 40183);
  Expect(text, sheet, [&] {
    ChooseByKeys(text);
    // The question's default is いいえ: Left goes to はい.
    ASSERT_TRUE(Up(L"確認")) << Tail(ReadFile(log_));
    Keep(Settled(pid_), OutputPath("command-141-40183-question.png"));
    Focus();
    In().Key(XK_Left);
    In().Key(XK_Return);
    ASSERT_TRUE(Gone(L"確認"));
  });
  // The page put away: its text page's 下書き保存.
  Walk({1, 1});
  EXPECT_TRUE(Within(std::chrono::seconds(20), [&] { return !IsWindow(sheet); }));
  StepBackTo(launcher);
  for (const auto& [row, titles] : opened_) std::printf("%s -> %s\n", row.c_str(), titles.c_str());
}

// The handwriting page's 下書き保存 and 送信 close it: the draft is kept,
// postfix gets the drawing.
TEST_F(CommandRunMessage, TheHandwritingPageSavesAndSends) {
  if (IsSkipped()) return;
  StartWithStandIns();
  const auto launcher = Windows();
  const size_t drafts = CountStored(kAccount, trays_.drafts);
  HWND sheet = OpenHandwriting();
  ASSERT_NE(sheet, nullptr);
  Expect(RowOf(141, 40186), sheet, [&] { ChooseByKeys(RowOf(141, 40186)); });
  EXPECT_EQ(CountStored(kAccount, trays_.drafts), drafts + 1);
  StepBackTo(launcher);

  // 送信 with an address and a stroke: postfix gets the drawing.
  sheet = OpenHandwriting();
  ASSERT_NE(sheet, nullptr);
  In().Tap(Current(), kToField.first, kToField.second);
  In().Type("friend@example.jp");
  In().Drag(Current(), {{100, 400}, {200, 420}, {300, 440}});
  PostfixPeer::Shared().ClearMail();
  Expect(RowOf(141, 40125), sheet, [&] { ChooseByKeys(RowOf(141, 40125)); });
  bool delivered = false;
  EXPECT_TRUE(Within(std::chrono::seconds(30), [&] {
    for (const std::string& mail : PostfixPeer::Shared().Delivered()) {
      delivered |= mail.find("friend@example.jp") != std::string::npos && mail.find("image/jpeg") != std::string::npos;
    }
    return delivered;
  })) << PostfixPeer::Shared().Log() << Tail(ReadFile(log_));
  for (const auto& [row, titles] : opened_) std::printf("%s -> %s\n", row.c_str(), titles.c_str());
}

// The template preview's soft keys (142), on a decorated new message's
// template chooser: キャンセル goes back to the chooser, 決定 takes the
// template into the body.
TEST_F(CommandRunMessage, TheTemplatePreview) {
  if (IsSkipped()) return;
  StartWithStandIns();
  std::filesystem::create_directories(root_ + "/My Documents/テンプレート");
  QvMessageRecord made;
  made.htmlText = L"<p>季節のご挨拶</p>";
  ASSERT_TRUE(SaveHtmlTemplate(made, L"\\My Documents\\テンプレート\\greeting.whm"));
  HWND sheet = OpenNewMessage();
  ASSERT_NE(sheet, nullptr);
  ChooseInside(RowOf(157, 40184), {1, 0});  // デコメールにする
  AnswerYes();
  const auto page = Windows();
  ChooseInside(RowOf(158, 40177), {1, 0}, {40164, 40165, 40166, 40167});  // テンプレートを適用...
  AnswerYes();  // the body has text: it goes
  std::map<HWND, std::wstring> chooser;
  ASSERT_TRUE(Within(std::chrono::seconds(20), [&] { return !(chooser = Added(page)).empty(); }))
      << Tail(ReadFile(log_));
  Keep(Settled(pid_), OutputPath("command-template-chooser.png"));
  for (unsigned item : {2u, 1u}) {
    const CommandRow r = RowOf(142, item);
    SCOPED_TRACE(Name(r));
    const auto before = Windows();
    In().Tap(Current(), kTemplateRow.first, kTemplateRow.second);
    std::map<HWND, std::wstring> preview;
    ASSERT_TRUE(Within(std::chrono::seconds(20), [&] { return !(preview = Added(before)).empty(); }))
        << "no preview\n" << Tail(ReadFile(log_));
    Keep(Settled(pid_), OutputPath(Shotname(r)));
    Expect(r, preview.begin()->first, [&] {
      Focus();
      In().Key(item == 1 ? XK_F1 : XK_F2);
    });
    if (item == 2) {
      EXPECT_TRUE(IsWindow(chooser.begin()->first)) << "キャンセル left the chooser too";
    } else {
      EXPECT_TRUE(Within(std::chrono::seconds(10), [&] { return Added(page).empty(); })) << Titles(Added(page));
    }
  }
  Keep(Settled(pid_), OutputPath("command-template-taken.png"));
  Walk({1, 1});  // 下書き保存
  EXPECT_TRUE(Within(std::chrono::seconds(20), [&] { return !IsWindow(sheet); }));
  std::vector<std::string> drafts = RawStored(kAccount, trays_.drafts);
  EXPECT_TRUE(std::any_of(drafts.begin(), drafts.end(), [](std::string& raw) {
    Email mail;
    return EmlCompose().Decode(&mail, &raw) && mail.htmlBody.find(L"季節のご挨拶") != std::wstring::npos;
  })) << "the template's text is not in the draft";
}

// すべて削除's question is the program's three-button box of the type
// whose first button is the default: Enter on it answers 全削除, and the
// receive box is emptied (the list, left without rows, closes).
TEST_F(CommandRunMessage, DeleteAllsQuestionDefaultsToDeletingAll) {
  if (IsSkipped()) return;
  StartWithStandIns();
  HWND list = OpenReceiveList();
  ASSERT_NE(list, nullptr);
  ASSERT_GT(CountStored(kAccount, trays_.box), 0u);
  const auto before = Windows();
  Focus();
  In().Key(XK_Home);
  ChooseInside(RowOf(189, 40210), {1, 2});  // メニュー, 操作
  std::map<HWND, std::wstring> box;
  ASSERT_TRUE(Within(std::chrono::seconds(20), [&] { return !(box = Added(before)).empty(); })) << Tail(ReadFile(log_));
  EXPECT_TRUE(IsBox(box.begin()->second)) << Titles(box);
  Keep(Settled(pid_), OutputPath("command-delete-all-question.png"));
  Focus();
  In().Key(XK_Return);
  EXPECT_TRUE(Within(std::chrono::seconds(20), [&] { return CountStored(kAccount, trays_.box) == 0; }))
      << CountStored(kAccount, trays_.box) << " left\n" << Tail(ReadFile(log_));
  EXPECT_TRUE(Within(std::chrono::seconds(20), [&] { return !IsWindow(list); })) << "the empty list stayed";
  Keep(Settled(pid_), OutputPath("command-delete-all-done.png"));
}

// The decorated compose page's 添付ファイル削除 (182), on the forward of a
// received decorated mail with an attached file: the file tapped in the
// list goes from it; and its その他, greyed: it holds nothing to choose.
TEST_F(CommandRunMessage, TheDecoratedComposePageRemovesAnAttachment) {
  if (IsSkipped()) return;
  StartWithStandIns();
  HWND page = OpenStored(Mail("to forward", true), QvMessageInterface::kReceived);
  ASSERT_NE(page, nullptr);
  const auto reading = Windows();
  ChooseInside(RowOf(260, 2539), {1});  // 転送
  std::map<HWND, std::wstring> added;
  ASSERT_TRUE(Within(std::chrono::seconds(20), [&] { return !(added = Added(reading)).empty(); }))
      << Tail(ReadFile(log_));
  HWND sheet = added.begin()->first;
  Keep(Settled(pid_), OutputPath("command-decorated-forward.png"));
  const CommandRow r = RowOf(182, 40089);
  In().Tap(Current(), kAttachmentRow.first, kAttachmentRow.second);
  Expect(r, sheet, [&] { ChooseByKeys(r); });
  ExpectEmptyPopup(182, L"その他");
  // The forward kept as a draft: without the file.
  Walk({1, 1});  // 下書き保存
  ASSERT_TRUE(Within(std::chrono::seconds(20), [&] { return !IsWindow(sheet); }));
  std::vector<std::string> drafts = RawStored(kAccount, trays_.drafts);
  ASSERT_FALSE(drafts.empty());
  EXPECT_EQ(drafts.back().find("note.txt"), std::string::npos) << "the file went with the draft";
}

}  // namespace
