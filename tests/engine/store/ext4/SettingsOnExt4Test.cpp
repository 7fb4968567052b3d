// Settings saved on a real ext4 file system, and the disk copied at the
// "cut": a loop-mounted image file is read while it stays mounted, so the
// copy holds exactly the blocks the file system had handed to its device at
// that instant (what a power cut would leave), nothing of its page cache.
// Just before the copy another file is synced, which commits the journal, as
// any program on the device may do at any moment: a rename that reached the
// journal before the bytes it names then leaves an empty file. The copy,
// mounted as a restart would (its journal replayed), must hold every file
// either as it was before the save or as saved, never empty, with ext4's
// defaults and with noauto_da_alloc (no flush of renamed-over files).
// Needs root for mount; CI runs as root.
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/public/foundation/QvCommonSettingInterface.h"
#include "engine/public/foundation/QvRegistryValue.h"
#include "engine/public/store/QvAccountCreator.h"
#include "engine/public/store/QvClassificationParamInterface.h"
#include "engine/public/store/QvSignatureInterface.h"
#include "platform/base/WinFormat.h"
#include "platform/kernel/DeviceFs.h"
#include "tests/engine/store/accounts/AccountFixture.h"

namespace {

namespace fs = std::filesystem;
using Attributes = QvAccountInfoInterface::Attributes;

int Shell(const std::string& command) {
  const int status = std::system((command + " >/dev/null 2>&1").c_str());
  return status == -1 ? -1 : WEXITSTATUS(status);
}

// The settings of one round, old or new.
struct Values {
  std::wstring pop, user;
  std::wstring signatures[2];
  std::wstring keyword;
  bool periodic;
  unsigned minutes;
};

Values ValuesOf(int round, bool saved) {
  const std::wstring tag = qv::FormatW(L"%d%s", round, saved ? L"new" : L"old");
  return {L"pop" + tag + L".example.jp", L"user" + tag, {L"署名一" + tag, L"署名二" + tag}, L"kw" + tag, saved,
          saved ? 45u : 20u};
}

class SettingsOnExt4Test : public AccountTest, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "mounting an ext4 image needs root";
    qv::test::DeviceRootTest::SetUp();
    image_ = root_ + "/disk.img";
    mount_ = root_ + "/disk";
    copyMount_ = root_ + "/cut";
    fs::create_directories(mount_);
    fs::create_directories(copyMount_);
    ASSERT_EQ(Shell("truncate -s 64M " + image_), 0);
    ASSERT_EQ(Shell("mkfs.ext4 -q -F " + image_), 0) << "mkfs.ext4 (e2fsprogs) is needed";
    ASSERT_EQ(Shell(MountCommand(image_, mount_)), 0) << MountCommand(image_, mount_);
    mounted_ = true;
    qv::SetDeviceRoot(mount_);
    SetQvMiddleError(0);
    MakeDataFolder();
    ASSERT_TRUE(CreateDirectoryW(L"\\Application Data\\QuvoMail\\System", nullptr));
    ASSERT_TRUE(SetRegistryValue(HKEY_CURRENT_USER, L"Software\\Norvale\\QvMail", L"SystemInfoPath",
                                 L"\\Application Data\\QuvoMail\\System\\"));
    ASSERT_TRUE(QvAccountCreator().CreateFolders(L"alpha")) << std::hex << GetQvMiddleError();
  }
  void TearDown() override {
    if (root_.empty()) return;
    qv::SetDeviceRoot(root_);
    // The engine may still hold its kernel objects' files open there.
    if (copyMounted_) ::umount2(copyMount_.c_str(), MNT_DETACH);
    if (mounted_) ::umount2(mount_.c_str(), MNT_DETACH);
    qv::test::DeviceRootTest::TearDown();
  }

  std::string MountCommand(const std::string& image, const std::string& at) const {
    const std::string options = GetParam()[0] != 0 ? std::string(",") + GetParam() : "";
    return "mount -t ext4 -o loop" + options + " " + image + " " + at;
  }

  void Save(const Values& v) {
    std::unique_ptr<QvAccountInfoInterface> account(Open(L"alpha"));
    ASSERT_TRUE(account);
    Attributes record;
    record.strPopServerName = v.pop;
    record.strPopUserName = v.user;
    record.Select(Attributes::kPopServerName);
    record.Select(Attributes::kPopUserName);
    ASSERT_TRUE(account->SetAccountInfoAttributes(record)) << std::hex << GetQvMiddleError();
    std::unique_ptr<QvSignatureInterface> signature(account->OpenSignature());
    ASSERT_TRUE(signature);
    QvSignatureInterface::Attributes texts;
    texts.mask = 3;
    texts.first = v.signatures[0];
    texts.second = v.signatures[1];
    ASSERT_TRUE(signature->WriteAttributes(texts)) << std::hex << signature->GetErrorInfo();
    std::unique_ptr<QvClassificationParamInterface> rules(account->OpenClassificationParamInterface());
    ASSERT_TRUE(rules);
    QvClassificationParamInterface::Attributes rule;
    rule.name = L"規則";
    rule.field = L"From";
    rule.keyword = v.keyword;
    rule.direction = 1;
    ASSERT_TRUE(rules->SetAttributes({rule})) << std::hex << rules->GetErrorInfo();
    QvCommonSettingInterface common(L"");
    QvCommonSettingInterface::Attributes periodic;
    periodic.mask[0] = QvCommonSettingInterface::kPeriodicRetrievingEnabledModule |
                       QvCommonSettingInterface::kPeriodicRetrievingMin;
    periodic.bPeriodicRetrievingEnabledModule = v.periodic;
    periodic.uiPeriodicRetrievingMin = v.minutes;
    ASSERT_TRUE(common.SetCommonSettingAttributes(periodic)) << std::hex << GetQvMiddleError();
  }

  // The settings files below a mount, by their path below it.
  static std::map<std::string, std::string> Files(const std::string& at) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(at + "/Application Data")) {
      const std::string name = entry.path().filename().string();
      if (name == "AccountInfo.ini" || name == "Rule.cls" || name == "Data1.txt" || name == "Data2.txt" ||
          name == "CommonSetting.ini") {
        files[fs::relative(entry.path(), at).string()] = ReadHostFile(entry.path().string());
      }
    }
    return files;
  }

  // Makes the file system commit its journal without writing back other
  // files' data, as any program's sync of its own file does.
  void SyncAnotherFile() {
    const std::string other = mount_ + "/other.txt";
    const int fd = ::open(other.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "x", 1), 1);
    ASSERT_EQ(::fsync(fd), 0);
    ::close(fd);
  }

  std::string image_, mount_, copyMount_;
  bool mounted_ = false, copyMounted_ = false;
};

TEST_P(SettingsOnExt4Test, ACopyOfTheDiskRightAfterASaveHoldsEachFileOldOrNew) {
  constexpr int kRounds = 4;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE(qv::FormatA("round %d", round));
    Save(ValuesOf(round, false));
    if (HasFailure()) return;
    ASSERT_TRUE(qv::FlushDeviceVolume());
    const auto before = Files(mount_);
    ASSERT_EQ(before.size(), 5u);
    Save(ValuesOf(round, true));
    if (HasFailure()) return;
    const auto saved = Files(mount_);
    // Even rounds copy the disk at once, odd ones once the journal was
    // committed by another file's sync.
    if (round % 2 == 1) SyncAnotherFile();
    const std::string copy = root_ + "/cut.img";
    ASSERT_EQ(Shell("cp --sparse=always " + image_ + " " + copy), 0);

    ASSERT_EQ(Shell(MountCommand(copy, copyMount_)), 0) << "the copy must mount as after a restart";
    copyMounted_ = true;
    const auto after = Files(copyMount_);
    for (const auto& [path, old] : before) {
      const auto found = after.find(path);
      ASSERT_NE(found, after.end()) << path << " is gone";
      EXPECT_TRUE(found->second == old || found->second == saved.at(path))
          << path << ": " << found->second.size() << " bytes, neither the " << old.size() << " before nor the "
          << saved.at(path).size() << " saved";
    }
    ASSERT_EQ(::umount(copyMount_.c_str()), 0);
    copyMounted_ = false;
    fs::remove(copy);
  }
}

INSTANTIATE_TEST_SUITE_P(Mounts, SettingsOnExt4Test, ::testing::Values("", "noauto_da_alloc"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param[0] != 0 ? "noauto_da_alloc" : "defaults");
                         });

}  // namespace
