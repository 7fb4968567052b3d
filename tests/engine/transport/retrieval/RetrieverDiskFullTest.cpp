// A receive into a store whose disk fills up, against the real dovecot: the
// device root lies on a small ext4 volume of its own (a loop file, mounted
// here), so the disk is full the way a user's would be.
#include <sys/mount.h>
#include <sys/statvfs.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>

#include "engine/public/foundation/QvMiddleError.h"
#include "tests/engine/transport/retrieval/RetrieverFixture.h"
#include "tests/support/TempFolder.h"

namespace qv::test {
namespace {

// A small ext4 volume: an image file below TMPDIR, mounted on a folder beside it.
class SmallVolume {
 public:
  explicit SmallVolume(int megabytes) {
    dir_ = MakeTempFolder("qvvolume");
    if (dir_.empty()) return;
    image_ = dir_ + "/volume.img";
    mount_ = dir_ + "/mnt";
    std::filesystem::create_directory(mount_);
    const std::string make = "truncate -s " + std::to_string(megabytes) + "M " + image_ +
                             " && mkfs.ext4 -q -F -m 0 " + image_ + " >/dev/null 2>&1 && mount -o loop " + image_ + " " +
                             mount_;
    mounted_ = std::system(make.c_str()) == 0;
  }
  ~SmallVolume() {
    if (mounted_) umount2(mount_.c_str(), MNT_DETACH);
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  bool Mounted() const { return mounted_; }
  const std::string& Path() const { return mount_; }
  // Bytes free to an ordinary writer.
  uint64_t Free() const {
    struct statvfs s {};
    return statvfs(mount_.c_str(), &s) == 0 ? uint64_t{s.f_bavail} * s.f_frsize : 0;
  }
  // Fills the volume until `left` bytes are free.
  bool FillTo(uint64_t left) {
    const uint64_t free = Free();
    if (free <= left) return true;
    std::ofstream out(mount_ + "/filler", std::ios::binary);
    const std::string block(1 << 16, 'f');
    for (uint64_t written = 0; written + block.size() <= free - left; written += block.size()) out << block;
    out.close();
    sync();
    return out.good();
  }

 private:
  std::string dir_, image_, mount_;
  bool mounted_ = false;
};

class RetrieverDiskFullTest : public RetrieverTest {
 protected:
  void SetUp() override {
    // The peer's own folder stays where the tests' are.
    ASSERT_TRUE(peer_.Ready()) << peer_.Error();
    ASSERT_TRUE(volume_.Mounted());
    const char* before = std::getenv("TMPDIR");
    const std::string kept = before ? before : "";
    setenv("TMPDIR", volume_.Path().c_str(), 1);
    RetrieverTest::SetUp();
    if (kept.empty()) {
      unsetenv("TMPDIR");
    } else {
      setenv("TMPDIR", kept.c_str(), 1);
    }
  }

  // How many messages the server handed out in the sessions so far ("retr=" of its log).
  int Retrieved() {
    const std::string log = peer_.Log();
    const std::regex line("pop3\\(" + user_ + "\\).*retr=([0-9]+)/");
    int total = 0;
    for (auto it = std::sregex_iterator(log.begin(), log.end(), line); it != std::sregex_iterator(); ++it) {
      total += std::atoi((*it)[1].str().c_str());
    }
    return total;
  }

  void FillsUpAndGoesOn(bool keepOnServer);

  SmallVolume volume_{32};
};

// The disk fills during the first run: it stores what fits and stops with
// the disk-full code before the server sends the first mail it could not
// keep; the next run on the full disk fetches nothing; once there is room the
// rest comes. Every mail is fetched once and stored once, kept on the server
// (fetches sent ahead of their turn) or deleted there.
void RetrieverDiskFullTest::FillsUpAndGoesOn(bool keepOnServer) {
  constexpr int kMails = 60;
  Set(Settings::kMessageLeavingEnabled, !keepOnServer);
  for (int n = 1; n <= kMails; ++n) Deliver(NumberedMail(n, "big", 1500));  // 33 kB each
  ASSERT_TRUE(volume_.FillTo(1500u << 10));

  RetrieverRecorder first;
  EXPECT_FALSE(Receive(first));
  EXPECT_EQ(first.FirstError(), (NotifyEvent{QvRetriever::MSG_Error, QVMDL_ERR_STG_DISK_FULL, 0}));
  const size_t stored = StoredByUid().size();
  EXPECT_GT(stored, 0u);
  EXPECT_LT(stored, static_cast<size_t>(kMails));
  EXPECT_EQ(Retrieved(), static_cast<int>(stored));
  // Known are the stored mails still on the server.
  EXPECT_EQ(KnownUids().size(), keepOnServer ? stored : 0u);
  EXPECT_EQ(peer_.MessageCount(user_), kMails - (keepOnServer ? 0 : static_cast<int>(stored)));

  RetrieverRecorder second;
  EXPECT_FALSE(Receive(second));
  EXPECT_EQ(second.FirstError(), (NotifyEvent{QvRetriever::MSG_Error, QVMDL_ERR_STG_DISK_FULL, 0}));
  EXPECT_EQ(second.whole, 0);
  EXPECT_EQ(Retrieved(), static_cast<int>(stored));

  ASSERT_TRUE(std::filesystem::remove(volume_.Path() + "/filler"));
  RetrieverRecorder third;
  EXPECT_TRUE(Receive(third)) << std::hex << third.Error();
  EXPECT_EQ(Retrieved(), kMails);
  const auto all = StoredByUid();
  EXPECT_EQ(all.size(), static_cast<size_t>(kMails));
  std::set<std::string> texts;
  for (const auto& [uid, copy] : all) {
    EXPECT_EQ(all.count(uid), 1u) << uid;
    texts.insert(copy.raw);
  }
  for (const std::string& mail : delivered_) EXPECT_EQ(texts.count(mail), 1u) << mail.substr(0, 200);
  EXPECT_EQ(KnownUids().size(), keepOnServer ? static_cast<size_t>(kMails) : 0u);
  EXPECT_EQ(peer_.MessageCount(user_), keepOnServer ? kMails : 0);
}

TEST_F(RetrieverDiskFullTest, MailKeptOnTheServer) { FillsUpAndGoesOn(true); }
TEST_F(RetrieverDiskFullTest, MailDeletedOnTheServer) { FillsUpAndGoesOn(false); }

}  // namespace
}  // namespace qv::test
