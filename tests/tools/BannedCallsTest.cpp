// The build's check of the banned calls and the include rules: a tree that
// is the real rules plus one planted line fails or passes the check as the
// lists say, and a failure names the file, the line and the owner to use
// instead (or the room that may not include what was planted).
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

fs::path SourceDir() {
  const char* top = std::getenv("QV_SOURCE_DIR");
  return top != nullptr ? fs::path(top) : fs::path(__FILE__).parent_path().parent_path().parent_path();
}

struct Outcome {
  int status = -1;
  std::string output;
};

// Runs the checker on `top` and keeps what it printed.
Outcome RunCheck(const fs::path& top) {
  const std::string command =
      std::string(QV_PYTHON) + " '" + (SourceDir() / "tools" / "check_includes.py").string() + "' '" + top.string() +
      "' 2>&1";
  Outcome outcome;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return outcome;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) outcome.output += buffer;
  const int raw = ::pclose(pipe);
  outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return outcome;
}

struct Planted {
  const char* file;   // below the tree's top
  const char* line;   // the only code of the file
  const char* owner;  // the owner or the refused include the fault names; null when the line passes
};

void PrintTo(const Planted& planted, std::ostream* out) { *out << planted.file << ": " << planted.line; }

// Each line is planted alone, as the third line of its file.
const Planted kCases[] = {
    {"app/foundation/Planted.cpp", "void F(HANDLE h) { CloseHandle(h); }", "qv::ScopedHandle"},
    {"engine/store/Planted.cpp", "void F(HANDLE h) { ::CloseHandle(h); }", "qv::ScopedHandle"},
    {"engine/store/Planted.cpp", "void F(HANDLE find) { FindClose(find); }", "qv::ScopedFindHandle"},
    {"engine/transport/Planted.cpp", "void F(HMODULE m) { FreeLibrary(m); }", "qv::ScopedNativeLibrary"},
    {"outside/QvMailDynCall/Planted.cpp", "void F(HKEY key) { RegCloseKey(key); }", "qv::ScopedRegKey"},
    {"romquery/Planted.cpp", "void F(HMODULE m) { FreeLibrary (m); }", "qv::ScopedNativeLibrary"},
    {"setup/install/Planted.cpp", "void F(HKEY key) { ::RegCloseKey(key); }", "qv::ScopedRegKey"},
    {"app/shell/boxdlg/Planted.cpp", "void F(HGDIOBJ o) { DeleteObject(o); }", "qv::ScopedGdiObject"},
    {"app/foundation/Planted.cpp", "void F(HDC memory) { DeleteDC(memory); }", "qv::ScopedCreateDC"},
    {"app/message/pads/Planted.cpp", "void F(HWND w, HDC dc) { ::ReleaseDC(w, dc); }", "qv::ScopedGetDC"},
    {"app/message/pads/Planted.cpp", "void F(CWnd* w, CDC* dc) { w->ReleaseDC(dc); }", "qv::ScopedGetDC"},
    {"app/foundation/Planted.cpp", "void F(HICON icon) { DestroyIcon(icon); }", "qv::ScopedIcon"},
    {"app/foundation/Planted.cpp", "void F(HIMAGELIST l) { ImageList_Destroy(l); }", "qv::ScopedImageList"},
    {"app/shell/history/Planted.cpp", "void F(CDC& dc, CFont* old) { dc.SelectObject(old); }",
     "qv::ScopedSelectObject"},
    {"app/shell/history/Planted.cpp", "void F(HDC dc, HGDIOBJ previous) { SelectObject(dc, previous); }",
     "qv::ScopedSelectObject"},
    // A room reaches another only along the rules: a screen another screen,
    // a part of the message window another part, the mail operations their
    // windows, the shell's own dialogs a screen.
    {"app/shell/version/Planted.cpp", "#include \"app/shell/mailbox/QvMailBoxDlg.h\"",
     "app/shell/version may not include"},
    {"app/shell/Planted.cpp", "#include \"app/shell/maillist/QvMailListDlg.h\"", "app/shell may not include"},
    {"app/message/subject/Planted.cpp", "#include \"app/message/sheet/QvMessageSheet.h\"",
     "app/message/subject may not include"},
    {"app/message/view/Planted.cpp", "#include \"app/message/tools/QvToolPage.h\"",
     "app/message/view may not include"},
    {"app/mailops/Planted.cpp", "#include \"app/mailops/dialogs/QvProgressDlg.h\"", "app/mailops may not include"},
    // The session is the mail operations' ground floor: it reaches none of
    // the operations above it, only the plain data headers it holds.
    {"app/mailops/session/Planted.cpp", "#include \"app/mailops/FolderOperations.h\"",
     "app/mailops/session may not include"},
    {"app/mailops/session/Planted.cpp", "#include \"app/mailops/CurrentAccount.h\"",
     "app/mailops/session may not include"},
    {"app/mailops/session/Planted.cpp", "#include \"app/mailops/QvAccountSettings.h\"", nullptr},
    {"app/mailops/Planted.cpp", "#include \"app/mailops/session/UiSession.h\"", nullptr},
    // The operations stand below the tasks, and the tasks below the windows.
    {"app/mailops/Planted.cpp", "#include \"app/mailops/tasks/BackgroundTasks.h\"", "app/mailops may not include"},
    {"app/mailops/tasks/Planted.cpp", "#include \"app/mailops/dialogs/QvProgressDlg.h\"",
     "app/mailops/tasks may not include"},
    {"app/mailops/tasks/Planted.cpp", "#include \"app/mailops/FolderOperations.h\"", nullptr},
    {"app/shell/mailbox/Planted.cpp", "#include \"app/shell/QvSetMessageFolderNameDlg.h\"", nullptr},
    {"app/mailops/dialogs/Planted.cpp", "#include \"app/mailops/CurrentAccount.h\"", nullptr},
    {"app/message/sheet/Planted.cpp", "#include \"app/message/tools/QvToolPage.h\"", nullptr},
    // What is not a hand free passes: a comment, a literal, a selection of a
    // new object, and the platform, where the owners themselves live.
    {"app/foundation/Planted.cpp", "void F() {}  // FreeLibrary(m) once the call is done", nullptr},
    {"engine/store/Planted.cpp", "const wchar_t* F() { return L\"FreeLibrary(PHONESTATUS_DLL)\"; }", nullptr},
    {"app/shell/history/Planted.cpp", "void F(CDC& dc, CFont* font) { dc.SelectObject(font); }", nullptr},
    {"platform/kernel/Planted.cpp", "void F(HMODULE m) { FreeLibrary(m); }", nullptr},
};

class BannedCallsTest : public ::testing::TestWithParam<Planted> {
 protected:
  void SetUp() override {
    top_ = qv::test::MakeTempFolder("banned-calls");
    ASSERT_FALSE(top_.empty());
    fs::create_directories(top_ / "tools");
    for (const char* rules : {"include_rules.txt", "banned_calls.txt"}) {
      fs::copy_file(SourceDir() / "tools" / rules, top_ / "tools" / rules);
    }
  }
  void TearDown() override {
    std::error_code ignored;
    if (!top_.empty()) fs::remove_all(top_, ignored);
  }

  fs::path top_;
};

TEST_P(BannedCallsTest, PlantedLineFailsOrPassesAsTheListSays) {
  const Planted& c = GetParam();
  // Without the plant the tree passes, so a fault below is the plant's.
  const Outcome clean = RunCheck(top_);
  ASSERT_EQ(clean.status, 0) << clean.output;

  const fs::path file = top_ / c.file;
  fs::create_directories(file.parent_path());
  std::ofstream(file) << "// planted\n\n" << c.line << "\n";
  const Outcome planted = RunCheck(top_);
  if (c.owner == nullptr) {
    EXPECT_EQ(planted.status, 0) << planted.output;
    return;
  }
  EXPECT_EQ(planted.status, 1) << planted.output;
  EXPECT_NE(planted.output.find(std::string(c.file) + ":3: "), std::string::npos) << planted.output;
  EXPECT_NE(planted.output.find(c.owner), std::string::npos) << planted.output;
}

INSTANTIATE_TEST_SUITE_P(Lines, BannedCallsTest, ::testing::ValuesIn(kCases));

}  // namespace
