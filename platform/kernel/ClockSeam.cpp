#include "platform/kernel/ClockSeam.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>

namespace qv::clock_seam {
namespace {

constexpr LONG kJstBias = -540;
// 100 ns units between 1601-01-01 and 1970-01-01.
constexpr ULONGLONG kUnixEpoch = 116444736000000000ULL;
constexpr ULONGLONG kNotFixed = ~0ULL;

std::atomic<ULONGLONG> g_fixed{kNotFixed};
std::atomic<LONGLONG> g_advanceMs{0};
std::atomic<LONG> g_bias{kJstBias};

// The shared advance, mapped once: a load per read, no call.
const std::atomic<LONGLONG>* SharedAdvance() {
  static const std::atomic<LONGLONG>* const shared = []() -> const std::atomic<LONGLONG>* {
    const std::string path = DeviceClockFile();
    if (path.empty()) return nullptr;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    void* at = ::mmap(nullptr, sizeof(LONGLONG), PROT_READ, MAP_SHARED, fd, 0);
    ::close(fd);
    return at == MAP_FAILED ? nullptr : static_cast<const std::atomic<LONGLONG>*>(at);
  }();
  return shared;
}

LONGLONG SharedAdvanceMs() {
  const std::atomic<LONGLONG>* shared = SharedAdvance();
  return shared ? shared->load() : 0;
}

}  // namespace

std::string DeviceClockFile() {
  const char* path = std::getenv(kDeviceClockVariable);
  return path ? path : "";
}

bool MakeDeviceClock(const std::string& hostPath) {
  const int fd = ::open(hostPath.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const bool sized = ::ftruncate(fd, sizeof(LONGLONG)) == 0;
  ::close(fd);
  return sized;
}

bool AdvanceDeviceClock(const std::string& hostPath, LONGLONG milliseconds) {
  const int fd = ::open(hostPath.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return false;
  void* at = ::mmap(nullptr, sizeof(LONGLONG), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (at == MAP_FAILED) {
    ::close(fd);
    return false;
  }
  static_cast<std::atomic<LONGLONG>*>(at)->fetch_add(milliseconds);
  ::munmap(at, sizeof(LONGLONG));
  // The store through the mapping tells no watcher; the touch does.
  const bool touched = ::futimens(fd, nullptr) == 0;
  ::close(fd);
  return touched;
}

void FixAt(ULONGLONG fileTime) { g_fixed = fileTime; }
void Advance(LONGLONG milliseconds) { g_advanceMs += milliseconds; }

void Clear() {
  g_fixed = kNotFixed;
  g_advanceMs = 0;
}

void SetBias(LONG minutes) { g_bias = minutes; }

void Reset() {
  Clear();
  g_bias = kJstBias;
}

ULONGLONG NowFileTime() {
  const ULONGLONG advance = static_cast<ULONGLONG>(g_advanceMs.load() + SharedAdvanceMs()) * 10000ULL;
  const ULONGLONG fixed = g_fixed.load();
  if (fixed != kNotFixed) return fixed + advance;
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return kUnixEpoch + static_cast<ULONGLONG>(ts.tv_sec) * 10000000ULL + static_cast<ULONGLONG>(ts.tv_nsec) / 100 +
         advance;
}

LONGLONG Advanced() { return g_advanceMs; }
LONG Bias() { return g_bias; }

}  // namespace qv::clock_seam
