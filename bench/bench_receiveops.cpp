// Receiving 1,000 mails of 4 KB from dovecot as the program does it: the
// mail operations run the receive as a task behind the progress window,
// which counts the mails as they come, on a UI thread that keeps turning
// its message queue. Beside it, in the same run, the engine's own retriever
// into a fresh account and mpop into a maildir; run with repetitions in
// random order (the flags are set unless given), so that a slow moment of
// the machine falls on all three alike. The ratios of the minimum and of
// the median are what count.
//
// Each pass of the program's receive and the import of 1,000 mail files
// also measures the longest time the UI thread's queue went without a turn
// ("ui_gap_ms", goal under 16 ms): a thread of the bench posts a probe to a
// window of the UI thread every millisecond, and the window keeps the
// longest time between two probes it was given. The probe's own lateness
// (its thread not being run on a loaded machine) only adds to the figure.
// Beside it "ui_busy_ms", the most processor time the UI thread spent
// between two turns: what the program keeps from the queue, without the
// time a loaded machine lets the thread wait to be run.
#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <list>
#include <string>
#include <thread>
#include <vector>

#include "app/mailops/CurrentAccount.h"
#include "app/mailops/dialogs/ReceiveSendOperations.h"
#include "app/mailops/dialogs/RunWithProgress.h"
#include "app/mailops/tasks/BackgroundTasks.h"
#include "bench/BenchReceive.h"
#include "engine/public/store/QvMessageInterface.h"
#include "platform/framework/Framework.h"
#include "platform/kernel/Library.h"
#include "platform/net/Winsock.h"
#include "platform/testing/Seams.h"
#include "tests/support/PostfixPeer.h"

namespace {

using namespace bench_receive;
using Clock = std::chrono::steady_clock;

constexpr UINT kProbeMessage = WM_APP + 0x51;
constexpr int kImportFiles = 1000;

// Keeps the longest time between two probes its window was given.
class GapProbe {
 public:
  GapProbe() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = &GapProbe::Proc;
    wc.lpszClassName = L"QvBenchGapProbe";
    RegisterClassW(&wc);
    window_ = CreateWindowExW(0, L"QvBenchGapProbe", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    Self() = this;
  }
  void Start() {
    longest_ = longestTurning_ = firstTurn_ = Clock::duration::zero();
    turned_ = false;
    longestBusy_ = 0;
    lastCpu_ = ThreadCpuMs();
    last_ = start_ = Clock::now();
    running_ = true;
    poster_ = std::thread([this] {
      while (running_.load()) {
        PostMessageW(window_, kProbeMessage, 0, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    });
  }
  // The longest gap in milliseconds.
  double Stop() {
    running_ = false;
    poster_.join();
    qv::seams::PumpMessages();
    // QV_BENCH_GAPS=1: where in the pass the longest gap began.
    if (const char* show = std::getenv("QV_BENCH_GAPS"); show != nullptr && *show == '1') {
      std::fprintf(stderr, "longest gap %.1f ms, from %.1f ms of %.1f ms\n",
                   std::chrono::duration<double, std::milli>(longest_).count(),
                   std::chrono::duration<double, std::milli>(longestAt_).count(),
                   std::chrono::duration<double, std::milli>(Clock::now() - start_).count());
    }
    return std::chrono::duration<double, std::milli>(longest_).count();
  }

 private:
  static GapProbe*& Self() {
    static GapProbe* self = nullptr;
    return self;
  }
  static LRESULT Proc(HWND hwnd, UINT message, WPARAM w, LPARAM l) {
    if (message == kProbeMessage && Self() != nullptr) {
      GapProbe& p = *Self();
      const Clock::time_point now = Clock::now();
      if (now - p.last_ > p.longest_) {
        p.longest_ = now - p.last_;
        p.longestAt_ = p.last_ - p.start_;
      }
      if (p.turned_) {
        p.longestTurning_ = std::max(p.longestTurning_, now - p.last_);
      } else {
        p.firstTurn_ = now - p.start_;
      }
      p.turned_ = true;
      p.last_ = now;
      const double cpu = ThreadCpuMs();
      p.longestBusy_ = std::max(p.longestBusy_, cpu - p.lastCpu_);
      p.lastCpu_ = cpu;
      return 0;
    }
    return DefWindowProcW(hwnd, message, w, l);
  }

  HWND window_ = nullptr;
  std::thread poster_;
  std::atomic<bool> running_{false};
  Clock::time_point start_;
  Clock::time_point last_;
  Clock::duration longest_{};
  Clock::duration longestAt_{};
  // Apart: the wait for the first turn (the operation setting up its
  // window) and the longest gap once the queue turned.
  Clock::duration firstTurn_{};
  Clock::duration longestTurning_{};
  bool turned_ = false;
  double lastCpu_ = 0;
  double longestBusy_ = 0;

  static double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
  }

 public:
  double FirstTurnMs() const { return std::chrono::duration<double, std::milli>(firstTurn_).count(); }
  double LongestTurningMs() const { return std::chrono::duration<double, std::milli>(longestTurning_).count(); }
  double LongestBusyMs() const { return longestBusy_; }
};

std::string ProgramFolder() {
  const char* bin = std::getenv("QV_BINARY_DIR");
  if (bin != nullptr && *bin != '\0') return bin;
  char self[4096] = {};
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  const std::string exe(self, n > 0 ? static_cast<size_t>(n) : 0);
  // build/bench/bench_receiveops -> build
  return std::filesystem::path(exe).parent_path().parent_path().string();
}

// The program as far as the operations need it: its resources, a main
// window that owns the boxes and parents the progress window, and the
// operations installed into the task table.
struct Program {
  Program() {
    TheRoot("receiveops");
    // Sockets as the program's start-up makes them ready.
    WSADATA wsa{};
    WSAStartup(MAKEWORD(1, 1), &wsa);
    ::setenv("QVMAIL_LIBRARY_PATH", (ProgramFolder() + "/outside/QvMailRes").c_str(), 1);
    resources = LoadLibraryW(L"QvMailRes.dll");
    if (resources == nullptr) {
      std::fprintf(stderr, "the program's resources are missing (QV_BINARY_DIR)\n");
      std::abort();
    }
    AfxSetResourceHandle(resources);
    frame.Create(nullptr, L"T-VELA4メール ", WS_POPUP | WS_VISIBLE, CRect(0, 0, 480, 800));
    SetMainWindow(&frame);
    InstallReceiveSendOperations();
    // The program has painted its window before anything runs behind the
    // progress window: the first pass does not pay for that first paint.
    qv::seams::PumpMessages();
  }
  HMODULE resources = nullptr;
  CFrameWnd frame;
  GapProbe probe;
};
Program& TheProgram() {
  static Program program;
  return program;
}

std::string& AuthorityBundle() {
  static std::string bundle;
  return bundle;
}

// The code the last engine-error box showed (the program keeps it).
DWORD LastBoxCode() {
  DWORD code = 0, size = sizeof code, type = 0;
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Norvale\\QvMail", 0, KEY_READ, &key) != ERROR_SUCCESS) return 0;
  if (RegQueryValueExW(key, L"DetailCode", nullptr, &type, reinterpret_cast<BYTE*>(&code), &size) != ERROR_SUCCESS) {
    code = 0;
  }
  RegCloseKey(key);
  return code;
}

double Minimum(const std::vector<double>& v) { return v.empty() ? 0 : *std::min_element(v.begin(), v.end()); }

// As the engine's own pass sets it (the send passes trust postfix too).
void PointAtDovecot(Mailbox& box) {
  qv::seams::MapHost("pop.example.com", 110, box.peer.PlainPort());
  qv::seams::MapHost("pop.example.com", 995, box.peer.SecurePort());
  qv::seams::SetTrustedCaFile(AuthorityBundle().empty() ? box.peer.CaFile() : AuthorityBundle());
}

void ProgramReceive(benchmark::State& state) {
  Program& program = TheProgram();
  Mailbox& box = SmallMailbox();
  PointAtDovecot(box);
  // The whole process's processor time, as the retriever's pass counts it
  // (here with the probe's thread, a little more than the program's own).
  double cpu = 0;
  double gap = 0, firstTurn = 0, turning = 0, busy = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::wstring name;
    const bool made = FreshAccount(box, false, box.peer.Password(), &name) != nullptr;
    program.probe.Start();
    const double before = CpuMicros(RUSAGE_SELF);
    state.ResumeTiming();
    const bool received = made && ReceiveAccountWithProgress(&program.frame, name.c_str());
    state.PauseTiming();
    cpu += CpuMicros(RUSAGE_SELF) - before;
    gap = std::max(gap, program.probe.Stop());
    firstTurn = std::max(firstTurn, program.probe.FirstTurnMs());
    turning = std::max(turning, program.probe.LongestTurningMs());
    busy = std::max(busy, program.probe.LongestBusyMs());
    state.ResumeTiming();
    if (!received) {
      static std::string why;
      why = "the program's receive failed: code " + std::to_string(LastBoxCode());
      state.SkipWithError(why.c_str());
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * box.count);
  state.counters["cpu_us/mail"] = cpu / static_cast<double>(state.iterations() * box.count);
  state.counters["ui_gap_ms"] = gap;
  state.counters["first_turn_ms"] = firstTurn;
  state.counters["gap_turning_ms"] = turning;
  state.counters["ui_busy_ms"] = busy;
}
BENCHMARK(ProgramReceive)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->ComputeStatistics("min", Minimum);

void EngineRetriever(benchmark::State& state) {
  TheProgram();
  PointAtDovecot(SmallMailbox());
  Retrieve(state, SmallMailbox(), false);
}
BENCHMARK(EngineRetriever)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->ComputeStatistics("min", Minimum);

void Mpop(benchmark::State& state) {
  TheProgram();
  RunMpop(state, SmallMailbox(), false, "mpop-small");
}
BENCHMARK(Mpop)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->ComputeStatistics("min", Minimum);

// The files of the import, made once: mails of 4 KB with a sender and a date.
const std::list<std::wstring>& ImportFiles() {
  static const std::list<std::wstring> files = [] {
    std::list<std::wstring> made;
    CreateDirectoryW(L"\\My Documents", nullptr);
    for (int i = 1; i <= kImportFiles; ++i) {
      const std::wstring device = L"\\My Documents\\m" + std::to_wstring(i) + L".eml";
      std::string host;
      qv::DeviceToHostPath(device, &host);
      std::ofstream(host, std::ios::binary) << MakeMessage(i, "imported", 4 << 10);
      made.push_back(device);
    }
    return made;
  }();
  return files;
}

// The import of 1,000 files behind the progress window: the UI thread's
// longest gap (the engine's importer works on the task's thread, the window
// paints each count).
void ProgramImport(benchmark::State& state) {
  Program& program = TheProgram();
  const std::list<std::wstring>& files = ImportFiles();
  double gap = 0, firstTurn = 0, turning = 0, busy = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::wstring name;
    const bool made = FreshAccount(SmallMailbox(), false, "", &name) != nullptr && OpenCurrentAccount(name);
    DWORD inbox = 0;
    GetSystemFolderId(kReceiveBox, &inbox);
    program.probe.Start();
    state.ResumeTiming();
    const bool imported = made && ImportMessagesWithProgress(&program.frame, inbox, files);
    state.PauseTiming();
    gap = std::max(gap, program.probe.Stop());
    firstTurn = std::max(firstTurn, program.probe.FirstTurnMs());
    turning = std::max(turning, program.probe.LongestTurningMs());
    busy = std::max(busy, program.probe.LongestBusyMs());
    CloseCurrentAccount();
    state.ResumeTiming();
    if (!imported) {
      state.SkipWithError("the program's import failed");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * kImportFiles);
  state.counters["ui_gap_ms"] = gap;
  state.counters["first_turn_ms"] = firstTurn;
  state.counters["gap_turning_ms"] = turning;
  state.counters["ui_busy_ms"] = busy;
}
BENCHMARK(ProgramImport)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(1);

// Postfix with STARTTLS and AUTH on 587; both peers' authorities in one file.
qv::test::PostfixPeer& ThePostfix() {
  static qv::test::PostfixPeer& peer = [] () -> qv::test::PostfixPeer& {
    qv::test::PostfixPeer& p = qv::test::PostfixPeer::Shared();
    if (!p.Ready()) {
      std::fprintf(stderr, "postfix: %s\n", p.Error().c_str());
      std::abort();
    }
    const std::string bundle = Scratch("cas") + "/cas.pem";
    std::ofstream out(bundle, std::ios::binary | std::ios::trunc);
    for (const std::string& file : {SmallMailbox().peer.CaFile(), p.CaFile()}) {
      std::ifstream in(file, std::ios::binary);
      out << in.rdbuf();
    }
    out.close();
    AuthorityBundle() = bundle;
    qv::seams::MapHost("smtp.example.com", 587, p.PlainPort());
    return p;
  }();
  return peer;
}

// A fresh current account whose outbox holds `count` mails for postfix.
bool QueueOutbox(int count, std::wstring* name) {
  qv::test::PostfixPeer& smtp = ThePostfix();
  // Other passes trust dovecot's authority alone.
  qv::seams::SetTrustedCaFile(AuthorityBundle());
  if (FreshAccount(SmallMailbox(), false, "", name) == nullptr) return false;
  {
    std::unique_ptr<QvAccountInfoInterface> info(QvAccountInfoInterface::OpenAccountInfo(*name, L""));
    QvAccountInfoInterface::Attributes s;
    for (uint32_t bit : {s.kSenderAddress, s.kSmtpServerName, s.kSmtpServerPort, s.kSmtpSvrAuthEnabled,
                         s.kSmtpAuthEnabled, s.kSmtpUserName, s.kSmtpPasswd, s.kSmtpPasswdSavingEnabled,
                         s.kUseSameUserPass}) {
      s.Select(bit);
    }
    s.strSenderAddress = L"me@example.com";
    s.strSmtpServerName = L"smtp.example.com";
    s.uiSmtpServerPort = 587;
    s.bSmtpSvrAuthEnabled = s.bSmtpAuthEnabled = true;
    s.strSmtpUserName = std::wstring(smtp.User().begin(), smtp.User().end());
    s.strSmtpPasswd = std::wstring(smtp.Password().begin(), smtp.Password().end());
    s.bSmtpPasswdSavingEnabled = true;
    s.bUseSameUserPass = false;
    if (!info || !info->SetAccountInfoAttributes(s)) return false;
  }
  if (!OpenCurrentAccount(*name)) return false;
  DWORD outbox = 0;
  if (!GetSystemFolderId(kOutbox, &outbox)) return false;
  std::unique_ptr<QvFolderInterface> box(CurrentStorage()->OpenFolder(outbox));
  for (int i = 1; box && i <= count; ++i) {
    const std::string raw = "From: Me <me@example.com>\r\nTo: you@example.net\r\nSubject: bench " +
                            std::to_string(i) + "\r\nDate: Tue, 01 Dec 2026 09:00:00 +0900\r\n\r\n" +
                            std::string(4000, 'x') + "\r\n";
    unsigned long id = 0;
    if (!box->CreateMessage(&id, static_cast<unsigned long>(raw.size()))) return false;
    std::unique_ptr<QvMessageInterface> m(box->OpenMessage(id));
    if (!m || !m->Write(raw)) return false;
  }
  return box != nullptr;
}

// The send of 1,000 mails of 4 KB behind the progress window: the UI
// thread's longest gap.
void ProgramSend(benchmark::State& state) {
  Program& program = TheProgram();
  double gap = 0, firstTurn = 0, turning = 0, busy = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::wstring name;
    const bool queued = QueueOutbox(kImportFiles, &name);
    program.probe.Start();
    state.ResumeTiming();
    const bool sent = queued && SendMessagesWithProgress(&program.frame, {});
    state.PauseTiming();
    gap = std::max(gap, program.probe.Stop());
    firstTurn = std::max(firstTurn, program.probe.FirstTurnMs());
    turning = std::max(turning, program.probe.LongestTurningMs());
    busy = std::max(busy, program.probe.LongestBusyMs());
    CloseCurrentAccount();
    state.ResumeTiming();
    if (!sent) {
      state.SkipWithError(queued ? "the program's send failed" : "the outbox could not be filled");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * kImportFiles);
  state.counters["ui_gap_ms"] = gap;
  state.counters["first_turn_ms"] = firstTurn;
  state.counters["gap_turning_ms"] = turning;
  state.counters["ui_busy_ms"] = busy;
}
BENCHMARK(ProgramSend)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(1);

}  // namespace

// The comparison wants repetitions in random order; a flag given on the
// command line wins.
int main(int argc, char** argv) {
  std::vector<char*> args(argv, argv + argc);
  bool repetitions = false, interleaving = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    repetitions = repetitions || arg.rfind("--benchmark_repetitions", 0) == 0;
    interleaving = interleaving || arg.rfind("--benchmark_enable_random_interleaving", 0) == 0;
  }
  static char kRepetitions[] = "--benchmark_repetitions=5";
  static char kInterleaving[] = "--benchmark_enable_random_interleaving=true";
  if (!repetitions) args.push_back(kRepetitions);
  if (!interleaving) args.push_back(kInterleaving);
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
