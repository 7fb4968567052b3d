// Templates and pictures of a decorated mail in the real program, by taps
// and keys: a mail saved as a template through the palette's menu, under a
// name typed into the template chooser, then chosen again by that name and
// applied to a new mail; a picture inserted into the body through the image
// browser. Each state is kept as a PNG.
#include <filesystem>
#include <string>

#include "engine/public/content/Email.h"
#include "engine/public/content/EmlCompose.h"
#include "platform/base/WideText.h"
#include "tests/app/support/ProgramRoot.h"
#include "tests/platform/display/DisplayTest.h"
#include "tests/app/display/RunAccount.h"

#include "tests/app/display/ProgramRun.h"  // last: Xlib's macros

namespace {

using namespace qv::test;
constexpr const wchar_t* kAccount = L"仕事";
constexpr const wchar_t* kTitle = L"T-VELA4メール ";

class TemplateRun : public DisplayTest {
 protected:
  void TearDown() override {
    KillProgram(pid_);
    DisplayTest::TearDown();
  }
  Shot Keep(const std::string& name, const Shot* before = nullptr) {
    return KeepSettled(pid_, OutputPath(name), before);
  }
  // A decorated mail asked for with `subject`, `text` typed into its body,
  // then the decoration palette opened from the menu; each state kept as
  // "<shots>-N.png". The sheet, or null.
  HWND StartDecoratedToPalette(const std::string& subject, const std::string& text, const std::string& shots,
                               Shot* now) {
    if (!MakeRunAccount(kAccount, nullptr, nullptr, "", &trays_)) return nullptr;
    log_ = root_ + "/program.log";
    pid_ = StartProgram(root_, log_, {"mailto:shop@example.jp?subject=" + subject, "-d"});
    HWND sheet = AwaitWindow(kTitle, nullptr, L"Dialog");
    if (!sheet) return nullptr;
    *now = Keep(shots + "-1.png");
    XInput input;
    Tap(pid_, 120, 420);  // into the body
    input.Type(text);
    *now = Keep(shots + "-2.png", now);
    Tap(pid_, 360, 773);
    *now = Keep(shots + "-3.png", now);
    Tap(pid_, 325, 563);  // "文字装飾..."
    *now = Keep(shots + "-4.png", now);
    return sheet;
  }
  // An item of the palette's "その他" menu tapped at `itemY`; the menu and
  // what the item opened kept as `shots` numbered `first` and `first` + 1.
  void FromPaletteMenu(int itemY, const std::string& shots, int first, Shot* now) {
    Tap(pid_, 358, 618);  // the palette's "その他"
    *now = Keep(shots + "-" + std::to_string(first) + ".png", now);
    Tap(pid_, 315, itemY);
    *now = Keep(shots + "-" + std::to_string(first + 1) + ".png", now);
  }
  static constexpr int kSaveAsTemplate = 690;  // "テンプレートとして保存..."
  static constexpr int kApplyTemplate = 638;   // "テンプレートを適用..."
  // The mail stored as a draft from the menu; the one draft, decoded.
  Email StoredFromTheMenu(HWND sheet, const std::string& shot, Shot* now) {
    Tap(pid_, 360, 773);
    *now = Keep(shot, now);
    Tap(pid_, 325, 67);  // "下書き保存"
    Email mail;
    EXPECT_TRUE(Within(std::chrono::seconds(20), [&] { return !IsWindow(sheet); })) << Tail(ReadFile(log_));
    std::vector<std::string> drafts = RawStored(kAccount, trays_.drafts);
    EXPECT_EQ(drafts.size(), 1u);
    if (drafts.size() == 1) {
      EXPECT_TRUE(EmlCompose().Decode(&mail, &drafts[0]));
    }
    return mail;
  }
  pid_t pid_ = -1;
  std::string log_;
  RunTrays trays_;
};

TEST_F(TemplateRun, SavedUnderATypedNameAndChosenAgain) {
  if (IsSkipped()) return;
  XInput input;
  ASSERT_TRUE(input.Ready());
  Shot now;
  HWND sheet = StartDecoratedToPalette("tpl", "greeting", "template-run", &now);
  ASSERT_NE(sheet, nullptr) << Tail(ReadFile(log_));
  FromPaletteMenu(kSaveAsTemplate, "template-run", 5, &now);
  // A name the chooser refuses, then one it takes.
  Tap(pid_, 197, 121);
  input.Type("a.b");
  Tap(pid_, 425, 27);  // OK
  HWND refused = AwaitWindow(L"警告");
  now = Keep("template-run-7.png", &now);
  ASSERT_NE(refused, nullptr) << Tail(ReadFile(log_));
  Tap(pid_, 240, 465);  // its OK
  ASSERT_TRUE(Within(std::chrono::seconds(20), [&] { return !IsWindow(refused); }));
  Tap(pid_, 290, 121);
  for (int i = 0; i < 3; ++i) input.Key(XK_BackSpace);
  input.Type("hello.whm");
  now = Keep("template-run-8.png", &now);
  Tap(pid_, 425, 27);  // OK
  HWND saved = AwaitWindow(L"お知らせ");
  now = Keep("template-run-9.png", &now);
  ASSERT_NE(saved, nullptr) << Tail(ReadFile(log_));
  Tap(pid_, 240, 465);
  ASSERT_TRUE(Within(std::chrono::seconds(20), [&] { return !IsWindow(saved); }));
  const std::string folder = root_ + "/My Documents/テンプレート";
  EXPECT_TRUE(std::filesystem::exists(folder + "/hello.whm"));
  EXPECT_FALSE(std::filesystem::exists(folder + "/hello.whm.whm"));
  EXPECT_NE(ReadFile(folder + "/hello.whm").find("greeting"), std::string::npos);

  // More text, then the template chosen again by its name.
  Tap(pid_, 240, 420);
  input.Type("XYZ");
  now = Keep("template-run-10.png", &now);
  Tap(pid_, 360, 773);
  now = Keep("template-run-11.png", &now);
  Tap(pid_, 325, 563);  // "文字装飾..."
  now = Keep("template-run-12.png", &now);
  FromPaletteMenu(kApplyTemplate, "template-run", 13, &now);
  Tap(pid_, 173, 472);  // "はい"
  now = Keep("template-run-15.png", &now);
  Tap(pid_, 67, 305);  // the template, listed by its name
  now = Keep("template-run-16.png", &now);  // its preview
  Tap(pid_, 120, 773);                          // "決定"
  now = Keep("template-run-17.png", &now);
  // Stored as a draft: the body is the template's again.
  const Email mail = StoredFromTheMenu(sheet, "template-run-18.png", &now);
  const std::string html = qv::WideToUtf8(mail.htmlBody);
  EXPECT_NE(html.find("greeting"), std::string::npos) << html;
  EXPECT_EQ(html.find("XYZ"), std::string::npos) << html;
}

}  // namespace

namespace {

// A small JPEG for the picture browser.
std::string SmallPicture() {
  std::vector<DWORD> pixels(64 * 48, 0x2040C0);
  BitmapData data{64, 48, 64 * 4, PixelFormat32bppRGB, pixels.data(), 0};
  std::vector<BYTE> jpeg;
  qv::EncodeJpeg(data, 90, &jpeg);
  return std::string(jpeg.begin(), jpeg.end());
}

TEST_F(TemplateRun, PictureInsertedThroughThePalette) {
  if (IsSkipped()) return;
  const std::string pictures = root_ + "/My Documents/マイ ピクチャ";
  std::filesystem::create_directories(pictures);
  std::ofstream(pictures + "/blue.jpg", std::ios::binary) << SmallPicture();
  XInput input;
  ASSERT_TRUE(input.Ready());
  Shot now;
  HWND sheet = StartDecoratedToPalette("pic", "look", "picture-run", &now);
  ASSERT_NE(sheet, nullptr) << Tail(ReadFile(log_));
  Tap(pid_, 280, 565);  // the palette's picture button
  now = Keep("picture-run-5.png", &now);
  Tap(pid_, 67, 305);  // the picture
  now = Keep("picture-run-6.png", &now);
  Tap(pid_, 425, 27);  // OK
  now = Keep("picture-run-7.png", &now);
  // In the body: blue where the picture stands.
  int blue = 0;
  for (int y = 270; y < 400; ++y) {
    for (int x = 0; x < 240; ++x) blue += (now.At(x, y) & 0xFF) > 0xA0 && ((now.At(x, y) >> 16) & 0xFF) < 0x60;
  }
  EXPECT_GT(blue, 1000);
  const Email mail = StoredFromTheMenu(sheet, "picture-run-8.png", &now);
  ASSERT_EQ(mail.inlineParts.size(), 1u);
  EXPECT_NE(qv::WideToUtf8(mail.htmlBody).find("cid:"), std::string::npos);
}

}  // namespace

namespace {

// The template chooser reached from the palette's menu over a folder of
// templates with short Japanese names, extensions shown, upright and turned:
// a caption one line cannot hold breaks onto the label's second line and
// shows its whole name ("a-挨" over "拶.whm"), never cut to "a-….whm".
TEST_F(TemplateRun, ShortJapaneseNamesShowWholeUnderTheirIcons) {
  if (IsSkipped()) return;
  const std::string folder = root_ + "/My Documents/テンプレート";
  std::filesystem::create_directories(folder);
  for (const char* name : {"a-挨拶.whm", "ご挨拶とお礼.whm"}) {
    std::ofstream(folder + "/" + name, std::ios::binary) << "<html><body>hi</body></html>";
  }
  HKEY explorer = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"Explorer", 0, nullptr, 0, 0, nullptr, &explorer, nullptr),
            ERROR_SUCCESS);
  const DWORD on = 1;
  ASSERT_EQ(RegSetValueExW(explorer, L"ShowExt", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&on), sizeof on),
            ERROR_SUCCESS);
  RegCloseKey(explorer);
  XInput input;
  ASSERT_TRUE(input.Ready());
  Shot now;
  HWND sheet = StartDecoratedToPalette("names", "x", "template-names", &now);
  ASSERT_NE(sheet, nullptr) << Tail(ReadFile(log_));
  FromPaletteMenu(kApplyTemplate, "template-names", 5, &now);
  Tap(pid_, 173, 472);  // "はい"
  now = Keep("template-names-7-portrait.png", &now);
  // Ink on the second line of the first caption, inside its focus frame.
  const auto secondLine = [](const Shot& shot) {
    int ink = 0;
    for (int y = 404; y < 428; ++y) {
      for (int x = 10; x < 126; ++x) {
        const DWORD p = shot.At(x, y);
        ink += ((p >> 16) & 0xFF) < 100 && ((p >> 8) & 0xFF) < 100 && (p & 0xFF) < 100;
      }
    }
    return ink;
  };
  EXPECT_GT(secondLine(now), 40) << "the name's end went onto no second line";
  input.Key(XK_F9);
  now = Keep("template-names-8-landscape.png", &now);
  EXPECT_GT(secondLine(now), 40) << "turned: the name's end went onto no second line";
}

}  // namespace
