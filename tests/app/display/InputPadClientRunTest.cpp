// The input pads opened by another program: a program of its own loads the
// pads' library by name, opens the pictograph pad and the face-mark pad over
// its window, and takes what was tapped into it. Each pad is kept as a PNG.
#include <spawn.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/platform/display/DisplayTest.h"

#include "tests/app/display/ProgramRun.h"  // last: Xlib's macros

namespace {

using namespace qv::test;

class InputPadClientRun : public DisplayTest {
 protected:
  void TearDown() override {
    KillProgram(pid_);
    DisplayTest::TearDown();
  }
  // The other program, on the test's device, opening the pad of `type`.
  void StartClient(int type) {
    result_ = root_ + "/pad-result.txt";
    std::vector<std::string> args = {BuiltProgram("/app/InputPadClient"), std::to_string(type), result_};
    std::vector<std::string> env = {"QVMAIL_DEVICE_ROOT=" + root_};
    for (char** e = environ; *e; ++e) {
      if (std::string(*e).rfind("QVMAIL_DEVICE_ROOT=", 0) != 0) env.push_back(*e);
    }
    std::vector<char*> a, e;
    for (std::string& s : args) a.push_back(s.data());
    a.push_back(nullptr);
    for (std::string& s : env) e.push_back(s.data());
    e.push_back(nullptr);
    ASSERT_EQ(posix_spawn(&pid_, a[0], nullptr, nullptr, a.data(), e.data()), 0);
  }
  // What the other program took back, once it ended.
  std::string Result() {
    const int code = WaitEnd(pid_, std::chrono::seconds(30));
    pid_ = -1;
    EXPECT_EQ(code, 0);
    return ReadFile(result_);
  }
  pid_t pid_ = -1;
  std::string result_;
};

TEST_F(InputPadClientRun, ThePictographPadOpensForAnotherProgram) {
  if (IsSkipped()) return;
  StartClient(2);
  HWND pad = AwaitWindow(L"絵文字");
  ASSERT_NE(pad, nullptr) << ReadFile(result_);
  KeepSettled(pid_, OutputPath("input-pad-client-1-pictographs.png"));
  Tap(pid_, 193, 624);  // the third of the second row
  Tap(pid_, 120, 773);  // 入力: into the other program's window
  Tap(pid_, 360, 773);  // メニュー
  KeepSettled(pid_, OutputPath("input-pad-client-2-menu.png"));
  Tap(pid_, 360, 720);  // 閉じる
  // U+E00B, the third of the set's second row.
  EXPECT_EQ(Result(), "inserted \xEE\x80\x8B\nnone\n");
}

TEST_F(InputPadClientRun, TheFaceMarkPadOpensForAnotherProgram) {
  if (IsSkipped()) return;
  StartClient(1);
  HWND pad = AwaitWindow(L"顔文字");
  ASSERT_NE(pad, nullptr) << ReadFile(result_);
  KeepSettled(pid_, OutputPath("input-pad-client-3-face-marks.png"));
  Tap(pid_, 100, 638);  // the second face mark
  Tap(pid_, 120, 773);  // 入力
  KeepSettled(pid_, OutputPath("input-pad-client-4-face-mark-chosen.png"));
  Tap(pid_, 360, 773);  // 閉じる
  EXPECT_EQ(Result(), "inserted (^o^)\nnone\n");
}

}  // namespace
