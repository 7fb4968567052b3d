// A send of three queued mails into postfix, its process killed before and
// after its file calls in turn, or the power cut there or right after the
// send ended: the next send settles what the run left (a mail the server took
// is filed once and leaves the send box, and never goes again) and sends the
// rest without an error, and a later send goes as usual. Each mail is
// delivered, and only the one whose acceptance the kill cut short (the server
// took it, the sender never heard so) may go twice. Each point runs in a
// process of its own, started from a copy of the device root with the three
// mails queued; one of them is filed by a sent-mail rule into a folder below
// the sent box.
//
// QV_SEND_STRIDE=1 sweeps every call (QV_SEND_ONLY=n starts at call n),
// QV_SEND_CUTS sets the number of power cuts, QV_SEND_SHARD="k/n" takes the
// k-th of every n points or cuts, QV_SEND_TRACE=1 prints where the child died
// and what the store held after it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "engine/public/transport/QvClassifier.h"
#include "engine/public/transport/Sender.h"
#include "platform/kernel/CrashPointSeam.h"
#include "platform/kernel/DeviceFs.h"
#include "platform/testing/Seams.h"
#include "tests/engine/transport/smtp/SenderFixture.h"
#include "tests/support/SelfProcess.h"

namespace qv::test {
namespace {

namespace fs = std::filesystem;

constexpr int kQueued = 3;
constexpr int kAfterTheSend = -1;  // the point of a cut once the send has ended

std::string Queued(int n) { return Mail(qv::FormatA("To: to%d@example.org\r\n", n), qv::FormatA("mail %d\r\n", n)); }

// Which numbered mail a stored or delivered text is (0: none).
int MailNumber(const std::string& text) {
  for (int n = 1; n <= kQueued + 1; ++n) {
    if (text.find(qv::FormatA("mail %d\r\n", n)) != std::string::npos ||
        text.find(qv::FormatA("mail %d\n", n)) != std::string::npos) {
      return n;
    }
  }
  return 0;
}

// The child: one send of "Acc", dying at the chosen file call (with a seed,
// cutting the power there first, or once the send ended); point 0 only
// counts the calls.
int SendChild() {
  qv::seams::MapHost("smtp.example.com", 25, static_cast<WORD>(std::atoi(std::getenv("QV_SEND_PORT"))));
  const int point = std::atoi(std::getenv("QV_SEND_POINT"));
  const char* seed = std::getenv("QV_SEND_SEED");
  const uint64_t cut = seed != nullptr ? std::strtoull(seed, nullptr, 10) : 0;
  if (seed != nullptr) qv::seams::ArmPowerCut();
  std::unique_ptr<QvAccountInfoInterface> account(QvAccountInfoInterface::OpenAccountInfo(L"Acc", L""));
  if (!account) return 2;
  QvRASController ras;
  Sender sender;
  if (point == 0) {
    qv::seams::CountFileCalls();
  } else if (point != kAfterTheSend) {
    const bool before = std::getenv("QV_SEND_WHEN")[0] == 'b';
    qv::seams::ArmCrashPoint(point, before ? qv::seams::CrashWhen::kBefore : qv::seams::CrashWhen::kAfter,
                             [seed, cut](const qv::seams::CrashCall& call) {
                               if (std::getenv("QV_SEND_TRACE") != nullptr) {
                                 std::fprintf(stderr, "at %s %ls\n", qv::crash_seam::CallName(call.call),
                                              call.path.c_str());
                               }
                               if (seed != nullptr) qv::seams::CutPower(cut);
                               _exit(0);
                             });
  }
  sender.SendMultiMail(account.get(), &ras, L"");
  if (point == 0) std::ofstream(std::getenv("QV_SEND_COUNT")) << qv::seams::FileCalls();
  if (point == kAfterTheSend) {
    qv::seams::CutPower(cut);
    _exit(0);
  }
  return 0;
}

const bool g_child = [] {
  if (::getenv("QV_SEND_PORT") != nullptr) std::exit(SendChild());
  return false;
}();

class SendSweep : public SenderTest {
 protected:
  void SetUp() override {
    SenderTest::SetUp();
    if (HasFatalFailure()) return;
    Empty(sent_);
    SetRules({{L"two", L"To", L"to2@", static_cast<uint32_t>(sentChildren_[0]), QvClassifier::kSent, 0}});
    for (int n = 1; n <= kQueued; ++n) Queue(Queued(n));
    storage_.reset();
    account_.reset();
    snapshot_ = root_ + "-snapshot";
    fs::copy(root_, snapshot_, fs::copy_options::recursive);
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(snapshot_, ignored);
    fs::remove_all(point_, ignored);
    qv::SetDeviceRoot(root_);
    SenderTest::TearDown();
  }

  void FreshPoint() {
    std::error_code ignored;
    if (!point_.empty()) fs::remove_all(point_, ignored);
    point_ = root_ + qv::FormatA("-point%d", ++points_);
    fs::copy(snapshot_, point_, fs::copy_options::recursive);
    qv::SetDeviceRoot(point_);
    peer_.ClearMail();
  }

  int RunChild(int point, bool before, const std::string& seed = "") {
    std::vector<std::string> env{"QV_SEND_PORT=" + std::to_string(peer_.PlainPort()), "QVMAIL_DEVICE_ROOT=" + point_,
                                 "QV_SEND_POINT=" + std::to_string(point),
                                 std::string("QV_SEND_WHEN=") + (before ? "b" : "a"),
                                 "QV_SEND_COUNT=" + point_ + "/calls"};
    if (!seed.empty()) env.push_back("QV_SEND_SEED=" + seed);
    return WaitExit(SpawnSelf(env));
  }

  int CountCalls() {
    FreshPoint();
    EXPECT_EQ(RunChild(0, true), 0);
    int calls = 0;
    std::ifstream(point_ + "/calls") >> calls;
    return calls;
  }

  // How often each numbered mail reached the server so far.
  std::map<int, int> Deliveries() {
    std::map<int, int> count;
    for (const std::string& mail : peer_.Delivered()) ++count[MailNumber(mail)];
    return count;
  }

  // A send that must settle what was left and send the rest without a word
  // of failure.
  void SendWell(const char* which) {
    EXPECT_EQ(Send(), 1) << which;
    for (const Event& e : recorder_.events) {
      EXPECT_TRUE(e.message != 0 && e.message != 2) << which << ": heard " << e.message << " " << std::hex << e.w;
    }
    EXPECT_TRUE(Messages(sendBox_).empty()) << which << ": the send box still holds mail";
  }

  // Each of the first `mails` numbered mails filed once, below the sent box.
  void ExpectFiledOnce(int mails) {
    std::map<int, int> filed;
    for (unsigned long folder : {sent_, sentChildren_[0]}) {
      for (unsigned long id : Messages(folder)) ++filed[MailNumber(WithoutCr(Raw(id)))];
    }
    for (int n = 1; n <= mails; ++n) EXPECT_EQ(filed[n], 1) << "mail " << n << " filed";
    EXPECT_EQ(filed.size(), static_cast<size_t>(mails)) << "a copy of no mail, or torn";
  }

  // After the point, as after a restart: a send settles and sends the rest,
  // a later one goes as usual, and each mail went out once, but for the one
  // the server took unbeknown to a sender that was killed.
  void CheckAfterRestart(bool killed = true) {
    const std::map<int, int> before = Deliveries();
    account_ = Open(L"Acc");
    ASSERT_TRUE(account_);
    storage_.reset(account_->OpenStorage());
    ASSERT_TRUE(storage_) << std::hex << GetQvMiddleError();
    // Mails the child left waiting as if never sent: the server may have
    // taken the one in flight all the same.
    if (std::getenv("QV_SEND_TRACE") != nullptr) {
      for (const auto& entry : fs::recursive_directory_iterator(point_)) {
        if (entry.is_regular_file() && entry.path().string().find("Storage") != std::string::npos) {
          std::fprintf(stderr, "file %s %ju\n", entry.path().c_str(), static_cast<uintmax_t>(entry.file_size()));
        }
      }
      for (unsigned long folder : {sendBox_, sent_, sentChildren_[0]}) {
        for (unsigned long id : Messages(folder)) {
          const auto a = Attributes(id, QvMessageInterface::kState | QvMessageInterface::kUidl);
          std::fprintf(stderr, "in %lu: %lu state %d uidl %s mail %d\n", folder, id, a.state, a.uidl.c_str(),
                       MailNumber(WithoutCr(Raw(id))));
        }
      }
    }
    std::map<int, bool> waiting;
    for (unsigned long id : Messages(sendBox_)) {
      if (Attributes(id, QvMessageInterface::kState).state != Sender::kSentNotFiled) {
        waiting[MailNumber(WithoutCr(Raw(id)))] = true;
      }
    }
    SendWell("the send after the restart");
    ExpectFiledOnce(kQueued);
    Queue(Queued(kQueued + 1));
    SendWell("a later send");
    ExpectFiledOnce(kQueued + 1);
    std::map<int, int> delivered = Deliveries();
    int twice = 0;
    for (int n = 1; n <= kQueued + 1; ++n) {
      const auto earlier = before.find(n);
      const bool inFlight = killed && waiting[n] && earlier != before.end() && earlier->second > 0;
      EXPECT_GE(delivered[n], 1) << "mail " << n << " never delivered";
      EXPECT_LE(delivered[n], inFlight ? 2 : 1) << "mail " << n << " delivered again";
      if (delivered[n] > 1) ++twice;
      if (delivered[n] > 1) twiceSeen_ = true;
    }
    EXPECT_LE(twice, 1) << "more than the mail in flight went twice";
    storage_.reset();
    account_.reset();
  }

  static int Shard(int* shards) {
    int shard = 0;
    *shards = 1;
    if (const char* given = std::getenv("QV_SEND_SHARD")) std::sscanf(given, "%d/%d", &shard, shards);
    *shards = std::max(1, *shards);
    return shard;
  }

  bool twiceSeen_ = false;
  std::string snapshot_, point_;
  int points_ = 0;
};

// Every 59th file call of the send (QV_SEND_STRIDE=1: every one).
TEST_F(SendSweep, KilledAtItsFileCallsNoMailLostOrFiledTwice) {
  const int calls = CountCalls();
  ASSERT_GT(calls, 10);
  const char* stride = std::getenv("QV_SEND_STRIDE");
  const int every = stride != nullptr ? std::max(1, std::atoi(stride)) : 59;
  int shards = 1;
  const int shard = Shard(&shards);
  int taken = 0;
  const char* only = std::getenv("QV_SEND_ONLY");
  for (int point = only != nullptr ? std::atoi(only) : 1; point <= calls; point += every) {
    if (taken++ % shards != shard) continue;
    for (const bool before : {true, false}) {
      SCOPED_TRACE(qv::FormatA("killed %s call %d of %d", before ? "before" : "after", point, calls));
      FreshPoint();
      ASSERT_EQ(RunChild(point, before), 0);
      twiceSeen_ = false;
      CheckAfterRestart();
      if (twiceSeen_ && std::getenv("QV_SEND_TRACE") != nullptr) std::fprintf(stderr, "went twice\n");
      if (HasFailure()) return;
    }
  }
}

// Power cuts at random file calls of the send, and right after a send that
// ended, each followed by the sends after the restart.
TEST_F(SendSweep, PowerCutsDuringAndAfterASendLoseNothingAndSendNothingTwice) {
  const char* wanted = std::getenv("QV_SEND_CUTS");
  const int cuts = wanted != nullptr ? std::atoi(wanted) : 12;
  const int calls = CountCalls();
  ASSERT_GT(calls, 10);
  std::mt19937_64 random(20261213);
  int shards = 1;
  const int shard = Shard(&shards);
  for (int cut = 0; cut < cuts; ++cut) {
    const bool afterTheSend = cut % 4 == 3;
    const int point = afterTheSend ? kAfterTheSend : 1 + static_cast<int>(random() % static_cast<uint64_t>(calls));
    const bool before = random() % 2 == 0;
    const std::string seed = std::to_string(random());
    if (cut % shards != shard) continue;
    SCOPED_TRACE(afterTheSend ? qv::FormatA("cut %d: after the send, seed %s", cut, seed.c_str())
                              : qv::FormatA("cut %d: %s call %d of %d, seed %s", cut, before ? "before" : "after",
                                            point, calls, seed.c_str()));
    FreshPoint();
    ASSERT_EQ(RunChild(point, before, seed), 0);
    qv::seams::StartNewBoot();
    CheckAfterRestart();
    if (HasFailure()) return;
  }
}

// The volume fills at a file call of the send (every 23rd; QV_FULL_STRIDE=1:
// every one), in this process: the run stops with the disk-full code and
// nothing else, sends nothing it could not file, and once room is back the
// next send files what waits and sends the rest, each mail once.
TEST_F(SendSweep, TheVolumeFillingAtAnyCallLosesNothingAndSendsNothingTwice) {
  FreshPoint();
  account_ = Open(L"Acc");
  ASSERT_TRUE(account_);
  storage_.reset(account_->OpenStorage());
  qv::seams::CountFileCalls();
  EXPECT_EQ(Send(), 1);
  const int calls = qv::seams::FileCalls();
  qv::seams::DisarmCrashPoint();
  storage_.reset();
  account_.reset();
  ASSERT_GT(calls, 10);
  const char* stride = std::getenv("QV_FULL_STRIDE");
  const int every = stride != nullptr ? std::max(1, std::atoi(stride)) : 23;
  int shards = 1;
  const int shard = Shard(&shards);
  int taken = 0;
  for (int point = 1; point <= calls; point += every) {
    if (taken++ % shards != shard) continue;
    SCOPED_TRACE(qv::FormatA("full from call %d of %d", point, calls));
    FreshPoint();
    account_ = Open(L"Acc");
    ASSERT_TRUE(account_);
    storage_.reset(account_->OpenStorage());
    qv::seams::ArmCrashPoint(point, qv::seams::CrashWhen::kBefore,
                             [](const qv::seams::CrashCall&) { qv::seams::SetFreeSpace(0); });
    const int result = Send();
    qv::seams::DisarmCrashPoint();
    qv::seams::ClearFreeSpace();
    bool toldFull = false;
    for (const Event& e : recorder_.events) {
      toldFull = toldFull || (e.message == 2 && e.w == static_cast<long>(QVMDL_ERR_STG_DISK_FULL));
      EXPECT_TRUE(e.message != 0 && (e.message != 2 || e.w == static_cast<long>(QVMDL_ERR_STG_DISK_FULL)))
          << "heard " << e.message << " " << std::hex << e.w;
    }
    EXPECT_TRUE(result == 1 || toldFull) << "a failure without the disk-full code";
    storage_.reset();
    account_.reset();
    CheckAfterRestart(false);
    if (HasFailure()) return;
  }
}

}  // namespace
}  // namespace qv::test
