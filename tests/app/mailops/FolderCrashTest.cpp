// A folder made through the program's own folder operation, its process
// killed, or the power cut, before and after its file calls: the account's
// storage opens on the next start, the folder is there (named, empty) or not
// at all, and every mail is there once.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <set>
#include <string>

#include "platform/base/WinFormat.h"
#include "platform/testing/Seams.h"
#include "tests/app/mailops/MailOpsFixture.h"

namespace qv::test {
namespace {

namespace fs = std::filesystem;
using Texts = std::multiset<std::string>;

const std::wstring kAccount = L"alpha";
const std::wstring kName = L"取引先";

class FolderCrashTest : public MailOpsTest {
 protected:
  void SetUp() override {
    MailOpsTest::SetUp();
    a_ = MakeAccount(kAccount);
    ASSERT_EQ(a_.receiveChildren.size(), 3u);
    Store(kAccount, a_.trays[0], 3, 1);
    Store(kAccount, a_.receiveChildren[0], 2, 0);
    const Found before = Look();
    ASSERT_TRUE(before.opened);
    ASSERT_EQ(before.texts.size(), 5u);
    before_ = before.texts;
    account_ = AccountHost(kAccount);
    snapshot_ = account_ + "-snapshot";
    fs::copy(account_, snapshot_, fs::copy_options::recursive);
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(snapshot_, ignored);
    MailOpsTest::TearDown();
  }

  // The account as the snapshot holds it, nothing of it open.
  void Restore() {
    fs::remove_all(account_);
    fs::copy(snapshot_, account_, fs::copy_options::recursive);
  }

  struct Found {
    bool opened = false;
    Texts texts;
    std::vector<std::wstring> names;  // the receive box's child folders
  };
  // What the next start finds, through the engine's own faces: every folder
  // of the tree opens and lists, and every listed mail reads.
  Found Look() {
    Found found;
    std::unique_ptr<QvAccountInfoInterface> info(QvAccountInfoInterface::OpenAccountInfo(kAccount, L""));
    std::unique_ptr<QvStorageInterface> storage(info ? info->OpenStorage() : nullptr);
    EXPECT_TRUE(storage) << std::hex << GetQvMiddleError();
    if (!storage) return found;
    found.opened = true;
    std::vector<unsigned long> walk{0};
    while (!walk.empty()) {
      const unsigned long id = walk.back();
      walk.pop_back();
      std::unique_ptr<QvFolderInterface> folder(id == 0 ? storage->OpenRootFolder() : storage->OpenFolder(id));
      EXPECT_TRUE(folder) << "folder " << id << ": " << std::hex << GetQvMiddleError();
      if (!folder) continue;
      Ids children, messages;
      EXPECT_TRUE(folder->GetFolderIds(&children));
      EXPECT_TRUE(folder->GetMessageIds(&messages)) << "folder " << id;
      for (unsigned long child : children) {
        if (child > 0xFFFF) continue;  // the root names the virtual trays too
        walk.push_back(child);
        if (id != a_.trays[0]) continue;
        QvFolderInterface::FolderAttributes attributes;
        attributes.mask = 1;
        EXPECT_TRUE(folder->ReadFolderAttributes(child, &attributes));
        found.names.push_back(attributes.name);
      }
      for (unsigned long m : messages) {
        std::unique_ptr<QvMessageInterface> message(storage->OpenMessage(m));
        std::string raw;
        EXPECT_TRUE(message && message->SeekToHead() && message->Read(&raw)) << "message " << m;
        found.texts.insert(raw);
      }
    }
    return found;
  }

  // The receive box holds its three folders, and the new one or none.
  void ExpectMadeOrNot(const Found& found) {
    ASSERT_TRUE(found.opened);
    EXPECT_EQ(found.texts, before_) << found.texts.size() << " mails";
    ASSERT_GE(found.names.size(), 3u);
    EXPECT_LE(found.names.size(), 4u);
    if (found.names.size() == 4) {
      EXPECT_EQ(std::count(found.names.begin(), found.names.end(), kName), 1);
    }
  }

  static void Create() {
    DWORD id = 0;
    CreateSubFolder(SystemIdOfReceiveBox(), kName, &id);
  }
  static DWORD SystemIdOfReceiveBox() {
    DWORD id = 0;
    GetSystemFolderId(kReceiveBox, &id);
    return id;
  }

  int CountCalls() {
    Restore();
    EXPECT_TRUE(OpenCurrentAccount(kAccount));
    qv::seams::CountFileCalls();
    DWORD id = 0;
    EXPECT_TRUE(CreateSubFolder(SystemIdOfReceiveBox(), kName, &id));
    const int calls = qv::seams::FileCalls();
    qv::seams::DisarmCrashPoint();
    CloseCurrentAccount();
    return calls;
  }

  // The program's operation in a forked child that dies at call `n`, the
  // power cut there first when a seed is given.
  void DieAt(int n, qv::seams::CrashWhen when, const uint64_t* seed) {
    Restore();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      if (seed != nullptr) qv::seams::ArmPowerCut();
      SetMainWindow(main_);  // the child's thread owns the program's state
      if (!OpenCurrentAccount(kAccount)) _exit(3);
      const uint64_t cut = seed != nullptr ? *seed : 0;
      const bool power = seed != nullptr;
      qv::seams::ArmCrashPoint(n, when, [power, cut](const qv::seams::CrashCall&) {
        if (power) qv::seams::CutPower(cut);
        _exit(0);
      });
      Create();
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << std::hex << status;
    if (seed != nullptr) qv::seams::StartNewBoot();
  }

  TestAccount a_;
  Texts before_;
  std::string account_, snapshot_;
};

TEST_F(FolderCrashTest, AFolderMadeThroughTheProgramKilledOrCutAtEachCall) {
  const int calls = CountCalls();
  ASSERT_GT(calls, 0);
  {
    SCOPED_TRACE("the operation itself");
    const Found made = Look();
    ExpectMadeOrNot(made);
    EXPECT_EQ(made.names.size(), 4u);
  }
  std::mt19937_64 random(4403);
  // A cut before a call finds the disk as the cut after the one before it.
  // A run of the tests cuts at every 4th call and kills at every 8th, and
  // both right after the last; QV_FOLDER_STRIDE=1 takes every call for both.
  const char* stride = std::getenv("QV_FOLDER_STRIDE");
  const int every = stride != nullptr ? std::max(1, std::atoi(stride)) : 4;
  for (int n = 0; n <= calls; ++n) {
    const uint64_t seed = random();
    const auto when = n == 0 ? qv::seams::CrashWhen::kBefore : qv::seams::CrashWhen::kAfter;
    const int at = n == 0 ? 1 : n;
    for (const bool power : {true, false}) {
      const int step = power ? every : 2 * every;
      if (n % step != 0 && n != calls) continue;
      SCOPED_TRACE(qv::FormatA("%s %s call %d of %d, seed %llu", power ? "power cut" : "killed",
                               n == 0 ? "before" : "after", at, calls, static_cast<unsigned long long>(seed)));
      DieAt(at, when, power ? &seed : nullptr);
      ExpectMadeOrNot(Look());
      if (HasFailure()) return;
    }
  }
}

}  // namespace
}  // namespace qv::test
