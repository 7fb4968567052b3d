// The notification service (NotifyService.h). It holds a lock of the
// "service" file in the records' folder for as long as it runs; a starter
// that finds the file unlocked knows none runs. It waits in poll() on an inotify
// watch of the folder (and of the device clock file a test names) and a
// timerfd set for the earliest time on the real-time clock, so that a clock
// set forward, or a machine that slept, wakes it too. A due record is renamed
// "<id>.due" under the records' lock before its program starts and removed
// after: a service killed in between starts it once more when it next runs,
// and the record's number is free at once for the next record set.
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/timerfd.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/kernel/ScopedHandle.h"
#include "platform/base/WideText.h"
#include "platform/kernel/ClockSeam.h"
#include "platform/kernel/Debug.h"
#include "platform/kernel/DeviceFs.h"
#include "platform/kernel/DevicePath.h"
#include "platform/kernel/NotifyRecords.h"
#include "platform/kernel/NotifyService.h"
#include "platform/kernel/Time.h"

extern char** environ;

namespace qv::notify_seam {
namespace {
std::atomic<bool> g_starts{true};
bool ServiceStarts() { return g_starts.load(); }
}  // namespace

void SetServiceStarts(bool on) { g_starts = on; }
void Reset() { g_starts = true; }

}  // namespace qv::notify_seam

namespace qv {
namespace {

using kernel::notify::DirLock;
using kernel::notify::Record;

constexpr char kServiceLock[] = "/service";
constexpr char kDueSuffix[] = ".due";
constexpr char kServiceProgram[] = "QvNotifyService";

bool EndsWith(std::string_view s, std::string_view end) {
  return s.size() > end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// The service program lies beside the platform library.
std::string ServiceProgram() {
  Dl_info info{};
  if (::dladdr(reinterpret_cast<void*>(&EnsureNotificationService), &info) == 0 || !info.dli_fname) return "";
  const std::string library = info.dli_fname;
  const size_t slash = library.rfind('/');
  return (slash == std::string::npos ? std::string(".") : library.substr(0, slash)) + "/" + kServiceProgram;
}

// The service's lock: a write lock of the whole file, owned by the open file
// (so a look at it takes nothing a starting service could then miss).
struct flock WholeFile(short type) {
  struct flock lock{};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  return lock;
}

// The running service's id (it writes it into the file it locks), 0 while
// nobody holds the root's lock.
DWORD RunningService(const std::string& dir) {
  const int fd = kernel::OpenOwnHostFile(dir + kServiceLock, O_RDWR | O_CREAT);
  if (fd < 0) return 0;
  DWORD id = 0;
  struct flock held = WholeFile(F_WRLCK);
  if (::fcntl(fd, F_OFD_GETLK, &held) == 0 && held.l_type != F_UNLCK) {
    char text[16] = {};
    id = ::pread(fd, text, sizeof text - 1, 0) > 0 ? static_cast<DWORD>(std::strtoul(text, nullptr, 10)) : 0;
    if (id == 0) id = ~DWORD{0};  // held, its id not written yet
  }
  ::close(fd);
  return id;
}

std::vector<std::string> DueLeftovers(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = ::opendir(dir.c_str())) {
    while (dirent* e = ::readdir(d)) {
      if (EndsWith(e->d_name, kDueSuffix)) names.push_back(dir + "/" + e->d_name);
    }
    ::closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

bool AnyTimedRecord() {
  DirLock lock;
  for (DWORD id : kernel::notify::Ids()) {
    const std::optional<Record> r = kernel::notify::Load(id);
    if (r && kernel::notify::Fires(*r)) return true;
  }
  return !DueLeftovers(DirLock::Dir()).empty();
}

// Detached from the starter: its own session, no standard streams; the
// service forks away at once ("--detach"), so the starter reaps only that.
void StartService() {
  const std::string program = ServiceProgram();
  const std::string root = "QVMAIL_DEVICE_ROOT=" + DeviceRoot();
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    if (std::string_view(*e).substr(0, 19) != "QVMAIL_DEVICE_ROOT=") env.emplace_back(*e);
  }
  env.push_back(root);
  std::vector<char*> envp;
  for (std::string& s : env) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::string detach = "--detach";
  std::string name = program;
  char* argv[] = {name.data(), detach.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  for (int fd : {0, 1, 2}) posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
  pid_t pid = -1;
  const int rc = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    NKDbgPrintfW(L"notification service %s not started (%d)\r\n", Utf8ToWide(program).c_str(), rc);
    return;
  }
  while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
}

// Local file time, as the records keep their times.
ULONGLONG LocalNow() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  FILETIME f{};
  SystemTimeToFileTime(&now, &f);
  return (static_cast<ULONGLONG>(f.dwHighDateTime) << 32) | f.dwLowDateTime;
}

// A time that does not convert is due at once: it must not wait for ever.
ULONGLONG DueAt(const Record& r) {
  FILETIME f{};
  if (!SystemTimeToFileTime(&r.start, &f)) return 0;
  return (static_cast<ULONGLONG>(f.dwHighDateTime) << 32) | f.dwLowDateTime;
}

void Log(const std::string& line) {
  const int fd = kernel::OpenOwnHostFile(NotificationServiceLog(), O_WRONLY | O_CREAT | O_APPEND);
  if (fd < 0) return;
  const std::string text = line + "\n";
  const ssize_t written = ::write(fd, text.data(), text.size());
  (void)written;
  ::close(fd);
}

struct Due {
  std::string path;  // the "<id>.due" file
  Record record;
};

// Under the records' lock: what is due now (taken out of the records), and
// the earliest time still to come.
std::vector<Due> TakeDue(const std::string& dir, std::optional<ULONGLONG>* next) {
  std::vector<Due> due;
  for (const std::string& path : DueLeftovers(dir)) {
    std::optional<Record> r = kernel::notify::LoadFile(path);
    if (r && kernel::notify::Fires(*r)) {
      due.push_back({path, std::move(*r)});
    } else {
      ::unlink(path.c_str());
    }
  }
  const ULONGLONG now = LocalNow();
  for (DWORD id : kernel::notify::Ids()) {
    std::optional<Record> r = kernel::notify::Load(id);
    if (!r || !kernel::notify::Fires(*r)) continue;
    const ULONGLONG at = DueAt(*r);
    if (at > now) {
      if (!*next || at < **next) *next = at;
      continue;
    }
    const std::string path = dir + "/" + std::to_string(id) + kDueSuffix;
    if (::rename(kernel::notify::RecordPath(id).c_str(), path.c_str()) == 0) due.push_back({path, std::move(*r)});
  }
  return due;
}

void ArmTimer(int timer, ULONGLONG at) {
  const ULONGLONG now = LocalNow();
  const ULONGLONG wait = at > now ? at - now : 0;  // 100 ns units
  timespec real{};
  clock_gettime(CLOCK_REALTIME, &real);
  constexpr ULONGLONG kUnitsPerSecond = 10000000ULL;
  const ULONGLONG seconds = std::min<ULONGLONG>(wait / kUnitsPerSecond, 366ULL * 24 * 3600);
  itimerspec spec{};
  spec.it_value.tv_sec = real.tv_sec + static_cast<time_t>(seconds);
  spec.it_value.tv_nsec = real.tv_nsec + static_cast<long>((wait % kUnitsPerSecond) * 100);
  if (spec.it_value.tv_nsec >= 1000000000L) {
    spec.it_value.tv_nsec -= 1000000000L;
    ++spec.it_value.tv_sec;
  }
  if (spec.it_value.tv_sec == 0 && spec.it_value.tv_nsec == 0) spec.it_value.tv_nsec = 1;
  ::timerfd_settime(timer, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &spec, nullptr);
}

enum class Heard { kNothing, kChange, kGone };

// Reads the watch's events. Only a record coming or going counts (and the
// device clock): the service's own lock and log must not wake it.
Heard ReadEvents(int watch, int folder) {
  alignas(inotify_event) char buffer[4096];
  Heard heard = Heard::kNothing;
  for (;;) {
    const ssize_t n = ::read(watch, buffer, sizeof buffer);
    if (n <= 0) return heard;
    for (ssize_t at = 0; at < n;) {
      const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
      if (e->wd == folder && (e->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED))) return Heard::kGone;
      if (e->wd != folder || (e->len > 0 && EndsWith(e->name, kernel::notify::kRecordSuffix))) heard = Heard::kChange;
      at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
    }
  }
}

struct FdTraits {
  static int InvalidValue() { return -1; }
  static bool IsValid(int fd) { return fd >= 0; }
  static void Free(int fd) { ::close(fd); }
};
using ScopedFd = ScopedGeneric<int, FdTraits>;

}  // namespace

std::string NotificationServiceLog() { return DirLock::Dir() + "/service.log"; }

DWORD NotificationServiceId() { return RunningService(DirLock::Dir()); }

void EnsureNotificationService() {
  if (!notify_seam::ServiceStarts()) return;
  const DWORD kept = GetLastError();
  if (AnyTimedRecord() && RunningService(DirLock::Dir()) == 0) StartService();
  SetLastError(kept);
}

int RunNotificationService(NotificationProgramStart start) {
  const std::string dir = DirLock::Dir();
  ScopedFd lock(kernel::OpenOwnHostFile(dir + kServiceLock, O_RDWR | O_CREAT));
  struct flock own = WholeFile(F_WRLCK);
  if (lock.get() < 0 || ::fcntl(lock.get(), F_OFD_SETLK, &own) != 0) return 0;
  const std::string id = std::to_string(::getpid());
  if (::ftruncate(lock.get(), 0) != 0 || ::pwrite(lock.get(), id.data(), id.size(), 0) < 0) return 1;
  const ScopedFd watch(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
  const int folder = ::inotify_add_watch(watch.get(), dir.c_str(),
                                         IN_DELETE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE_SELF | IN_MOVE_SELF);
  if (folder < 0) return 1;
  const std::string clock = clock_seam::DeviceClockFile();
  if (!clock.empty()) ::inotify_add_watch(watch.get(), clock.c_str(), IN_ATTRIB | IN_MODIFY);
  const ScopedFd timer(::timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC));
  for (;;) {
    std::optional<ULONGLONG> next;
    std::vector<Due> due;
    // A root taken away is not made again by the lock.
    struct stat st{};
    if (::stat(dir.c_str(), &st) != 0) return 0;
    {
      DirLock records;
      due = TakeDue(dir, &next);
      // Nothing left: the lock goes while the records' lock keeps a new
      // record out, so its setter finds no service and starts one.
      if (due.empty() && !next) {
        lock.reset();
        return 0;
      }
    }
    for (const Due& d : due) {
      const std::wstring& program = *d.record.application;
      const std::wstring arguments = d.record.arguments.value_or(L"");
      const bool started = start(program, arguments);
      const DWORD error = GetLastError();
      Log(WideToUtf8(program + L" " + arguments) +
          (started ? std::string(" started") : " not started: error " + std::to_string(error)));
      if (!started) NKDbgPrintfW(L"notification: %s not started (%u)\r\n", program.c_str(), error);
      ::unlink(d.path.c_str());
    }
    if (!due.empty()) continue;
    ArmTimer(timer.get(), *next);
    // Asleep until the time, a change of the records or of the clock.
    for (bool woken = false; !woken;) {
      pollfd waits[] = {{watch.get(), POLLIN, 0}, {timer.get(), POLLIN, 0}};
      if (::poll(waits, 2, -1) < 0) continue;  // EINTR
      if (waits[0].revents & POLLIN) {
        const Heard heard = ReadEvents(watch.get(), folder);
        if (heard == Heard::kGone) return 0;
        woken = heard == Heard::kChange;
      }
      if (waits[1].revents & POLLIN) {
        // Its time, or the real-time clock was set: either way, look again.
        uint64_t expirations = 0;
        const ssize_t n = ::read(timer.get(), &expirations, sizeof expirations);
        (void)n;
        woken = true;
      }
    }
  }
}

}  // namespace qv
