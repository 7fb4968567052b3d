// The compose window's switches in the real program, chosen by taps from
// its soft keys' menu: a plain mail made decorated, a rule drawn from the
// decorated page's decoration menu and the draft stored with it; a plain
// mail given a handwriting page, stored as a handwritten draft. Each state
// is kept as a PNG.
#include <chrono>
#include <string>
#include <vector>

#include "engine/public/content/Email.h"
#include "engine/public/content/EmlCompose.h"
#include "platform/base/WideText.h"
#include "tests/app/display/RunAccount.h"
#include "tests/app/support/ProgramRoot.h"
#include "tests/platform/display/DisplayTest.h"

#include "tests/app/display/ProgramRun.h"  // last: Xlib's macros

namespace {

using namespace qv::test;
constexpr const wchar_t* kAccount = L"仕事";
constexpr const wchar_t* kTitle = L"T-VELA4メール ";

class ComposeSwitchRun : public DisplayTest {
 protected:
  void TearDown() override {
    KillProgram(pid_);
    DisplayTest::TearDown();
  }
  Shot Keep(const std::string& name, const Shot* before = nullptr) {
    return KeepSettled(pid_, OutputPath(name), before);
  }
  pid_t pid_ = -1;
  std::string log_;
};

TEST_F(ComposeSwitchRun, PlainMailMadeDecoratedWithARuleFromItsMenu) {
  if (IsSkipped()) return;
  RunTrays trays;
  ASSERT_TRUE(MakeRunAccount(kAccount, nullptr, nullptr, "", &trays));
  log_ = root_ + "/program.log";
  pid_ = StartProgram(root_, log_, {"mailto:shop@example.jp?subject=plain"});
  ASSERT_GT(pid_, 0);
  HWND sheet = AwaitWindow(kTitle, nullptr, L"Dialog");
  ASSERT_NE(sheet, nullptr) << Tail(ReadFile(log_));
  Shot now = Keep("compose-switch-1-plain.png");
  Tap(pid_, 360, 773);  // メニュー
  now = Keep("compose-switch-2-menu.png", &now);
  Tap(pid_, 325, 119);  // 編集・形式
  now = Keep("compose-switch-3-page-menu.png", &now);
  Tap(pid_, 340, 341);  // デコメールにする
  now = Keep("compose-switch-4-question.png", &now);
  Tap(pid_, 174, 472);  // はい
  now = Keep("compose-switch-5-decorated.png", &now);
  XInput input;
  ASSERT_TRUE(input.Ready());
  Tap(pid_, 120, 420);  // into the body
  input.Type("above");
  now = Keep("compose-switch-6-typed.png", &now);
  Tap(pid_, 360, 773);  // メニュー
  now = Keep("compose-switch-7-menu.png", &now);
  Tap(pid_, 325, 27);  // 編集・形式
  now = Keep("compose-switch-8-page-menu.png", &now);
  Tap(pid_, 350, 249);  // 文字装飾
  now = Keep("compose-switch-9-decoration-menu.png", &now);
  Tap(pid_, 260, 561);  // 罫線
  input.Type("below");
  now = Keep("compose-switch-10-rule.png", &now);
  // Stored as a draft from the menu: a decorated mail with its rule.
  Tap(pid_, 360, 773);
  now = Keep("compose-switch-11-menu.png", &now);
  Tap(pid_, 325, 79);  // 下書き保存
  ASSERT_TRUE(Within(std::chrono::seconds(20), [&] { return !IsWindow(sheet); })) << Tail(ReadFile(log_));
  const std::vector<std::string> drafts = RawStored(kAccount, trays.drafts);
  ASSERT_EQ(drafts.size(), 1u);
  std::string raw = drafts[0];
  Email mail;
  ASSERT_TRUE(EmlCompose().Decode(&mail, &raw));
  const std::string html = qv::WideToUtf8(mail.htmlBody);
  const size_t above = html.find("above"), rule = html.find("<hr"), below = html.find("below");
  ASSERT_NE(rule, std::string::npos) << html;
  EXPECT_LT(above, rule) << html;
  EXPECT_LT(rule, below) << html;
  EXPECT_NE(below, std::string::npos) << html;
}

TEST_F(ComposeSwitchRun, PlainMailGivenAHandwritingPageFromItsMenu) {
  if (IsSkipped()) return;
  RunTrays trays;
  ASSERT_TRUE(MakeRunAccount(kAccount, nullptr, nullptr, "", &trays));
  log_ = root_ + "/program.log";
  pid_ = StartProgram(root_, log_, {"mailto:shop@example.jp?subject=hand"});
  ASSERT_GT(pid_, 0);
  HWND sheet = AwaitWindow(kTitle, nullptr, L"Dialog");
  ASSERT_NE(sheet, nullptr) << Tail(ReadFile(log_));
  Shot now = Keep("compose-switch-hand-1-plain.png");
  Tap(pid_, 360, 773);  // メニュー
  now = Keep("compose-switch-hand-2-menu.png", &now);
  Tap(pid_, 325, 119);  // 編集・形式
  now = Keep("compose-switch-hand-3-page-menu.png", &now);
  Tap(pid_, 340, 393);  // 手書きを追加
  now = Keep("compose-switch-hand-4-question.png", &now);
  Tap(pid_, 174, 472);  // はい
  now = Keep("compose-switch-hand-5-canvas.png", &now);
  XInput input;
  ASSERT_TRUE(input.Ready());
  input.Drag(WindowOfProcess(input.display(), pid_), {{100, 300}, {200, 350}, {300, 400}});
  now = Keep("compose-switch-hand-6-drawn.png", &now);
  // The text page beside it: its page menu goes back to plain text.
  Tap(pid_, 130, 720);  // 本文
  now = Keep("compose-switch-hand-7-text.png", &now);
  Tap(pid_, 360, 773);  // メニュー
  now = Keep("compose-switch-hand-8-menu.png", &now);
  Tap(pid_, 325, 27);  // 編集・形式
  now = Keep("compose-switch-hand-9-page-menu.png", &now);
  Tap(pid_, 100, 500);  // away: the menus close
  now = Keep("compose-switch-hand-10-closed.png", &now);
  Tap(pid_, 360, 773);  // メニュー
  now = Keep("compose-switch-hand-11-menu.png", &now);
  Tap(pid_, 325, 79);  // 下書き保存
  ASSERT_TRUE(Within(std::chrono::seconds(20), [&] { return !IsWindow(sheet); })) << Tail(ReadFile(log_));
  // The draft is a handwritten mail.
  const std::vector<std::string> drafts = RawStored(kAccount, trays.drafts);
  ASSERT_EQ(drafts.size(), 1u);
  EXPECT_NE(drafts[0].find("[PictureMail]"), std::string::npos) << drafts[0].substr(0, 3000);
  EXPECT_NE(drafts[0].find("image/jpeg"), std::string::npos) << "the drawing went with it\n" << drafts[0].substr(0, 3000);
}

}  // namespace
