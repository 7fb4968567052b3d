// Saving settings through the program's own operations (an account's
// settings, its signatures, its rules, the periodic receive setting, a
// rename, the order of the receive box's folders), killed or cut off the power at each of their file calls in turn,
// at seeded calls, and right after they finished: what the next start reads
// is, setting by setting, what was there before or what was saved, never
// nothing and never a mix; once a save has returned, a cut keeps it.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "app/mailops/AccountOperations.h"
#include "platform/base/WideText.h"
#include "platform/base/WinFormat.h"
#include "platform/testing/Seams.h"
#include "tests/app/mailops/MailOpsFixture.h"

namespace qv::test {
namespace {

namespace fs = std::filesystem;
using Rows = std::vector<QvClassificationRuleRow>;
// Each setting read back as one text, by name.
using Reading = std::map<std::string, std::string>;

struct Saved {
  std::wstring name;
  std::wstring pop, user, sender;
  unsigned port;
  std::wstring signatures[2];
  Rows rules;
  bool periodic;
  unsigned minutes;
  int order;  // which of the two folder orders
};

// The receive box's folders in the engine's order, and reversed: the order
// file before and after.
std::vector<unsigned long> FolderOrders[2];

const Saved kOld = {L"alpha", L"pop.old.example.jp", L"olduser", L"old@example.jp", 110,
                    {L"古い署名一", L"古い署名二"}, {{L"古い規則", L"From", L"old", 0, 1}}, false, 20, 0};
const Saved kNew = {L"omega", L"pop.new.example.jp", L"newuser", L"new@example.jp", 995,
                    {L"新しい署名一", L"新しい署名二"},
                    {{L"新規則一", L"件名", L"new one", 0, 1}, {L"新規則二", L"To", L"new two", 0, 3}}, true, 45,
                    1};

QvAccountSettings SettingsOf(const Saved& fields, const Saved& signatures) {
  QvAccountSettings settings;
  settings.strPopServerName = fields.pop;
  settings.strPopUserName = fields.user;
  settings.strSenderAddress = fields.sender;
  settings.uiPopServerPort = fields.port;
  settings.signatures = {signatures.signatures[0], signatures.signatures[1]};
  return settings;
}

std::string Utf8(const std::wstring& text) { return qv::WideToUtf8(text); }

std::string OrderText(const std::vector<unsigned long>& ids) {
  std::string text;
  for (unsigned long id : ids) text += std::to_string(id) + ";";
  return text;
}

std::string RulesText(const Rows& rows) {
  std::string text;
  for (const auto& row : rows) {
    text += Utf8(row.name + L"|" + row.field + L"|" + row.keyword) +
            qv::FormatA("|%u|%d;", static_cast<unsigned>(row.folderId), static_cast<int>(row.target));
  }
  return text;
}

// The settings as the given values would read back.
Reading ReadingOf(const Saved& s) {
  return {{"account", Utf8(s.name)},
          {"fields", Utf8(s.pop + L"/" + s.user + L"/" + s.sender) + qv::FormatA("/%u", s.port)},
          {"signature 1", Utf8(s.signatures[0])},
          {"signature 2", Utf8(s.signatures[1])},
          {"rules", RulesText(s.rules)},
          {"periodic", qv::FormatA("%d/%u", s.periodic ? 1 : 0, s.minutes)},
          {"folder order", OrderText(FolderOrders[s.order])}};
}

class SettingsPowerCutTest : public MailOpsTest {
 protected:
  void SetUp() override {
    MailOpsTest::SetUp();
    FolderOrders[0] = MakeAccount(kOld.name).receiveChildren;
    ASSERT_GE(FolderOrders[0].size(), 2u);
    FolderOrders[1].assign(FolderOrders[0].rbegin(), FolderOrders[0].rend());
    ASSERT_TRUE(SaveAccountSettings(kOld.name, SettingsOf(kOld, kOld)));
    ASSERT_TRUE(OpenCurrentAccount(kOld.name));
    ASSERT_TRUE(SaveClassificationRules(kOld.rules));
    ASSERT_TRUE(WriteFolderOrderFile(kReceiveBox, FolderOrders[0]));
    CloseCurrentAccount();
    ASSERT_TRUE(SetPeriodicRecvSetting(kOld.periodic, kOld.minutes));
    ASSERT_EQ(Read(), ReadingOf(kOld));
    snapshot_ = root_ + "-snapshot";
    fs::copy(Host(std::string("Application Data")), snapshot_, fs::copy_options::recursive);
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(snapshot_, ignored);
    MailOpsTest::TearDown();
  }

  // Puts the settings as they were before every operation back in place.
  void Restore() {
    const std::string data = Host(std::string("Application Data"));
    fs::remove_all(data);
    fs::copy(snapshot_, data, fs::copy_options::recursive);
    // As a start does: the accounts listed from the folders, not from what
    // this process listed before the files were put back.
    std::vector<std::wstring> names;
    ASSERT_TRUE(GetAccountNames(&names));
    ASSERT_EQ(names, std::vector<std::wstring>{kOld.name});
  }

  // What a start reads, through the program's operations.
  Reading Read() {
    Reading reading;
    std::vector<std::wstring> names;
    if (!GetAccountNames(&names) || names.size() != 1) {
      reading["account"] = qv::FormatA("%zu accounts", names.size());
      return reading;
    }
    const std::wstring name = names[0];
    reading["account"] = Utf8(name);
    QvAccountSettings settings;
    if (LoadAccountSettings(name, &settings)) {
      reading["fields"] = Utf8(settings.strPopServerName + L"/" + settings.strPopUserName + L"/" +
                               settings.strSenderAddress) +
                          qv::FormatA("/%u", settings.uiPopServerPort);
      reading["signature 1"] = settings.signatures.size() > 0 ? Utf8(settings.signatures[0]) : "<none>";
      reading["signature 2"] = settings.signatures.size() > 1 ? Utf8(settings.signatures[1]) : "<none>";
    }
    if (OpenCurrentAccount(name)) {
      Rows rows;
      GetClassificationRules(&rows);
      reading["rules"] = RulesText(rows);
      std::vector<unsigned long> order;
      ReadFolderOrderFile(kReceiveBox, &order);
      reading["folder order"] = OrderText(order);
    }
    CloseCurrentAccount();
    bool enabled = false;
    unsigned minutes = 0;
    if (GetPeriodicRecvSetting(&enabled, &minutes)) {
      reading["periodic"] = qv::FormatA("%d/%u", enabled ? 1 : 0, minutes);
    }
    return reading;
  }

 public:
  struct Operation {
    const char* name;
    std::function<void()> prepare;  // before the file calls are counted
    std::function<bool()> run;
    Reading after;                  // what it saves
  };
  static std::vector<Operation> Operations() {
    const auto mixed = [](const Saved& fields, const Saved& signatures, bool renamed) {
      Reading r = ReadingOf(kOld);
      const Reading f = ReadingOf(fields), s = ReadingOf(signatures), n = ReadingOf(kNew);
      r["fields"] = f.at("fields");
      r["signature 1"] = s.at("signature 1");
      r["signature 2"] = s.at("signature 2");
      if (renamed) r["account"] = n.at("account");
      return r;
    };
    Reading rules = ReadingOf(kOld), periodic = ReadingOf(kOld), order = ReadingOf(kOld);
    rules["rules"] = ReadingOf(kNew).at("rules");
    order["folder order"] = ReadingOf(kNew).at("folder order");
    periodic["periodic"] = ReadingOf(kNew).at("periodic");
    const auto nothing = [] {};
    return {
        {"account settings", nothing, [] { return SaveAccountSettings(kOld.name, SettingsOf(kNew, kOld)); },
         mixed(kNew, kOld, false)},
        {"signature", nothing, [] { return SaveAccountSettings(kOld.name, SettingsOf(kOld, kNew)); },
         mixed(kOld, kNew, false)},
        {"settings and signature", nothing, [] { return SaveAccountSettings(kOld.name, SettingsOf(kNew, kNew)); },
         mixed(kNew, kNew, false)},
        {"rules", [] { OpenCurrentAccount(kOld.name); }, [] { return SaveClassificationRules(kNew.rules); }, rules},
        {"periodic", nothing, [] { return SetPeriodicRecvSetting(kNew.periodic, kNew.minutes); }, periodic},
        {"rename", nothing, [] { return RenameAccount(kOld.name, kNew.name); }, mixed(kOld, kOld, true)},
        {"folder order", [] { OpenCurrentAccount(kOld.name); },
         [] { return WriteFolderOrderFile(kReceiveBox, FolderOrders[1]); }, order},
    };
  }

 protected:
  // Runs the operation in a forked child. With `n` > 0 the child dies at its
  // n-th file call (before or after it), the power cut there first when a
  // seed is given; with `n` 0 it finishes, and the power is cut after it.
  // Returns the operation's file calls counted by the child.
  int RunInChild(const Operation& op, int n, qv::seams::CrashWhen when, const uint64_t* seed) {
    int pipeFds[2];
    EXPECT_EQ(pipe(pipeFds), 0);
    const pid_t child = fork();
    EXPECT_GE(child, 0);
    if (child == 0) {
      close(pipeFds[0]);
      SetMainWindow(GetMainWindow());  // the child is the program now: its thread owns the mail operations
      if (seed != nullptr) qv::seams::ArmPowerCut();
      op.prepare();
      const uint64_t cut = seed != nullptr ? *seed : 0;
      if (n > 0) {
        qv::seams::ArmCrashPoint(n, when, [seed, cut](const qv::seams::CrashCall& call) {
          if (getenv("QV_SWEEP_TRACE") != nullptr) {
            fprintf(stderr, "at %s %ls\n", qv::crash_seam::CallName(call.call), call.path.c_str());
          }
          if (seed != nullptr) qv::seams::CutPower(cut);
          _exit(0);
        });
      } else {
        qv::seams::CountFileCalls();
      }
      const bool done = op.run();
      const int calls = qv::seams::FileCalls();
      qv::seams::DisarmCrashPoint();
      if (seed != nullptr) qv::seams::CutPower(cut);
      const int answer = done ? calls : -1;
      if (write(pipeFds[1], &answer, sizeof answer) != sizeof answer) _exit(4);
      _exit(0);
    }
    close(pipeFds[1]);
    int answer = 0;
    if (read(pipeFds[0], &answer, sizeof answer) != sizeof answer) answer = 0;
    close(pipeFds[0]);
    int status = 0;
    EXPECT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    if (seed != nullptr) qv::seams::StartNewBoot();
    return answer;
  }

  // Each setting as before or as saved; all of them as saved when `finished`.
  // Returns what was read.
  Reading Check(const Operation& op, bool finished) {
    const Reading before = ReadingOf(kOld);
    const Reading read = Read();
    for (const auto& [setting, old] : before) {
      const auto got = read.find(setting);
      const std::string value = got == read.end() ? "<unreadable>" : got->second;
      if (finished) {
        EXPECT_EQ(value, op.after.at(setting)) << setting << " after the finished save";
      } else {
        EXPECT_TRUE(value == old || value == op.after.at(setting)) << setting << " reads \"" << value << "\"";
      }
    }
    return read;
  }

  int CountCalls(const Operation& op) {
    Restore();
    const int calls = RunInChild(op, 0, qv::seams::CrashWhen::kAfter, nullptr);
    Check(op, true);
    return calls;
  }

  std::string snapshot_;
};

// Every file call of each operation: the process killed there, and the
// power cut there (a seeded choice of what had not reached the disk lost or
// torn); then the power cut right after the finished operation, losing a
// seeded part of what it left unsynced.
class SettingsSweepTest : public SettingsPowerCutTest, public ::testing::WithParamInterface<size_t> {};

TEST_P(SettingsSweepTest, EveryCallKilledOrCutLeavesOldOrNew) {
  const Operation op = Operations()[GetParam()];
  const int calls = CountCalls(op);
  ASSERT_GT(calls, 0);
  for (int n = 1; n <= calls; ++n) {
    for (const auto when : {qv::seams::CrashWhen::kBefore, qv::seams::CrashWhen::kAfter}) {
      for (const bool cut : {false, true}) {
        const uint64_t seed = 7919ull * static_cast<uint64_t>(n) + (when == qv::seams::CrashWhen::kAfter ? 1 : 0);
        SCOPED_TRACE(qv::FormatA("%s %s call %d of %d, seed %llu", cut ? "power cut" : "killed",
                                 when == qv::seams::CrashWhen::kBefore ? "before" : "after", n, calls,
                                 static_cast<unsigned long long>(seed)));
        Restore();
        RunInChild(op, n, when, cut ? &seed : nullptr);
        Check(op, false);
        if (HasFailure()) return;
      }
    }
  }
  for (uint64_t seed = 0; seed < 4; ++seed) {
    SCOPED_TRACE(qv::FormatA("power cut after the finished save, seed %llu", static_cast<unsigned long long>(seed)));
    Restore();
    EXPECT_GT(RunInChild(op, 0, qv::seams::CrashWhen::kAfter, &seed), 0) << "the save failed";
    Check(op, true);
    if (HasFailure()) return;
  }
}

INSTANTIATE_TEST_SUITE_P(Saves, SettingsSweepTest, ::testing::Range<size_t>(0, 7),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                           std::string name = SettingsPowerCutTest::Operations()[info.param].name;
                           std::replace(name.begin(), name.end(), ' ', '_');
                           return name;
                         });

// What each save costs in waits for the disk (syncs of a file's bytes, of a
// folder, of the volume), against what it cost before every rewrite was made
// safe (counted with strace on the same operations): at most two more.
TEST_F(SettingsPowerCutTest, EachSaveWaitsForTheDiskAtMostTwiceMoreThanBefore) {
  const std::map<std::string, long> before = {{"account settings", 11}, {"signature", 11},
                                              {"settings and signature", 11}, {"rules", 1},
                                              {"periodic", 0}, {"rename", 3}, {"folder order", 1}};
  for (const Operation& op : Operations()) {
    Restore();
    op.prepare();
    const long start = qv::seams::DiskSyncs();
    ASSERT_TRUE(op.run()) << op.name;
    const long syncs = qv::seams::DiskSyncs() - start;
    CloseCurrentAccount();
    Check(op, true);
    std::fprintf(stderr, "%-24s %2ld syncs, before %2ld\n", op.name, syncs, before.at(op.name));
    EXPECT_LE(syncs, before.at(op.name) + 2) << op.name;
  }
}

// Seeded power cuts at random calls of each operation, and right after it,
// each followed by the same save after the restart where the cut undid it
// (QV_SETTINGS_POWER_CUTS sets how many in all; a replay names one:
// QV_CUT_AT="operation:call:b|a:seed", a call past the last for the cut
// after the finished save).
TEST_P(SettingsSweepTest, SeededPowerCutsLeaveOldOrNew) {
  const char* wanted = std::getenv("QV_SETTINGS_POWER_CUTS");
  const int total = wanted != nullptr ? std::max(1, std::atoi(wanted)) : 420;
  const std::vector<Operation> ops = Operations();
  const Operation& op = ops[GetParam()];
  const int calls = CountCalls(op);
  ASSERT_GT(calls, 0);
  if (const char* at = getenv("QV_CUT_AT")) {
    const std::string replay = at;
    const size_t a = replay.find(':'), b = replay.find(':', a + 1), c = replay.find(':', b + 1);
    if (replay.substr(0, a) != op.name) GTEST_SKIP() << "another operation replayed";
    const int point = std::stoi(replay.substr(a + 1, b - a - 1));
    const uint64_t seed = std::stoull(replay.substr(c + 1));
    Restore();
    RunInChild(op, point > calls ? 0 : point,
               replay[b + 1] == 'b' ? qv::seams::CrashWhen::kBefore : qv::seams::CrashWhen::kAfter, &seed);
    Check(op, point > calls);
    return;
  }
  std::mt19937_64 random(4402 + GetParam());
  for (int cut = 0; cut < total / static_cast<int>(ops.size()); ++cut) {
    // One call past the last: the cut right after the finished save.
    const int n = 1 + static_cast<int>(random() % static_cast<uint64_t>(calls + 1));
    const auto when = random() % 2 == 0 ? qv::seams::CrashWhen::kBefore : qv::seams::CrashWhen::kAfter;
    const uint64_t seed = random();
    SCOPED_TRACE(qv::FormatA("QV_CUT_AT=\"%s:%d:%c:%llu\" (of %d calls)", op.name, n,
                             when == qv::seams::CrashWhen::kBefore ? 'b' : 'a', static_cast<unsigned long long>(seed),
                             calls));
    Restore();
    RunInChild(op, n > calls ? 0 : n, when, &seed);
    if (Check(op, n > calls) != op.after && !HasFailure()) {
      // The save made again after the restart settles what the cut left and goes through.
      SCOPED_TRACE("the save made again");
      EXPECT_GT(RunInChild(op, 0, qv::seams::CrashWhen::kAfter, nullptr), 0) << "the save failed";
      Check(op, true);
    }
    if (HasFailure()) return;
  }
}

}  // namespace
}  // namespace qv::test
