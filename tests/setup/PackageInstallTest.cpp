// The package's installation on a device root: what the program needs to
// start there, kept when already set, taken back when undone.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/base/WideText.h"
#include "platform/kernel/Files.h"
#include "platform/kernel/Library.h"
#include "platform/pkg/RegistryString.h"
#include "setup/install/QvMailPackage.h"
#include "tests/support/DeviceRootFixture.h"

namespace {

constexpr const wchar_t* kKeyboardKey = L"keyboard layout\\Preload";

std::wstring Value(const wchar_t* name, const wchar_t* key = L"Software\\Norvale\\QvMail", HKEY root = HKEY_CURRENT_USER) {
  WCHAR text[MAX_PATH];
  if (FAILED(RegistryGetString(root, key, name, text, MAX_PATH))) return L"-";
  return text;
}

class PackageInstallTest : public qv::test::DeviceRootTest {};

TEST_F(PackageInstallTest, InstallsKeepsAndUndoes) {
  using qv::pkg::SetupOutcome;
  const struct {
    const wchar_t* dataBefore;  // null: none
    bool hiveUnwritable;        // the version cannot be written: the setup library asks for an undo
    SetupOutcome outcome;
    const wchar_t* dataAfter;
    const wchar_t* keyboardBefore;  // the device's preloaded keyboard; null: none
    const wchar_t* keyboardAfter;
    const wchar_t* browserBefore;  // the class of web pages; null: none
    const wchar_t* browserAfter;
  } cases[] = {
      {nullptr, false, SetupOutcome::kDone, L"\\Application Data\\QuvoMail\\", nullptr, L"e0090411", nullptr,
       L"htmlfile"},
      {L"\\Storage Card\\Mail\\", false, SetupOutcome::kDone, L"\\Storage Card\\Mail\\", L"00000409", L"00000409",
       L"_htmlfile_Opera", L"_htmlfile_Opera"},
      {nullptr, true, SetupOutcome::kUndone, L"-", nullptr, L"-", nullptr, L"-"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
    TearDown();
    SetUp();
    qv::RegisterLibraryAlias(L"QvMailSetup.dll", "");
    if (c.dataBefore) RegistrySetString(HKEY_CURRENT_USER, L"Software\\Norvale\\QvMail", L"DataPath", c.dataBefore);
    if (c.keyboardBefore) RegistrySetString(HKEY_CURRENT_USER, kKeyboardKey, L"", c.keyboardBefore);
    if (c.browserBefore) RegistrySetString(HKEY_CLASSES_ROOT, L".htm", L"", c.browserBefore);
    if (c.hiveUnwritable) std::filesystem::create_directories(root_ + "/.qvkernel/registry/HKCU.dat/x");
    EXPECT_EQ(qv::setup::InstallQvMailPackage(), c.outcome);
    EXPECT_EQ(qv::setup::IsQvMailPackageInstalled(), c.outcome == SetupOutcome::kDone);
    EXPECT_EQ(Value(L"DataPath"), c.dataAfter);
    EXPECT_EQ(Value(L"", kKeyboardKey), c.keyboardAfter);
    EXPECT_EQ(Value(L"", L".htm", HKEY_CLASSES_ROOT), c.browserAfter);
    if (c.hiveUnwritable) continue;
    EXPECT_EQ(Value(L"SystemInfoPath"), L"\\Application Data\\QuvoMail\\System\\");
    EXPECT_EQ(Value(L"Version"), L"4.2");
    // The data folders, and the documents where the attachment, template
    // and picture choosers start.
    for (const wchar_t* folder : {L"\\Application Data\\QuvoMail\\System", L"\\My Documents",
                                  L"\\My Documents\\テンプレート", L"\\My Documents\\マイ ピクチャ"}) {
      const DWORD attributes = GetFileAttributesW(folder);
      EXPECT_TRUE(attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) << qv::WideToUtf8(folder);
    }
  }
}

// The programs in "\\Windows" start the build's programs with the arguments
// they were given, whatever the build's path holds, and follow the build
// they were last installed from.
TEST_F(PackageInstallTest, TheDeviceProgramsStartTheBuildsProgramsWithTheirArguments) {
  const auto makeBuild = [&](const std::string& dir) {
    for (const char* program : {"/outside/QvRecvTimer/QvRecvTimer", "/app/QvMail"}) {
      const std::filesystem::path path = dir + program;
      std::filesystem::create_directories(path.parent_path());
      std::ofstream(path) << "#!/bin/sh\necho \"" << program << " $*\" >> \"" << root_ << "/started\"\n";
      std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    }
  };
  const std::string first = root_ + "/build it's \"one\" $HOME";
  const std::string second = root_ + "/build two";
  makeBuild(first);
  makeBuild(second);
  const auto run = [&](const wchar_t* device, const std::string& arguments) {
    const std::string command = "'" + HostOf(device) + "' " + arguments;
    return std::system(command.c_str());
  };
  ASSERT_TRUE(qv::setup::InstallDevicePrograms(first));
  EXPECT_EQ(run(L"\\Windows\\QvRecvTimer.exe", "-t"), 0);
  EXPECT_EQ(run(L"\\Windows\\QvMail.exe", "-t 'a b'"), 0);
  ASSERT_TRUE(qv::setup::InstallDevicePrograms(second));
  EXPECT_EQ(run(L"\\Windows\\QvMail.exe", "-receiveTmail"), 0);
  EXPECT_EQ(ReadHost("started"), "/outside/QvRecvTimer/QvRecvTimer -t\n/app/QvMail -t a b\n/app/QvMail -receiveTmail\n");
  const auto perms = std::filesystem::status(HostOf(L"\\Windows\\QvMail.exe")).permissions();
  EXPECT_EQ(perms, std::filesystem::perms::owner_all) << "the owner's alone";
}

}  // namespace
