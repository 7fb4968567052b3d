// The reading page's tap-and-hold menus chosen in the real program as a
// person chooses them: the stylus pressed on a link, an address, the body's
// text or an attached file and kept still until the menu comes up (155,
// 156, 179, 152), the item then taken by the menu's arrow keys. Each row's
// effect is looked for where it lands: the clipboard by what a reply's
// subject gets from 貼り付け, the contacts in the device's phone book, the
// desktop's hand-offs by what its stand-in of "xdg-open" was given, the
// saved files on the device root. 残りを受信 (173, 260) fetches the rest of
// a mail the account received in part from the tests' dovecot.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/public/content/Email.h"
#include "engine/public/content/EmlCompose.h"
#include "platform/imaging/Imaging.h"
#include "platform/pim/Pim.h"
#include "platform/registry/Registry.h"
#include "platform/registry/ScopedRegKey.h"
#include "tests/app/commands/CommandRuns.h"
#include "tests/app/display/CommandRun.h"

namespace {

using namespace qv::test;

constexpr const char* kUrl = "http://www.example.jp/page";
constexpr const char* kLinkMail = "info@example.jp";
constexpr const char* kNumber = "0312345678";
constexpr const wchar_t* kKnownLast = L"既存";  // the contact 既存の連絡先に追加 picks

// The reading page, upright: the body's first line, the height of a line,
// the From field.
constexpr int kBodyX = 60;
constexpr int kBodyY = 206;
constexpr int kLine = 26;
constexpr int kFromY = 104;
// The mail with a file: its To field's second address (on the field's
// second line), the file's row, and the body below it.
constexpr int kSecondToX = 150;
constexpr int kSecondToY = 163;
constexpr int kAttachX = 110;
constexpr int kAttachY = 232;
constexpr int kWordsY = 264;
// A point on the decorated mail's picture.
constexpr int kPictureX = 100;
constexpr int kPictureY = 270;
// The reply's subject field.
constexpr int kReplySubjectY = 204;

class CommandRunHold : public CommandRunBase {
 protected:
  // Each row CommandRuns.h gives this run was chosen by it.
  void TearDown() override {
    if (!IsSkipped() && !HasFatalFailure()) {
      const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
      const std::string run = std::string(info->test_suite_name()) + "." + info->name();
      for (const CommandRow* r : RowsChosenBy(run)) {
        EXPECT_TRUE(chosen_.count(Name(*r))) << run << " did not choose " << Name(*r);
      }
    }
    CommandRunBase::TearDown();
  }

  static const CommandRow& Held(int resource, const wchar_t* popup, unsigned item) {
    for (const CommandRow& c : kCommands) {
      if (c.resource == resource && c.item == item && std::wstring(c.popup) == popup) return c;
    }
    ADD_FAILURE() << "no row " << resource << " " << item;
    return kCommands[0];
  }

  // A desktop whose "xdg-open" writes down what it is handed, the package
  // installed, the account without peers (or over `pop` as `user`), and the
  // phone book with one contact; the mails stored, each newer than the one
  // before; the program started.
  static constexpr unsigned kPartLines = 5;
  void Start(const std::vector<std::string>& mails, DovecotPeer* pop = nullptr, const std::string& user = "") {
    std::vector<std::string> env = {"PATH=" + DesktopStandIn()};
    ASSERT_EQ(WaitEnd(StartInstaller(root_), std::chrono::seconds(20)), 0);
    ASSERT_TRUE(MakeRunAccount(kAccount, nullptr, pop, user, &trays_));
    if (pop) {
      // Only the first lines of a longer mail are received; it stays on the server.
      std::unique_ptr<QvAccountInfoInterface> account(QvAccountInfoInterface::OpenAccountInfo(kAccount, L""));
      ASSERT_NE(account, nullptr);
      QvAccountInfoInterface::Attributes s;
      s.Select(QvAccountInfoInterface::Attributes::kPartialRetrievingEnabled);
      s.Select(QvAccountInfoInterface::Attributes::kPartialRetrievingLines);
      s.Select(QvAccountInfoInterface::Attributes::kMessageLeavingEnabled);
      s.bPartialRetrievingEnabled = true;
      s.uiPartialRetrievingLines = kPartLines;
      s.bMessageLeavingEnabled = true;
      ASSERT_TRUE(account->SetAccountInfoAttributes(s));
      const std::string cas = root_ + "/cas.pem";
      std::ofstream(cas, std::ios::binary) << ReadFile(pop->CaFile());
      env.push_back("SSL_CERT_FILE=" + cas);
    }
    {
      qv::pim::PimApplication book;
      ASSERT_TRUE(book.Logon());
      qv::pim::Contact known;
      known.lastName = kKnownLast;
      known.firstName = L"太郎";
      known_ = book.Add(known);
      ASSERT_NE(known_, 0u);
    }
    for (size_t i = 0; i < mails.size(); ++i) ASSERT_TRUE(StoreMail(mails[i], static_cast<WORD>(i)));
    log_ = root_ + "/program.log";
    pid_ = StartProgram(root_, log_, {}, env);
    ASSERT_GT(pid_, 0);
    ASSERT_TRUE(LauncherShown()) << ReadFile(log_);
  }
  // A received mail in the receive box, the later the greater `order`.
  bool StoreMail(const std::string& raw, WORD order) {
    std::unique_ptr<QvAccountInfoInterface> account(QvAccountInfoInterface::OpenAccountInfo(kAccount, L""));
    std::unique_ptr<QvStorageInterface> storage(account ? account->OpenStorage() : nullptr);
    std::unique_ptr<QvFolderInterface> box(storage ? storage->OpenFolder(trays_.box) : nullptr);
    if (!box) return false;
    std::string copy = raw;
    Email mail;
    if (!EmlCompose().Decode(&mail, &copy)) return false;
    QvMessageInterface::Attributes a;
    a.mask = QvMessageInterface::kKind | QvMessageInterface::kDate | QvMessageInterface::kIsHtml |
             QvMessageInterface::kListFields;
    a.kind = QvMessageInterface::kReceived;
    a.isHtml = raw.find("text/html") != std::string::npos;
    a.date = a.listTime = SYSTEMTIME{2026, 12, 5, 11, 9, order, 0, 0};
    a.listText1 = L"me@example.com";
    a.listText2 = a.listShort1 = mail.fromAddress;
    a.listShort2 = mail.subject;
    unsigned long id = 0;
    return box->CreateMessage(&id, a, raw);
  }
  // The program started on `mail`, which is opened from the receive list
  // and kept as `shot`; the reading page's window.
  HWND StartReading(const std::string& mail, const std::string& shot) {
    Start({mail});
    if (HasFatalFailure()) return nullptr;
    HWND page = OpenNewest();
    Keep(Settled(pid_), OutputPath(shot));
    return page;
  }
  // The receive list's newest mail opened; its window.
  HWND OpenNewest() {
    if (OpenReceiveList() == nullptr) return nullptr;
    listWindows_ = Windows();
    HWND page = OpenNewestMail();
    Settled(pid_);
    return page;
  }

  // The stylus pressed at (x, y) and kept still there until the menu came
  // up, then let go; the menu kept as a PNG.
  void HoldAt(int x, int y, const std::string& shot) {
    In().Drag(Current(), std::vector<std::pair<int, int>>(60, {x, y}));
    ASSERT_TRUE(Within(std::chrono::seconds(10), [&] { return MenuOpen(); })) << "no menu on the hold\n"
                                                                             << Tail(ReadFile(log_));
    Keep(Settled(pid_), OutputPath(shot));
  }
  // The row's item from the menu a hold at (x, y) brings up, by the keys.
  void ChooseHeld(const CommandRow& r, int x, int y) {
    const std::vector<int> path = PathOfRow(r);
    ASSERT_EQ(path.size(), 2u) << Name(r);
    HoldAt(x, y, "command-hold-" + std::to_string(r.resource) + "-" + Utf8(r.popup) + "-" + std::to_string(r.item) +
                     "-menu.png");
    if (HasFatalFailure()) return;
    Focus();
    In().Key(XK_Home);
    for (int i = 0; i < path[1]; ++i) In().Key(XK_Down);
    In().Key(XK_Return);
    chosen_.insert(Name(r));
  }

  // The row chosen, and the question that follows answered はい.
  void ChooseHeldAndAgree(const CommandRow& r, int x, int y) {
    ChooseHeld(r, x, y);
    ASSERT_TRUE(Up(L"確認")) << Tail(ReadFile(log_));
    Keep(Settled(pid_), OutputPath(Shotname(r)));
    In().Tap(Current(), 173, 468);  // はい
  }
  // A file chooser over the windows of `before` (it names its purpose
  // inside, under the program's title).
  bool ChooserUp(const std::map<HWND, std::wstring>& before) {
    return Within(std::chrono::seconds(20), [&] {
      const auto added = Added(before);
      return added.size() == 1 && !IsBox(added.begin()->second);
    });
  }

  // The clipboard's text, as a reply's subject takes it: the reply (the
  // page's left soft key) gets the clipboard at its subject's end from its
  // menu's 貼り付け and is kept as a draft; the subject it was kept with.
  std::string PastedIntoAReply() {
    const auto reading = Windows();
    const size_t drafts = RawStored(kAccount, trays_.drafts).size();
    Focus();
    In().Key(XK_F1);  // 返信
    std::map<HWND, std::wstring> added;
    EXPECT_TRUE(Within(std::chrono::seconds(20), [&] { return !(added = Added(reading)).empty(); }))
        << Tail(ReadFile(log_));
    if (added.empty()) return "";
    HWND sheet = added.begin()->first;
    Settled(pid_);
    In().Tap(Current(), 300, kReplySubjectY);
    Focus();
    In().Key(XK_End);
    ChooseInside(RowOf(157, 57637), {1, 0});  // 編集, 貼り付け
    Keep(Settled(pid_), OutputPath("command-hold-pasted-" + std::to_string(++shots_) + ".png"));
    Walk({1, 1});  // 下書き保存
    EXPECT_TRUE(Within(std::chrono::seconds(20), [&] { return !IsWindow(sheet); })) << Tail(ReadFile(log_));
    StepBackTo(reading);
    std::vector<std::string> stored = RawStored(kAccount, trays_.drafts);
    EXPECT_EQ(stored.size(), drafts + 1);
    if (stored.size() != drafts + 1) return "";
    Email mail;
    EXPECT_TRUE(EmlCompose().Decode(&mail, &stored.back()));
    return Utf8(mail.subject);
  }
  // Copy: the clipboard holds `text`.
  void ExpectCopied(const CommandRow& r, int x, int y, const std::string& text) {
    SCOPED_TRACE(Name(r));
    const auto before = Windows();
    ChooseHeld(r, x, y);
    if (HasFatalFailure()) return;
    Keep(Settled(pid_), OutputPath(Shotname(r)));
    EXPECT_FALSE(MenuOpen()) << "the menu stayed open";
    EXPECT_TRUE(Added(before).empty()) << Titles(Added(before));
    StepBackTo(before);
    const std::string subject = PastedIntoAReply();
    EXPECT_NE(subject.find(text), std::string::npos) << "the clipboard's text is not what was copied: " << subject;
  }

  // The contact of `oid` as the phone book has it now.
  static qv::pim::Contact ContactOf(CEOID oid) {
    qv::pim::PimApplication book;
    std::optional<qv::pim::Contact> c = book.Logon() ? book.GetItemFromOid(oid) : std::nullopt;
    return c ? *c : qv::pim::Contact{};
  }
  // Every contact of the phone book.
  static std::vector<qv::pim::Contact> Contacts() {
    std::vector<qv::pim::Contact> all;
    qv::pim::PimApplication book;
    std::optional<qv::pim::ItemCollection> items = book.Logon() ? book.Items(olFolderContacts) : std::nullopt;
    for (int i = 1; items && i <= items->Count(); ++i) all.push_back(*items->Item(i));
    return all;
  }
  // 連絡先に新規登録 (a new contact holds the text in `field`) and 既存の
  // 連絡先に追加... (the phone book's chooser comes up; its contact, chosen,
  // gets the text), each told by a notice.
  void ExpectSavedToContacts(int resource, const wchar_t* popup, int x, int y, CEPROPID field,
                             const std::string& text) {
    const std::wstring wide(text.begin(), text.end());
    const auto holds = [&](const qv::pim::Contact& c) {
      std::wstring value;
      if (field == PIMPR_EMAIL1_ADDRESS) return c.email[0] == wide || c.email[1] == wide || c.email[2] == wide;
      return c.GetProp(field, &value) && value == wide;
    };
    {
      const CommandRow& r = Held(resource, popup, 40066);
      SCOPED_TRACE(Name(r));
      const size_t had = Contacts().size();
      Expect(r, nullptr, [&] { ChooseHeld(r, x, y); });
      const std::vector<qv::pim::Contact> now = Contacts();
      EXPECT_EQ(now.size(), had + 1);
      EXPECT_TRUE(std::any_of(now.begin(), now.end(), [&](const qv::pim::Contact& c) {
        return c.oid != known_ && holds(c);
      })) << "no new contact holds " << text;
    }
    {
      const CommandRow& r = Held(resource, popup, 40136);
      SCOPED_TRACE(Name(r));
      const auto before = Windows();
      ChooseHeld(r, x, y);
      if (HasFatalFailure()) return;
      HWND chooser = nullptr;
      ASSERT_TRUE(Within(std::chrono::seconds(20), [&] {
        return (chooser = FindWindowW(L"MSContactChooser", nullptr)) != nullptr;
      })) << "no chooser; up: " << Titles(Added(before)) << "\n" << Tail(ReadFile(log_));
      Keep(Settled(pid_), OutputPath(Shotname(r)));
      chosen_.insert(Name(r));
      // Listed by name: the contact just made has none and comes first,
      // 既存太郎 second; then the chooser's OK.
      In().Tap(Current(), 200, 160);
      In().Tap(Current(), 122, 762);
      EXPECT_TRUE(Within(std::chrono::seconds(20), [&] { return !IsWindow(chooser); }));
      EXPECT_TRUE(Within(std::chrono::seconds(10), [&] { return holds(ContactOf(known_)); }))
          << "the chosen contact did not get " << text;
      Keep(Settled(pid_), OutputPath(Shotname(r)));
      StepBackTo(before);
    }
  }

  void PartialRest(int menu, bool html);

  CEOID known_ = 0;
  std::set<std::string> chosen_;
  std::map<HWND, std::wstring> listWindows_;
};

// A plain mail whose body's lines are a web link, a mail link and a
// telephone number, each at the line's start.
std::string LinksMail() {
  return std::string("From: shop@example.jp\r\nTo: me@example.com\r\nSubject: links\r\n"
                     "Content-Type: text/plain; charset=us-ascii\r\n\r\n") +
         kUrl + "\r\n" + kLinkMail + "\r\n" + kNumber + "\r\n";
}

TEST_F(CommandRunHold, TheWebLinksMenu) {
  if (IsSkipped()) return;
  // The device's browser, whose favourites are shortcut files, is the one
  // the installer names, as on a fresh `make run` device.
  HWND page = StartReading(LinksMail(), "command-hold-links-page.png");
  ASSERT_NE(page, nullptr);
  const int y = kBodyY;
  // 開く: the whole link is asked about, then handed to the desktop.
  {
    const CommandRow& r = Held(155, L"URL", 40086);
    SCOPED_TRACE(Name(r));
    const auto before = Windows();
    ChooseHeldAndAgree(r, kBodyX, y);
    EXPECT_TRUE(Within(std::chrono::seconds(20), [&] { return ReadFile(handed_) == std::string(kUrl) + "\n"; }))
        << ReadFile(handed_) << Tail(ReadFile(log_));
    StepBackTo(before);
  }
  // お気に入りに追加: a shortcut in the favourites, told by a notice.
  {
    const CommandRow& r = Held(155, L"URL", 40065);
    Expect(r, page, [&] { ChooseHeld(r, kBodyX, y); });
    bool found = false;
    for (const auto& f : std::filesystem::recursive_directory_iterator(root_ + "/Windows")) {
      if (f.path().extension() == ".url") found |= ReadFile(f.path()).find(kUrl) != std::string::npos;
    }
    EXPECT_TRUE(found) << "no shortcut to " << kUrl;
  }
  ExpectCopied(Held(155, L"URL", 57634), kBodyX, y, kUrl);
  ExpectSavedToContacts(155, L"URL", kBodyX, y, PIMPR_WEB_PAGE, kUrl);
  EXPECT_TRUE(IsWindow(page));
}

TEST_F(CommandRunHold, TheMailLinksMenu) {
  if (IsSkipped()) return;
  HWND page = StartReading(LinksMail(), "command-hold-links-page.png");
  ASSERT_NE(page, nullptr);
  const int y = kBodyY + kLine;
  // メール作成: a new message to the link's address, kept as a draft.
  {
    const CommandRow& r = Held(155, L"メール", 40098);
    const size_t drafts = RawStored(kAccount, trays_.drafts).size();
    Expect(r, page, [&] { ChooseHeld(r, kBodyX, y); }, nullptr, [&] { Walk({1, 1}); });
    std::vector<std::string> stored = RawStored(kAccount, trays_.drafts);
    ASSERT_EQ(stored.size(), drafts + 1);
    Email mail;
    ASSERT_TRUE(EmlCompose().Decode(&mail, &stored.back()));
    ASSERT_EQ(mail.to.size(), 1u);
    EXPECT_EQ(Utf8(mail.to.front()), kLinkMail);
  }
  ExpectCopied(Held(155, L"メール", 57634), kBodyX, y, kLinkMail);
  ExpectSavedToContacts(155, L"メール", kBodyX, y, PIMPR_EMAIL1_ADDRESS, kLinkMail);
}

TEST_F(CommandRunHold, TheTelephoneLinksMenu) {
  if (IsSkipped()) return;
  HWND page = StartReading(LinksMail(), "command-hold-links-page.png");
  ASSERT_NE(page, nullptr);
  const int y = kBodyY + 2 * kLine;
  ExpectCopied(Held(155, L"電話", 57634), kBodyX, y, kNumber);
  ExpectSavedToContacts(155, L"電話", kBodyX, y, PIMPR_MOBILE_TELEPHONE_NUMBER, kNumber);
}

}  // namespace

namespace {

// A plain mail without links: words only in its body, a named sender, and
// a text file attached.
std::string WordsMail() {
  return "From: Hanako <hanako@example.jp>\r\nTo: me@example.com, second@example.jp\r\nSubject: words\r\n"
         "MIME-Version: 1.0\r\n"
         "Content-Type: multipart/mixed; boundary=\"b\"\r\n\r\n"
         "--b\r\nContent-Type: text/plain; charset=us-ascii\r\n\r\nplain words only\r\nnothing to follow\r\n"
         "--b\r\nContent-Type: text/plain; name=\"note.txt\"\r\n"
         "Content-Disposition: attachment; filename=\"note.txt\"\r\n\r\nattached text\r\n--b--\r\n";
}

TEST_F(CommandRunHold, TheTextAndAddressMenus) {
  if (IsSkipped()) return;
  HWND page = StartReading(WordsMail(), "command-hold-words-page.png");
  ASSERT_NE(page, nullptr);
  // すべて選択, then コピー: the clipboard holds the body's text.
  {
    const CommandRow& r = Held(156, L"テキスト", 2502);
    Expect(r, page, [&] { ChooseHeld(r, kBodyX + 40, kWordsY); });
  }
  ExpectCopied(Held(156, L"テキスト", 57634), kBodyX + 40, kWordsY, "plain words only");
  // The sender's address.
  {
    const CommandRow& r = Held(179, L"アドレス", 40098);
    const size_t drafts = RawStored(kAccount, trays_.drafts).size();
    Expect(r, page, [&] { ChooseHeld(r, 200, kFromY); }, nullptr, [&] { Walk({1, 1}); });
    std::vector<std::string> stored = RawStored(kAccount, trays_.drafts);
    ASSERT_EQ(stored.size(), drafts + 1);
    Email mail;
    ASSERT_TRUE(EmlCompose().Decode(&mail, &stored.back()));
    ASSERT_EQ(mail.to.size(), 1u);
    EXPECT_NE(Utf8(mail.to.front()).find("hanako@example.jp"), std::string::npos) << Utf8(mail.to.front());
  }
  ExpectCopied(Held(179, L"アドレス", 57634), 200, kFromY, "hanako@example.jp");
  ExpectSavedToContacts(179, L"アドレス", 200, kFromY, PIMPR_EMAIL1_ADDRESS, "hanako@example.jp");
  // The To field's second address: the one held is the one copied.
  ExpectCopied(Held(179, L"アドレス", 57634), kSecondToX, kSecondToY, "second@example.jp");
}

TEST_F(CommandRunHold, TheAttachmentsMenu) {
  if (IsSkipped()) return;
  HWND page = StartReading(WordsMail(), "command-hold-words-page.png");
  ASSERT_NE(page, nullptr);
  // 開く: asked, then the file handed to the desktop.
  {
    const CommandRow& r = Held(152, L"添付", 40102);
    SCOPED_TRACE(Name(r));
    const auto before = Windows();
    ChooseHeldAndAgree(r, kAttachX, kAttachY);
    std::string file;
    EXPECT_TRUE(Within(std::chrono::seconds(20), [&] {
      std::string handed = ReadFile(handed_);
      if (handed.empty()) return false;
      file = handed.substr(0, handed.find('\n'));
      if (file.rfind("file://", 0) == 0) file = file.substr(7);
      return ReadFile(file) == "attached text\r\n" || ReadFile(file) == "attached text";
    })) << "handed: " << ReadFile(handed_) << "\n" << Tail(ReadFile(log_));
    StepBackTo(before);
  }
  // 名前を付けて保存...: the chooser's OK keeps it under its own name.
  {
    const CommandRow& r = Held(152, L"添付", 57603);
    SCOPED_TRACE(Name(r));
    const auto before = Windows();
    ChooseHeld(r, kAttachX, kAttachY);
    ASSERT_TRUE(ChooserUp(before)) << Tail(ReadFile(log_));
    Keep(Settled(pid_), OutputPath(Shotname(r)));
    In().Tap(Current(), 425, 27);  // OK
    ASSERT_TRUE(Up(L"お知らせ")) << Tail(ReadFile(log_));
    Keep(Settled(pid_), OutputPath(Shotname(r)));
    StepBackTo(before);
    EXPECT_NE(ReadFile(root_ + "/My Documents/note.txt").find("attached text"), std::string::npos);
  }
}

}  // namespace
namespace {

// A decorated mail with a picture in its text.
std::string PictureMail() {
  std::vector<DWORD> blue(120 * 90, 0x0000FF);
  BitmapData data{120, 90, 120 * 4, PixelFormat32bppRGB, blue.data(), 0};
  std::vector<BYTE> jpeg;
  qv::EncodeJpeg(data, 90, &jpeg);
  return "From: c@example.jp\r\nTo: me@example.com\r\nSubject: picture\r\nMIME-Version: 1.0\r\n"
         "Content-Type: multipart/related; boundary=\"r\"\r\n\r\n"
         "--r\r\nContent-Type: text/html; charset=us-ascii\r\n\r\n"
         "<div>a picture</div><div><img src=\"cid:pic1@example.jp\"></div>\r\n"
         "--r\r\nContent-Type: image/jpeg; name=\"blue.jpg\"\r\nContent-ID: <pic1@example.jp>\r\n"
         "Content-Transfer-Encoding: base64\r\n\r\n" +
         Base64(std::string(jpeg.begin(), jpeg.end())) + "\r\n--r--\r\n";
}

// The files below a folder of the device root, by their paths.
std::set<std::string> FilesBelow(const std::string& folder) {
  std::set<std::string> files;
  std::error_code error;
  for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
       it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    if (it->is_regular_file()) files.insert(it->path().string());
  }
  return files;
}

TEST_F(CommandRunHold, ThePicturesMenuSavesIt) {
  if (IsSkipped()) return;
  HWND page = StartReading(PictureMail(), "command-hold-picture-page.png");
  ASSERT_NE(page, nullptr);
  const CommandRow& r = Held(155, L"画像", 40200);
  SCOPED_TRACE(Name(r));
  const auto before = Windows();
  const std::set<std::string> had = FilesBelow(root_ + "/My Documents");
  ChooseHeld(r, kPictureX, kPictureY);
  ASSERT_TRUE(ChooserUp(before)) << Tail(ReadFile(log_));
  Keep(Settled(pid_), OutputPath(Shotname(r)));
  In().Tap(Current(), 425, 27);  // OK
  ASSERT_TRUE(Up(L"お知らせ")) << Tail(ReadFile(log_));
  StepBackTo(before);
  std::vector<std::string> added;
  for (const std::string& f : FilesBelow(root_ + "/My Documents")) {
    if (!had.count(f)) added.push_back(f);
  }
  ASSERT_EQ(added.size(), 1u);
  const std::string saved = ReadFile(added[0]);
  EXPECT_EQ(saved.substr(0, 2), "\xFF\xD8") << added[0] << " is no JPEG";
}

// A mail of many lines on the server: a decorated one with `html`.
std::string LongMail(bool html) {
  std::string lines;
  for (int i = 1; i <= 30; ++i) lines += (html ? "<div>line " : "line ") + std::to_string(i) + (html ? "</div>\r\n" : "\r\n");
  return std::string("From: far@example.jp\r\nTo: me@example.com\r\nSubject: long\r\nMIME-Version: 1.0\r\n") +
         (html ? "Content-Type: text/html; charset=us-ascii\r\n\r\n" : "Content-Type: text/plain; charset=us-ascii\r\n\r\n") +
         lines;
}

// 残りを受信 of the page's menu `menu`: the account receives the mail's
// first lines from the launcher's 受信; the page of that part fetches the
// rest, and the store and the page have the whole text.
void CommandRunHold::PartialRest(int menu, bool html) {
  if (IsSkipped()) return;
  DovecotPeer& pop = DovecotPeer::Shared();
  ASSERT_TRUE(pop.Ready()) << pop.Error();
  const std::string user = pop.NewMailbox();
  pop.AddMessage(user, LongMail(html));
  Start({}, &pop, user);
  const auto launcher = Windows();
  ChooseByKeys(RowOf(165, 40117));  // メニュー, 受信
  ASSERT_TRUE(Within(std::chrono::seconds(40), [&] { return CountStored(kAccount, trays_.box) == 1; }))
      << Tail(ReadFile(log_));
  StepBackTo(launcher);
  const auto stored = [&] {
    std::vector<std::string> raw = RawStored(kAccount, trays_.box);
    return raw.empty() ? std::string() : raw[0];
  };
  ASSERT_NE(stored().find("line 1"), std::string::npos) << stored();
  ASSERT_EQ(stored().find("line 30"), std::string::npos) << "the whole mail came at once";
  HWND page = OpenNewest();
  ASSERT_NE(page, nullptr);
  const Shot part = Settled(pid_);
  Keep(part, OutputPath("command-hold-part-" + std::to_string(menu) + ".png"));
  const CommandRow r = RowOf(menu, 40094);
  SCOPED_TRACE(Name(r));
  const auto before = Windows();
  ChooseInside(r, {1});
  chosen_.insert(Name(r));
  EXPECT_TRUE(Within(std::chrono::seconds(40), [&] { return stored().find("line 30") != std::string::npos; }))
      << "the rest did not come\n" << Tail(ReadFile(log_));
  StepBackTo(before);
  EXPECT_TRUE(IsWindow(page)) << "the page went";
  const Shot whole = Settled(pid_);
  Keep(whole, OutputPath("command-hold-whole-" + std::to_string(menu) + ".png"));
  EXPECT_GT(Differing(part, whole, kBodyY, whole.height - 60), 0) << "the page shows what it showed";
  EXPECT_EQ(CountStored(kAccount, trays_.box), 1u);
}

TEST_F(CommandRunHold, TheRestOfAMailReceivedInPart) { PartialRest(173, false); }
TEST_F(CommandRunHold, TheRestOfADecoratedMailReceivedInPart) { PartialRest(260, true); }

}  // namespace
