// A real-program run driven through X input as a person drives it: the
// program's process on the test's device root, its window as the display
// has it now, and waits for a window of a title to come up or go.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "tests/platform/display/DisplayTest.h"

#include "tests/app/display/ProgramRun.h"  // last: Xlib's macros

namespace qv::test {

class TapRun : public DisplayTest {
 protected:
  void TearDown() override {
    KillProgram(pid_);
    DisplayTest::TearDown();
  }
  // Started with `trust` as the device's trust file, logging to program.log.
  void StartTrusting(const std::string& trust, const std::vector<std::string>& args = {}) {
    log_ = root_ + "/program.log";
    pid_ = StartProgram(root_, log_, args, {"SSL_CERT_FILE=" + trust});
    ASSERT_GT(pid_, 0);
  }
  bool LauncherShown() {
    return Within(std::chrono::seconds(30), [&] {
             return ReadFile(log_).find("QvMail: launcher shown") != std::string::npos;
           }) &&
           Within(std::chrono::seconds(20), [&] { return Current() != 0; });
  }
  bool Up(const wchar_t* title) {
    return Within(std::chrono::seconds(30), [&] { return FindWindowW(nullptr, title) != nullptr; });
  }
  bool Gone(const wchar_t* title) {
    return Within(std::chrono::seconds(30), [&] { return FindWindowW(nullptr, title) == nullptr; });
  }
  // The program's window as it is now (the display may make it anew).
  Window Current() {
    if (Window w = WindowOfProcess(In().display(), pid_)) window_ = w;
    return window_;
  }
  // Made at first use, once the test's X server is up.
  XInput& In() {
    if (!input_) input_ = std::make_unique<XInput>();
    return *input_;
  }

  std::unique_ptr<XInput> input_;
  pid_t pid_ = -1;
  Window window_ = 0;
  std::string log_;
};

}  // namespace qv::test
