// The command table's rows of the decorated page's palette, the pictograph
// pads and the send box's lists, chosen in the real program as a person
// chooses them: the palette's buttons tapped and their menus walked by the
// arrow keys, the pads' and lists' soft keys (F1, F2) and menus by keys, a
// list row held for its menu. What each row does is looked for where it
// lands: the decorations and pictographs in the stored mail, the pads and
// windows that come up or go, the list's order and modes on the screen, the
// queued mail at the tests' postfix. Each run names the rows it chooses in
// tests/app/commands/CommandRuns.h and fails when it did not choose one.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "engine/public/content/Email.h"
#include "engine/public/content/EmlCompose.h"
#include "engine/public/store/MailHistory.h"
#include "engine/public/store/QvAccountInfoInterface.h"
#include "engine/public/store/QvFolderInterface.h"
#include "engine/public/store/QvMessageInterface.h"
#include "engine/public/store/QvStorageInterface.h"
#include "platform/base/WideText.h"
#include "tests/app/commands/CommandRuns.h"
#include "tests/app/commands/CommandTable.h"
#include "tests/app/display/MenuPath.h"
#include "tests/app/display/RunAccount.h"
#include "tests/app/support/ProgramRoot.h"
#include "tests/support/PostfixPeer.h"

#include "tests/app/display/TapRun.h"  // last: Xlib's macros

namespace {

using namespace qv::test;
constexpr const wchar_t* kAccount = L"仕事";
constexpr const wchar_t* kSheetTitle = L"T-VELA4メール ";
// The compose page's fields, upright.
constexpr int kToY = 100;
constexpr int kSubjectY = 204;
// The file chooser's first file, upright.
constexpr int kFileX = 67;
constexpr int kFileY = 305;

std::string Utf8(const std::wstring& w) { return qv::WideToUtf8(w); }

class CommandRunPads : public TapRun {
 protected:
  void SetUp() override {
    TapRun::SetUp();
    if (IsSkipped()) return;
    ASSERT_TRUE(In().Ready()) << "the X server's test input (XTEST) is not there";
  }
  // Each row CommandRuns.h gives this run was chosen by it.
  void TearDown() override {
    if (!IsSkipped() && !HasFatalFailure()) {
      const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
      const std::string run = std::string(info->test_suite_name()) + "." + info->name();
      for (const CommandRow* r : RowsChosenBy(run)) {
        EXPECT_TRUE(chosen_.count(r)) << run << " did not choose " << RowName(*r);
      }
    }
    TapRun::TearDown();
  }

  static const CommandRow& RowOf(int resource, unsigned item) {
    for (const CommandRow& c : kCommands) {
      if (c.resource == resource && c.item == item && c.source == kMenu) return c;
    }
    ADD_FAILURE() << "no row " << resource << " " << item;
    return kCommands[0];
  }

  std::map<HWND, std::wstring> Windows() { return ProgramWindows(pid_); }
  std::map<HWND, std::wstring> Added(const std::map<HWND, std::wstring>& before) {
    return WindowsAdded(pid_, before);
  }
  static std::string Titles(const std::map<HWND, std::wstring>& windows) { return TitleList(windows); }
  static bool IsBox(const std::wstring& title) { return IsBoxTitle(title); }
  bool MenuOpen() { return ProgramMenuOpen(pid_); }
  // A window of that title, top-level or not (a pad stands over its page).
  HWND Titled(const wchar_t* title) { return FindWindowW(nullptr, title); }
  bool AwaitTitled(const wchar_t* title) {
    return Within(std::chrono::seconds(20), [&] { return Titled(title) != nullptr; });
  }
  bool AwaitGone(HWND h) {
    return Within(std::chrono::seconds(20), [&] { return !IsWindow(h); });
  }

  void Focus() {
    XSetInputFocus(In().display(), Current(), RevertToParent, CurrentTime);
    XSync(In().display(), False);
  }
  Shot Keep(const std::string& name) { return KeepSettled(pid_, OutputPath(name)); }

  // Inside an open menu: Home, Down to each level's place, Right into a
  // cascade, Enter on the last.
  void Steps(const std::vector<int>& path, size_t from) {
    for (size_t level = from; level < path.size(); ++level) {
      Settled(pid_);
      In().Key(XK_Home);
      for (int i = 0; i < path[level]; ++i) In().Key(XK_Down);
      In().Key(level + 1 < path.size() ? XK_Right : XK_Return);
    }
  }
  // The row's item from its soft-key bar, by keys: F1 the bar's first item,
  // F2 its second or the popup there. `into` stands for the row's first
  // level where the row's menu is shown inside another's popup.
  void ChooseByKeys(const CommandRow& r, const std::vector<int>& into = {}) {
    std::vector<int> path = PathOfRow(r);
    ASSERT_FALSE(path.empty()) << RowName(r);
    if (!into.empty()) {
      path.erase(path.begin());
      path.insert(path.begin(), into.begin(), into.end());
    }
    Focus();
    In().Key(path[0] == 0 ? XK_F1 : XK_F2);
    Steps(path, 1);
    chosen_.insert(&r);
  }
  // The same by a tap on the soft key, for a screen whose bar the function
  // keys do not reach (the file chooser's).
  void ChooseByTaps(const CommandRow& r) {
    const std::vector<int> path = PathOfRow(r);
    ASSERT_FALSE(path.empty()) << RowName(r);
    In().Tap(Current(), path[0] == 0 ? 120 : 360, 773);
    Steps(path, 1);
    chosen_.insert(&r);
  }
  // The row's item from a menu that a tap (or hold) at (x, y) brings up:
  // its popup is the menu's first; the items are the path's second level on.
  void ChooseFromPopupAt(const CommandRow& r, const std::function<void()>& bringUp) {
    const std::vector<int> path = PathOfRow(r);
    ASSERT_FALSE(path.empty()) << RowName(r);
    bringUp();
    ASSERT_TRUE(Within(std::chrono::seconds(10), [&] { return MenuOpen(); })) << "no menu for " << RowName(r);
    Steps(path, 1);
    EXPECT_TRUE(Within(std::chrono::seconds(10), [&] { return !MenuOpen(); })) << "the menu stayed: " << RowName(r);
    chosen_.insert(&r);
  }

  // The question up answered はい (the program's questions default to the
  // answer that changes nothing).
  void AnswerYes() {
    ASSERT_TRUE(AwaitTitled(L"確認")) << Tail(ReadFile(log_));
    Settled(pid_);
    In().Tap(Current(), 173, 468);
    ASSERT_TRUE(Within(std::chrono::seconds(10), [&] { return !Titled(L"確認"); }));
  }

  // --- The compose page -------------------------------------------------------

  // A new mail to shop@example.jp asked for on the command line, decorated
  // with "-d"; the caret in its body. The account sends through `smtp`
  // where one is given.
  HWND StartCompose(bool decorated) {
    if (!MakeRunAccount(kAccount, nullptr, nullptr, "", &trays_)) return nullptr;
    log_ = root_ + "/program.log";
    std::vector<std::string> args = {"mailto:shop@example.jp?subject=run"};
    if (decorated) args.push_back("-d");
    pid_ = StartProgram(root_, log_, args);
    HWND sheet = AwaitWindow(kSheetTitle, nullptr, L"Dialog");
    if (!sheet) return nullptr;
    Settled(pid_);
    In().Tap(Current(), 120, 420);  // into the body
    return sheet;
  }
  // The mail stored from its menu's 下書き保存, decoded.
  Email StoredAsDraft(HWND sheet, int menu) {
    ChooseByKeys(RowOf(menu, 40186));
    Email mail;
    EXPECT_TRUE(AwaitGone(sheet)) << Tail(ReadFile(log_));
    std::vector<std::string> drafts = RawStored(kAccount, trays_.drafts);
    EXPECT_EQ(drafts.size(), 1u);
    if (drafts.size() == 1) {
      EXPECT_TRUE(EmlCompose().Decode(&mail, &drafts[0]));
    }
    return mail;
  }

  // The caret at the text's end, the last letter selected.
  void SelectLastLetter() {
    Focus();
    In().Key(XK_End);
    In().Key(XK_Left, true);
  }
  // Over a text "ab", the clipboard items through `choose`: the last letter
  // copied, put in at the end, cut, and put in twice: "abbb".
  void CopyPasteCut(const std::function<void(unsigned)>& choose) {
    const auto end = [&] {
      Focus();
      In().Key(XK_End);
    };
    SelectLastLetter();
    choose(57634);  // コピー
    end();
    choose(57637);  // 貼り付け: "abb"
    SelectLastLetter();
    choose(57635);  // 切り取り: "ab"
    end();
    choose(57637);
    choose(57637);
  }

  // --- The palette --------------------------------------------------------------

  // The palette's button of a menu, upright: two rows of six under the body.
  static std::pair<int, int> PaletteButton(int menu) {
    switch (menu) {
      case 183: return {45 + 78 * 1, 564};  // 文字サイズ
      case 187: return {45, 618};           // スクロール
      case 186: return {45 + 78 * 1, 618};  // スイング
      case 185: return {45 + 78 * 2, 618};  // 配置
      default: return {45 + 78 * 4, 618};   // その他
    }
  }
  // The palette opened from the page's menu (文字装飾...), then the row's
  // item from the menu of its button.
  void FromPalette(const CommandRow& r, const std::string& shot) {
    const Shot before = Settled(pid_);
    ChooseByKeys(RowOf(182, 40202));
    const Shot open = Settled(pid_, &before);
    EXPECT_GT(Differing(before, open, 500, 760), 1000) << "no palette for " << RowName(r);
    if (!shot.empty()) Keep(shot + "-palette.png");
    ChooseFromPopupAt(r, [&] {
      const auto [x, y] = PaletteButton(r.resource);
      In().Tap(Current(), x, y);
    });
    if (!shot.empty()) Keep(shot + "-chosen.png");
  }
  // Typed after the palette: the caret is back in the body.
  void TypeInBody(const std::string& text) {
    Focus();
    In().Type(text);
  }

  // --- The send box's lists -------------------------------------------------------

  // The account sending through the tests' postfix, with three sent mails
  // (their dates, addressees and subjects each in another order; the
  // middle one unread), three received ones alike and a mail waiting in the
  // outbox; the program started on its launcher.
  void StartOnSendBox() {
    PostfixPeer& smtp = PostfixPeer::Shared();
    ASSERT_TRUE(smtp.Ready()) << smtp.Error();
    smtp.ClearMail();
    ASSERT_EQ(WaitEnd(StartInstaller(root_), std::chrono::seconds(20)), 0);
    ASSERT_TRUE(MakeRunAccount(kAccount, &smtp, nullptr, "", &trays_));
    std::unique_ptr<QvAccountInfoInterface> account(QvAccountInfoInterface::OpenAccountInfo(kAccount, L""));
    ASSERT_NE(account, nullptr);
    QvAccountInfoInterface::Attributes s;
    s.Select(QvAccountInfoInterface::Attributes::kSousinTrayID);
    s.Select(QvAccountInfoInterface::Attributes::kSousinZumiTrayID);
    ASSERT_TRUE(account->GetAccountInfoAttributes(&s));
    outbox_ = s.ulSousinTrayID;
    sent_ = s.ulSousinZumiTrayID;
    const struct {
      const char* to;
      const char* subject;
      WORD day;
      bool unread;
    } sent[] = {{"c@example.jp", "bravo", 1, false}, {"a@example.jp", "charlie", 2, true}, {"b@example.jp", "alpha", 3, false}};
    for (const auto& m : sent) {
      ASSERT_TRUE(Store(sent_, 0, m.unread, m.day, m.to, m.subject));
      ASSERT_TRUE(Store(trays_.box, QvMessageInterface::kReceived, m.unread, m.day, m.to, m.subject));
    }
    ASSERT_TRUE(Store(outbox_, 3, false, 4, "friend@example.jp", "queued"));
    std::ofstream(root_ + "/cas.pem", std::ios::binary) << ReadFile(smtp.CaFile());
    StartTrusting(root_ + "/cas.pem");
    ASSERT_TRUE(LauncherShown()) << ReadFile(log_);
  }
  // A mail between me and `other` (its sender when `kind` is a received
  // mail's, else its addressee), with the list's fields as the receive and
  // the send store them.
  bool Store(DWORD folderId, uint32_t kind, bool unread, WORD day, const std::string& other, const std::string& subject) {
    const bool received = kind == QvMessageInterface::kReceived;
    std::unique_ptr<QvAccountInfoInterface> account(QvAccountInfoInterface::OpenAccountInfo(kAccount, L""));
    std::unique_ptr<QvStorageInterface> storage(account ? account->OpenStorage() : nullptr);
    std::unique_ptr<QvFolderInterface> folder(storage ? storage->OpenFolder(folderId) : nullptr);
    const std::string me = "me@example.com";
    const std::string raw = "From: " + (received ? other : me) + "\r\nTo: " + (received ? me : other) +
                            "\r\nSubject: " + subject + "\r\n\r\nbody\r\n";
    QvMessageInterface::Attributes a;
    a.mask = QvMessageInterface::kUnread | QvMessageInterface::kKind | QvMessageInterface::kDate |
             QvMessageInterface::kListFields;
    a.unread = unread;
    a.kind = kind;
    a.date = a.listTime = SYSTEMTIME{2026, 12, 0, day, 9, 0, 0, 0};
    const std::wstring them(other.begin(), other.end());
    a.listText1 = received ? L"me@example.com" : them;
    a.listText2 = received ? them : L"me@example.com";
    a.listShort1 = them;
    a.listShort2 = std::wstring(subject.begin(), subject.end());
    unsigned long id = 0;
    return folder && folder->CreateMessage(&id, a, raw);
  }
  // A list window from the launcher's row `place` (0 and 1 the receive and
  // the send box, whose folder screens' 開く opens their own list; 2 and 3
  // the drafts and the outbox, opened at once); its first mail selected.
  HWND OpenList(int place) {
    const auto before = Windows();
    In().Tap(Current(), 100, 46 + 48 * place + 24);
    const wchar_t* const box = place == 0 ? L"受信ﾎﾞｯｸｽ" : L"送信ﾎﾞｯｸｽ";
    if (place < 2) {
      EXPECT_TRUE(AwaitTitled(box)) << Tail(ReadFile(log_));
      Settled(pid_);
      Focus();
      In().Key(XK_F1);  // 開く, on the send box's own folder
    }
    std::map<HWND, std::wstring> added;
    EXPECT_TRUE(Within(std::chrono::seconds(20), [&] {
      added = Added(before);
      for (const auto& [h, title] : added) {
        if (title != box) return true;
      }
      return false;
    })) << Tail(ReadFile(log_));
    HWND list = nullptr;
    for (const auto& [h, title] : added) {
      if (title != box) list = h;
    }
    Settled(pid_);
    Focus();
    In().Key(XK_Home);
    return list;
  }
  // Back out of whatever came up over `before`: a box gets Enter (the
  // answer that changes nothing; a page that asks whether to keep its mail
  // keeps it), anything else Escape.
  void BackTo(const std::map<HWND, std::wstring>& before) {
    for (int i = 0; i < 5 && !Added(before).empty(); ++i) {
      const auto up = Added(before);
      const bool box = std::any_of(up.begin(), up.end(), [](const auto& w) { return IsBox(w.second); });
      Focus();
      In().Key(box ? XK_Return : XK_Escape);
      Within(std::chrono::seconds(5), [&] { return Added(before) != up; });
    }
    Settled(pid_);
    EXPECT_TRUE(Added(before).empty()) << "still up: " << Titles(Added(before));
  }
  // The row chosen through `choose`; a window (or, for a box row, a box)
  // comes up, is kept as a picture, and is backed out of.
  void ExpectUp(const CommandRow& r, const std::function<void()>& choose) {
    SCOPED_TRACE(RowName(r));
    const auto before = Windows();
    choose();
    std::map<HWND, std::wstring> added;
    ASSERT_TRUE(Within(std::chrono::seconds(20), [&] { return !(added = Added(before)).empty(); }))
        << "nothing came up\n" << Tail(ReadFile(log_));
    Keep("command-pads-" + std::to_string(r.resource) + "-" + std::to_string(r.item) + ".png");
    for (const auto& [h, title] : added) {
      if (r.effect == kBox) {
        EXPECT_TRUE(IsBox(title)) << Titles(added);
      } else {
        EXPECT_NE(title, L"エラー") << Titles(added);
      }
    }
    BackTo(before);
  }
  // 再送信 on the sent list: a copy of the selected mail, addressed as
  // stored, reaches the mail server. The progress window it goes behind may
  // come and go between two looks, so the server is asked, and the notice
  // the send ends with is waited for and answered.
  void ExpectSent(const CommandRow& r) {
    SCOPED_TRACE(RowName(r));
    const auto before = Windows();
    PostfixPeer::Shared().ClearMail();
    ChooseByKeys(r);
    const std::vector<std::string> got = PostfixPeer::Shared().WaitForMail(1);
    ASSERT_EQ(got.size(), 1u) << Tail(ReadFile(log_)) << PostfixPeer::Shared().Log();
    const std::regex again("To: ([abc])@example\\.jp\r?\n(.*\r?\n)*Subject: (alpha|bravo|charlie)\r?\n");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(got[0], m, again)) << got[0].substr(0, 600);
    EXPECT_EQ(m[1].str() + m[3].str(), m[3] == "alpha" ? "balpha" : m[3] == "bravo" ? "cbravo" : "acharlie");
    PostfixPeer::Shared().ClearMail();
    EXPECT_TRUE(Within(std::chrono::seconds(20), [&] { return HasNotice(Added(before)); }))
        << "no notice after the send; up: " << Titles(Windows());
    BackTo(before);
  }
  // The row chosen through `choose` changes the screen and brings nothing up.
  Shot ExpectChanged(const CommandRow& r, const std::function<void()>& choose, const Shot& was) {
    SCOPED_TRACE(RowName(r));
    const auto before = Windows();
    choose();
    const Shot now = Keep("command-pads-" + std::to_string(r.resource) + "-" + std::to_string(r.item) + ".png");
    EXPECT_GT(Differing(was, now, 0, now.height), 0) << "the screen stayed as it was";
    // The program's screens under the frame's title (the file chooser among
    // them) may reach the device's window table a while after they came up.
    for (const auto& [h, title] : Added(before)) EXPECT_EQ(title, kSheetTitle) << "up: " << Titles(Added(before));
    EXPECT_FALSE(MenuOpen()) << "the menu stayed open";
    return now;
  }
  // The list kind's item `item` of `kindMenu` from the bar's 操作 (the
  // placeholder 40095 of 164).
  void ChooseKindItem(int kindMenu, unsigned item) {
    std::vector<int> into = PathOfRow(RowOf(164, 40095));
    ASSERT_FALSE(into.empty());
    into.pop_back();
    ChooseByKeys(RowOf(kindMenu, item), into);
    chosen_.insert(&RowOf(164, 40095));
  }

  // The list's orders, each of them changing the rows, and its marking
  // modes, each left by its キャンセル; the list the launcher's row `place`
  // opens, whose bar is `menu`.
  void OrdersAndMarkingModes(int place, int menu);

  RunTrays trays_;
  DWORD outbox_ = 0;
  DWORD sent_ = 0;
  std::set<const CommandRow*> chosen_;
};

// The palette's sizes (大, 小, then 中 again), each set before a word is
// typed, and 書式を元に戻す after a large word: the stored HTML holds each
// word in its size.
TEST_F(CommandRunPads, ThePalettesSizesAndDefaultFormat) {
  if (IsSkipped()) return;
  HWND sheet = StartCompose(true);
  ASSERT_NE(sheet, nullptr) << Tail(ReadFile(log_));
  TypeInBody("a");
  FromPalette(RowOf(183, 40160), "command-pads-size-large");
  TypeInBody("BIG");
  FromPalette(RowOf(183, 40162), "");
  TypeInBody("SMALL");
  FromPalette(RowOf(183, 40161), "");
  TypeInBody("MID");
  FromPalette(RowOf(183, 40160), "");
  TypeInBody("HUGE");
  FromPalette(RowOf(184, 40178), "command-pads-default-format");
  TypeInBody("PLAIN");
  Keep("command-pads-sizes-typed.png");
  const Email mail = StoredAsDraft(sheet, 182);
  const std::string html = Utf8(mail.htmlBody);
  // The default format is the page font's: its black may be written out.
  EXPECT_TRUE(std::regex_search(html, std::regex("a<font size=\"7\">BIG</font><font size=\"1\">SMALL</font>MID"
                                                 "<font size=\"7\">HUGE</font>(<font color=\"#000000\">)?PLAIN")))
      << html;
}

// The paragraph commands: each paragraph typed, then its alignment or
// effect chosen; a paragraph whose effect was set and then taken off
// stands plain.
TEST_F(CommandRunPads, ThePalettesAlignmentAndParagraphEffects) {
  if (IsSkipped()) return;
  HWND sheet = StartCompose(true);
  ASSERT_NE(sheet, nullptr) << Tail(ReadFile(log_));
  const struct {
    const char* text;
    std::vector<unsigned> items;  // of menu
    int menu;
  } paragraphs[] = {
      {"centre", {40173}, 185}, {"right", {40172}, 185},        {"left", {40171}, 185},
      {"scroll", {40157}, 187}, {"still", {40157, 40203}, 187}, {"swing", {40170}, 186},
      {"calm", {40170, 40204}, 186},
  };
  bool first = true;
  for (const auto& p : paragraphs) {
    if (!first) {
      Focus();
      In().Key(XK_Return);
    }
    TypeInBody(p.text);
    for (unsigned item : p.items) FromPalette(RowOf(p.menu, item), first ? "command-pads-align" : "");
    first = false;
  }
  Keep("command-pads-paragraphs.png");
  const Email mail = StoredAsDraft(sheet, 182);
  const std::string html = Utf8(mail.htmlBody);
  EXPECT_NE(html.find("<div align=\"center\">centre</div><div align=\"right\">right</div><div>left</div>"
                      "<div><marquee>scroll</marquee></div><div>still</div>"
                      "<div><marquee behavior=\"alternate\">swing</marquee></div><div>calm</div>"),
            std::string::npos)
      << html;
}

// その他's template items bring up their windows (left by Back), and
// すべての書式を解除, answered yes, takes every size, alignment and
// effect off the mail.
TEST_F(CommandRunPads, ThePalettesTemplatesAndClearingEveryFormat) {
  if (IsSkipped()) return;
  HWND sheet = StartCompose(true);
  ASSERT_NE(sheet, nullptr) << Tail(ReadFile(log_));
  TypeInBody("x");
  FromPalette(RowOf(183, 40160), "");
  TypeInBody("BIG");
  FromPalette(RowOf(185, 40173), "");
  for (unsigned item : {40198u, 40177u}) {
    SCOPED_TRACE(item);
    const auto before = Windows();
    FromPalette(RowOf(184, item), "command-pads-template-" + std::to_string(item));
    // Applying a template asks first whether the body may be replaced.
    if (item == 40177) AnswerYes();
    std::map<HWND, std::wstring> added;
    ASSERT_TRUE(Within(std::chrono::seconds(20), [&] { return !(added = Added(before)).empty(); }))
        << "nothing came up\n" << Tail(ReadFile(log_));
    Keep("command-pads-template-" + std::to_string(item) + "-up.png");
    for (const auto& [h, title] : added) EXPECT_FALSE(IsBox(title)) << Titles(added);
    Focus();
    In().Key(XK_Escape);
    EXPECT_TRUE(Within(std::chrono::seconds(10), [&] { return Added(before).empty(); }))
        << "still up: " << Titles(Added(before));
  }
  FromPalette(RowOf(184, 40176), "command-pads-clear-all");
  AnswerYes();
  Keep("command-pads-cleared.png");
  const Email mail = StoredAsDraft(sheet, 182);
  const std::string html = Utf8(mail.htmlBody);
  // Back to the page font (whose black may be written out): no size, no alignment.
  EXPECT_NE(html.find("xBIG"), std::string::npos) << html;
  EXPECT_EQ(html.find("size="), std::string::npos) << html;
  EXPECT_EQ(html.find("align="), std::string::npos) << html;
}

// Which pad the screen shows: a pad stands over the page's lower half
// under a dark-blue caption bar, the web pad's (twelve pictographs a row)
// twice as wide as the pictograph pad's (seven a row).
enum class Pad { kNone, kWeb, kPictographs };
Pad PadOn(const Shot& shot) {
  constexpr int kCaptionY = 548;
  if (shot.height <= kCaptionY) return Pad::kNone;
  int caption = 0;
  for (int x = 0; x < shot.width; ++x) {
    const DWORD c = shot.At(x, kCaptionY);
    caption += (c & 0xFF) > 0x60 && (c >> 16) < 0x40 && ((c >> 8) & 0xFF) < 0x40;
  }
  return caption > 250 ? Pad::kWeb : caption > 100 ? Pad::kPictographs : Pad::kNone;
}
const char* PadName(Pad p) { return p == Pad::kWeb ? "web" : p == Pad::kPictographs ? "pictographs" : "none"; }

// The pads from the text page's 絵文字・記号...: in the body the web pad
// (261), whose 絵文字 swaps it for the pictograph pad (262) and whose
// Web用絵文字 swaps back; each 入力 puts the selected pictograph in and the
// pad stays; each 閉じる takes its pad away. In the subject the pad has
// only 入力 and 閉じる (263). The stored mail holds what went in.
TEST_F(CommandRunPads, ThePictographPadsInsertSwapAndClose) {
  if (IsSkipped()) return;
  HWND sheet = StartCompose(false);
  ASSERT_NE(sheet, nullptr) << Tail(ReadFile(log_));
  TypeInBody("a");
  // The row chosen, then the pad `want` on the screen (kept as `shot`) and
  // nothing else up.
  const auto step = [&](const CommandRow& r, Pad want, const std::string& shot) {
    SCOPED_TRACE(RowName(r));
    const auto before = Windows();
    ChooseByKeys(r);
    Pad shown = Pad::kNone;
    EXPECT_TRUE(Within(std::chrono::seconds(20), [&] { return (shown = PadOn(qv::test::Grab(pid_))) == want; }))
        << "the pad shown: " << PadName(shown) << ", not " << PadName(want);
    Keep("command-pads-" + shot + ".png");
    // A pad is a window of its own, which the other processes may see.
    for (const auto& [h, title] : Added(before)) {
      EXPECT_TRUE(title == L"Web用絵文字" || title == L"絵文字") << "up: " << Titles(Added(before));
    }
  };
  step(RowOf(181, 40143), Pad::kWeb, "web-1");
  step(RowOf(261, 40147), Pad::kWeb, "web-2-inserted");
  step(RowOf(261, 40219), Pad::kPictographs, "web-3-pictographs");
  step(RowOf(262, 40147), Pad::kPictographs, "web-4-inserted");
  step(RowOf(262, 40218), Pad::kWeb, "web-5-web-again");
  step(RowOf(261, 40144), Pad::kNone, "web-6-closed");
  TypeInBody("b");
  step(RowOf(181, 40143), Pad::kWeb, "web-7");
  step(RowOf(261, 40219), Pad::kPictographs, "web-8-pictographs");
  step(RowOf(262, 40144), Pad::kNone, "web-9-closed");
  TypeInBody("c");

  // In the subject.
  In().Tap(Current(), 240, kSubjectY);
  Focus();
  In().Key(XK_End);
  step(RowOf(181, 40143), Pad::kWeb, "subject-1");
  step(RowOf(263, 40147), Pad::kWeb, "subject-2-inserted");
  step(RowOf(263, 40144), Pad::kNone, "subject-3-closed");

  const Email mail = StoredAsDraft(sheet, 181);
  const std::wstring body = mail.body;
  const auto pictograph = [](wchar_t c) { return c >= 0xE000 && c <= 0xF8FF; };
  ASSERT_GE(body.size(), 5u) << Utf8(body);
  EXPECT_EQ(body.substr(0, 1), L"a") << Utf8(body);
  EXPECT_TRUE(pictograph(body[1]) && pictograph(body[2])) << Utf8(body);
  EXPECT_EQ(body.substr(3, 2), L"bc") << Utf8(body);
  const std::wstring subject = mail.subject;
  ASSERT_EQ(subject.size(), 4u) << Utf8(subject);
  EXPECT_EQ(subject.substr(0, 3), L"run");
  EXPECT_TRUE(pictograph(subject[3])) << Utf8(subject);
}

// The sent list's soft keys and menu (164) on its first mail: 開く and 編集
// open a page (left by Back, its question's default keeping a draft),
// 再送信 sends a copy to the server, 操作 holds the list kind's items
// (保護), 削除 asks.
TEST_F(CommandRunPads, TheSentListsPagesAndQuestions) {
  if (IsSkipped()) return;
  StartOnSendBox();
  HWND list = OpenList(1);
  ASSERT_NE(list, nullptr);
  Keep("command-pads-sent-list.png");
  for (unsigned item : {40130u, 40189u, 40214u, 2528u}) {
    Focus();
    In().Key(XK_Home);
    if (item == 40214) {
      ExpectSent(RowOf(164, item));
      if (HasFatalFailure()) return;
      continue;
    }
    const size_t stored = CountStored(kAccount, sent_);
    ExpectUp(RowOf(164, item), [&] { ChooseByKeys(RowOf(164, item)); });
    if (HasFatalFailure()) return;
    EXPECT_EQ(CountStored(kAccount, sent_), stored) << "the question's default deleted";
  }
  Focus();
  In().Key(XK_Home);
  ExpectChanged(RowOf(189, 40115), [&] { ChooseKindItem(189, 40115); }, Settled(pid_));
  std::unique_ptr<QvAccountInfoInterface> account(QvAccountInfoInterface::OpenAccountInfo(kAccount, L""));
  std::unique_ptr<QvStorageInterface> storage(account ? account->OpenStorage() : nullptr);
  std::unique_ptr<QvFolderInterface> folder(storage ? storage->OpenFolder(sent_) : nullptr);
  std::vector<unsigned long> ids;
  ASSERT_TRUE(folder && folder->GetMessageIds(&ids));
  int protectedCount = 0;
  for (unsigned long id : ids) {
    std::unique_ptr<QvMessageInterface> m(folder->OpenMessage(id));
    QvMessageInterface::Attributes a;
    a.mask = QvMessageInterface::kIsProtected;
    protectedCount += m && m->GetAttributes(&a) && a.isProtected;
  }
  EXPECT_EQ(protectedCount, 1) << "操作 > 保護 protects the selected mail";
}

// The sent list's orders and marking modes: each order puts the three
// mails otherwise on the screen, 未読を先頭に表示 lifts the unread one and
// takes it back; each marking mode changes the bar and its キャンセル (192)
// leaves it.
void CommandRunPads::OrdersAndMarkingModes(int place, int menu) {
  if (IsSkipped()) return;
  StartOnSendBox();
  HWND list = OpenList(place);
  ASSERT_NE(list, nullptr);
  Shot now = Settled(pid_);
  for (unsigned item : {40133u, 40132u, 40131u, 40211u, 40211u}) {
    now = ExpectChanged(RowOf(menu, item), [&] { ChooseByKeys(RowOf(menu, item)); }, now);
  }
  for (unsigned item : {40209u, 40212u, 40104u}) {
    Focus();
    In().Key(XK_Home);
    const Shot plain = Settled(pid_);
    ExpectChanged(RowOf(menu, item), [&] { ChooseByKeys(RowOf(menu, item)); }, plain);
    const Shot left = ExpectChanged(RowOf(192, 2), [&] { ChooseByKeys(RowOf(192, 2)); }, Settled(pid_));
    EXPECT_EQ(Differing(plain, left, 0, plain.height), 0) << "キャンセル left the list as it was";
  }
  EXPECT_TRUE(IsWindow(list));
}

TEST_F(CommandRunPads, TheSentListsOrdersAndMarkingModes) { OrdersAndMarkingModes(1, 164); }
TEST_F(CommandRunPads, TheReceiveListsOrdersAndMarkingModes) { OrdersAndMarkingModes(0, 163); }

// The outbox's list: the unsent kind's 操作 (191) from the bar, its
// エクスポート from the menu a held row brings up (161), then 送信 sends
// the waiting mail through postfix.
TEST_F(CommandRunPads, TheOutboxListsOperationsHeldMenuAndSend) {
  if (IsSkipped()) return;
  StartOnSendBox();
  HWND list = OpenList(3);
  ASSERT_NE(list, nullptr);
  Keep("command-pads-outbox-list.png");
  for (unsigned item : {40103u, 40112u, 40210u}) {
    Focus();
    In().Key(XK_Home);
    ExpectUp(RowOf(191, item), [&] { ChooseKindItem(191, item); });
    if (HasFatalFailure()) return;
  }
  EXPECT_EQ(CountStored(kAccount, outbox_), 1u) << "すべて削除's question deleted by its default";
  // A long press on the first row.
  const CommandRow& held = RowOf(191, 40103);
  ExpectUp(held, [&] {
    std::vector<int> into = PathOfRow(RowOf(161, 40095));
    ASSERT_FALSE(into.empty());
    const std::vector<int> own = PathOfRow(held);
    into.back() = own.back();
    In().Drag(Current(), std::vector<std::pair<int, int>>(80, {200, 135}));
    ASSERT_TRUE(Within(std::chrono::seconds(10), [&] { return MenuOpen(); })) << "no menu for the held row";
    Keep("command-pads-161-held.png");
    Steps(into, 1);
    chosen_.insert(&RowOf(161, 40095));
  });
  Focus();
  In().Key(XK_Home);
  const auto before = Windows();
  ChooseByKeys(RowOf(164, 40125));
  const std::vector<std::string> got = PostfixPeer::Shared().WaitForMail(1);
  ASSERT_EQ(got.size(), 1u) << Tail(ReadFile(log_)) << PostfixPeer::Shared().Log();
  EXPECT_NE(got[0].find("Subject: queued"), std::string::npos) << got[0].substr(0, 600);
  EXPECT_TRUE(Within(std::chrono::seconds(20), [&] { return HasNotice(Added(before)); }))
      << "no notice after the send; up: " << Titles(Windows());
  Keep("command-pads-164-40125-sent.png");
  BackTo(before);
  EXPECT_TRUE(Within(std::chrono::seconds(20), [&] { return CountStored(kAccount, outbox_) == 0; }))
      << "the sent mail stayed in the outbox";
}

// The body's held menu (159) and the To field's (180), their clipboard
// items by the keys over a selection: the body's last letter copied, put
// in twice, cut and put in again; the To field's address cut (the field
// empties) and put back. 既存の連絡先に追加... brings its chooser up.
TEST_F(CommandRunPads, TheBodyAndAddressFieldsClipboardMenus) {
  if (IsSkipped()) return;
  HWND sheet = StartCompose(false);
  ASSERT_NE(sheet, nullptr) << Tail(ReadFile(log_));
  TypeInBody("ab");
  // The right button over the body: the caret and the selection stay.
  const auto bodyMenu = [&](unsigned item) {
    ChooseFromPopupAt(RowOf(159, item), [&] { In().RightTapAt(Current(), 300, 300); });
    Keep("command-pads-159-" + std::to_string(item) + ".png");
  };
  CopyPasteCut(bodyMenu);  // "abbb"

  // The To field: its address selected whole, then the menu of a hold on it.
  const auto toMenu = [&](unsigned item, bool select) {
    In().Tap(Current(), 300, kToY);
    if (select) {
      Focus();
      In().Key(XK_Home);
      In().Key(XK_End, true);
    }
    // Held: the right button a while after the tap, as the desktop gives a hold.
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    ChooseFromPopupAt(RowOf(180, item), [&] { In().RightTapAt(Current(), 300, kToY); });
    return Keep("command-pads-180-" + std::to_string(item) + ".png");
  };
  const Shot shown = Settled(pid_);
  toMenu(57634, true);
  const Shot cut = toMenu(57635, true);
  EXPECT_GT(Differing(shown, cut, kToY - 16, kToY + 16), 100) << "切り取り left the address in the field";
  const Shot back = toMenu(57637, false);
  EXPECT_GT(Differing(cut, back, kToY - 16, kToY + 16), 100) << "貼り付け put nothing in the field";
  ExpectUp(RowOf(180, 40136), [&] { toMenu(40136, false); });

  const Email mail = StoredAsDraft(sheet, 181);
  EXPECT_EQ(Utf8(mail.body).substr(0, 4), "abbb") << Utf8(mail.body);
  std::string to;
  for (const std::wstring& address : mail.to) to += Utf8(address) + " ";
  EXPECT_EQ(to, "shop@example.jp ");
}

// The histories from the page's menu: 送信履歴's キャンセル (287) takes
// nothing, 受信履歴's 選択 puts the chosen address in the To field.
TEST_F(CommandRunPads, TheHistoriesTakeAnAddressOrNothing) {
  if (IsSkipped()) return;
  ASSERT_TRUE(MakeRunAccount(kAccount, nullptr, nullptr, "", &trays_));
  {
    std::unique_ptr<QvAccountInfoInterface> info(QvAccountInfoInterface::OpenAccountInfo(kAccount, L""));
    ASSERT_TRUE(info);
    MailHistory history;
    st_MAILHISTORYDATA received{"20261209080500", "friend@example.jp"}, sent{"20261210123000", "clerk@example.jp"};
    ASSERT_EQ(history.RegistRecvHistoryData(&received, info.get()), 0);
    ASSERT_EQ(history.RegistSendHistoryData(&sent, info.get()), 0);
  }
  HWND sheet = StartCompose(false);
  ASSERT_NE(sheet, nullptr) << Tail(ReadFile(log_));
  // A history, then one of its soft keys: the history goes.
  const auto history = [&](unsigned item, const wchar_t* title, unsigned key) {
    In().Tap(Current(), 300, kToY);
    ChooseByKeys(RowOf(181, item));
    ASSERT_TRUE(AwaitTitled(title)) << Tail(ReadFile(log_));
    HWND window = Titled(title);
    Keep("command-pads-287-" + std::to_string(key) + ".png");
    ChooseByKeys(RowOf(287, key));
    EXPECT_TRUE(AwaitGone(window)) << RowName(RowOf(287, key));
    Keep("command-pads-287-" + std::to_string(key) + "-left.png");
  };
  history(40215, L"送信履歴", 40221);
  history(40220, L"受信履歴", 40222);
  const Email mail = StoredAsDraft(sheet, 181);
  std::string to;
  for (const std::wstring& address : mail.to) to += Utf8(address) + " ";
  EXPECT_NE(to.find("friend@example.jp"), std::string::npos) << to;
  EXPECT_EQ(to.find("clerk@example.jp"), std::string::npos) << to;
}

// The file chooser from the page menu's ファイル添付...: its views,
// selection and new-folder items (140) by taps on its soft keys, 上へ last;
// then a file chosen in it goes with the mail.
TEST_F(CommandRunPads, TheFileChoosersMenu) {
  if (IsSkipped()) return;
  HWND sheet = StartCompose(false);
  ASSERT_NE(sheet, nullptr) << Tail(ReadFile(log_));
  std::filesystem::create_directories(root_ + "/My Documents");
  std::ofstream(root_ + "/My Documents/note.txt") << "attached note\r\n";
  // The chooser up through `choose`; the windows before it.
  const auto openChooser = [&](const std::function<void()>& choose, const std::string& shot) {
    const auto before = Windows();
    choose();
    EXPECT_TRUE(Within(std::chrono::seconds(20), [&] { return !Added(before).empty(); }))
        << "no file chooser\n" << Tail(ReadFile(log_));
    Keep("command-pads-" + shot + ".png");
    return before;
  };
  const auto fromMenu = [&] { ChooseByKeys(RowOf(181, 40070)); };
  auto before = openChooser(fromMenu, "181-40070");
  Shot now = Settled(pid_);
  for (unsigned item : {40062u, 40061u, 40206u, 40063u}) {
    now = ExpectChanged(RowOf(140, item), [&] { ChooseByTaps(RowOf(140, item)); }, now);
  }
  {
    const auto inChooser = Windows();
    ExpectUp(RowOf(140, 40060), [&] { ChooseByTaps(RowOf(140, 40060)); });
    EXPECT_EQ(Windows(), inChooser);
  }
  now = ExpectChanged(RowOf(140, 40058), [&] { ChooseByTaps(RowOf(140, 40058)); }, Settled(pid_));
  BackTo(before);

  // Chosen again, the note taken.
  before = openChooser(fromMenu, "181-40070-again");
  In().Tap(Current(), kFileX, kFileY);  // the note
  Keep("command-pads-140-chosen.png");
  In().Tap(Current(), 425, 27);  // OK
  EXPECT_TRUE(Within(std::chrono::seconds(20), [&] { return Added(before).empty(); })) << Titles(Added(before));
  Keep("command-pads-attached.png");
  const Email mail = StoredAsDraft(sheet, 181);
  ASSERT_EQ(mail.attachments.size(), 1u);
  EXPECT_EQ(Utf8(mail.attachments.front().displayName), "note.txt");
}

// The decorated page's 編集・形式 (158, shown in the menu's first popup) over
// the body's last letter: copied, put in twice, cut, put in again, and the
// last one deleted; the stored HTML holds what is left.
TEST_F(CommandRunPads, TheDecoratedPagesClipboardItems) {
  if (IsSkipped()) return;
  HWND sheet = StartCompose(true);
  ASSERT_NE(sheet, nullptr) << Tail(ReadFile(log_));
  TypeInBody("ab");
  // The page menu's popup that 158 fills.
  for (const CommandRow& r : kCommands) {
    if (r.resource == 182 && r.item == 40095 && std::wstring(r.popup) == L"編集・形式") chosen_.insert(&r);
  }
  const auto choose = [&](unsigned item) {
    ChooseByKeys(RowOf(158, item), {1, 0});
    Keep("command-pads-158-" + std::to_string(item) + ".png");
  };
  CopyPasteCut(choose);  // "abbb"
  SelectLastLetter();
  choose(40092);  // "abb"
  const Email mail = StoredAsDraft(sheet, 182);
  const std::string html = Utf8(mail.htmlBody);
  EXPECT_NE(html.find(">abb<"), std::string::npos) << html;
}

// A reply to a received mail: its 引用挿入 (181) puts the quoted mail in
// the body, which the draft left by Back keeps.
TEST_F(CommandRunPads, TheReplysQuotation) {
  if (IsSkipped()) return;
  StartOnSendBox();
  HWND list = OpenList(0);
  ASSERT_NE(list, nullptr);
  const size_t drafts = CountStored(kAccount, trays_.drafts);
  Focus();
  In().Key(XK_Home);
  const auto before = Windows();
  ChooseByKeys(RowOf(163, 40189));  // 返信
  ASSERT_TRUE(Within(std::chrono::seconds(20), [&] { return !Added(before).empty(); })) << Tail(ReadFile(log_));
  Settled(pid_);
  In().Tap(Current(), 200, 600);  // into the body
  ExpectChanged(RowOf(181, 40138), [&] { ChooseByKeys(RowOf(181, 40138)); }, Settled(pid_));
  BackTo(before);
  ASSERT_EQ(CountStored(kAccount, trays_.drafts), drafts + 1) << "Back's question keeps the reply";
  const std::vector<std::string> kept = RawStored(kAccount, trays_.drafts);
  EXPECT_TRUE(std::any_of(kept.begin(), kept.end(), [](const std::string& raw) {
    return raw.find("> body") != std::string::npos || raw.find(">body") != std::string::npos;
  })) << (kept.empty() ? "" : kept.back());
}

// A new account's name page (150) left by its キャンセル: the page goes and
// no account sheet follows.
TEST_F(CommandRunPads, TheNewAccountNamePagesCancel) {
  if (IsSkipped()) return;
  StartOnSendBox();
  In().Tap(Current(), 100, 357);  // 設定
  ASSERT_TRUE(AwaitTitled(L"設定")) << Tail(ReadFile(log_));
  Settled(pid_);
  In().Tap(Current(), 140, 219);  // アカウント設定
  ASSERT_TRUE(AwaitTitled(L"アカウント一覧")) << Tail(ReadFile(log_));
  Settled(pid_);
  In().Tap(Current(), 124, 640);  // 新規作成
  ASSERT_TRUE(AwaitTitled(L"アカウント名入力")) << Tail(ReadFile(log_));
  HWND page = Titled(L"アカウント名入力");
  Settled(pid_);
  In().Type("spare");
  Keep("command-pads-150-name.png");
  ChooseByKeys(RowOf(150, 2));
  EXPECT_TRUE(AwaitGone(page)) << "キャンセル left the name page up";
  Keep("command-pads-150-2.png");
  EXPECT_FALSE(Within(std::chrono::seconds(3), [&] { return Titled(L"設定：spare") != nullptr; }));
  EXPECT_TRUE(Titled(L"アカウント一覧"));
}

// 範囲選択 on the compose page's body steps a selection mode: first its bar
// (176) while the arrows move the caret, then, with 176's 範囲選択終了, the
// anchored bar (177) while the arrows stretch the selection. 177's 切り取り
// cuts what was stretched over (the mode stays), its 範囲選択終了 ends the
// mode; 176's コピー copies a selection made before. The stored body says
// what went.
TEST_F(CommandRunPads, TheSelectionModesBars) {
  if (IsSkipped()) return;
  HWND sheet = StartCompose(false);
  ASSERT_NE(sheet, nullptr) << Tail(ReadFile(log_));
  TypeInBody("abc");
  const Shot page = Settled(pid_);
  // The bar changed to another one (the page's own when `back`).
  const auto bar = [&](const CommandRow& r, bool back) {
    ChooseByKeys(r);
    const Shot now = Keep("command-pads-" + std::to_string(r.resource) + "-" + std::to_string(r.item) + ".png");
    if (back) {
      EXPECT_EQ(Differing(page, now, 745, 800), 0) << RowName(r) << ": the page's bar is not back";
    } else {
      EXPECT_GT(Differing(page, now, 745, 800), 100) << RowName(r) << ": the bar stayed the page's";
    }
    return now;
  };
  Focus();
  In().Key(XK_Home);
  In().Key(XK_Right);
  const Shot selecting = bar(RowOf(181, 40124), false);
  const Shot anchored = bar(RowOf(176, 40124), false);
  EXPECT_GT(Differing(selecting, anchored, 745, 800), 100) << "176's 範囲選択終了 did not anchor";
  Focus();
  In().Key(XK_Right);  // "b"
  const Shot cut = bar(RowOf(177, 57635), false);  // "ac"; the mode stays
  EXPECT_GT(Differing(anchored, cut, 255, 300), 0) << "切り取り left the body as it was";
  bar(RowOf(177, 40124), true);
  // "a" selected, then copied from the selection bar and put in at the end.
  Focus();
  In().Key(XK_Home);
  In().Key(XK_Right, true);
  bar(RowOf(181, 40124), false);
  ChooseByKeys(RowOf(176, 57634));
  Keep("command-pads-176-57634.png");
  // Out of the mode (it stays after a copy): anchored, then ended.
  bar(RowOf(176, 40124), false);
  bar(RowOf(177, 40124), true);
  Focus();
  In().Key(XK_End);
  ChooseFromPopupAt(RowOf(159, 57637), [&] { In().RightTapAt(Current(), 300, 300); });  // 貼り付け
  const Email mail = StoredAsDraft(sheet, 181);
  EXPECT_EQ(Utf8(mail.body).substr(0, 3), "aca") << Utf8(mail.body);
}

// A text mail given a handwriting page (157's 手書きを追加, answered yes):
// its text page's 編集・形式 (285) over the body's last letter, as on the
// decorated page; the stored body holds what is left.
TEST_F(CommandRunPads, TheTextPageBesideAHandwritingPageClipboardItems) {
  if (IsSkipped()) return;
  HWND sheet = StartCompose(false);
  ASSERT_NE(sheet, nullptr) << Tail(ReadFile(log_));
  TypeInBody("ab");
  ChooseByKeys(RowOf(157, 40185), {1, 0});  // 手書きを追加
  AnswerYes();
  Keep("command-pads-285-handwriting.png");
  In().Tap(Current(), 130, 720);  // the 本文 tab
  Settled(pid_);
  In().Tap(Current(), 300, 290);  // into the body
  const auto choose = [&](unsigned item) {
    ChooseByKeys(RowOf(285, item), {1, 0});
    Keep("command-pads-285-" + std::to_string(item) + ".png");
  };
  CopyPasteCut(choose);  // "abbb"
  SelectLastLetter();
  choose(40092);  // "abb"
  const Email mail = StoredAsDraft(sheet, 181);
  EXPECT_EQ(Utf8(mail.body).substr(0, 3), "abb") << Utf8(mail.body);
  EXPECT_EQ(Utf8(mail.body).find("abbb"), std::string::npos) << Utf8(mail.body);
}

}  // namespace
