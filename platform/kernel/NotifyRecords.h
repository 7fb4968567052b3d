// Inside the kernel: the user notification records as they lie on the disk,
// shared by the calls of Notify.h and the notification service.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/base/WinTypes.h"
#include "platform/kernel/Notify.h"

namespace qv::kernel::notify {

inline constexpr char kRecordSuffix[] = ".ntf";

struct Record {
  DWORD type = 0;
  DWORD event = 0;
  std::optional<std::wstring> application, arguments;
  SYSTEMTIME start{}, end{};
  bool hasUser = false;
  DWORD actionFlags = 0, maxSound = 0;
  std::optional<std::wstring> title, text, sound;
};

// The records' folder, locked against every other process for the scope.
class DirLock {
 public:
  DirLock();
  ~DirLock();
  DirLock(const DirLock&) = delete;
  DirLock& operator=(const DirLock&) = delete;
  static std::string Dir();

 private:
  int fd_;
};

// Under the lock.
std::string RecordPath(DWORD id);
std::vector<DWORD> Ids();
std::optional<Record> Load(DWORD id);
std::optional<Record> LoadFile(const std::string& path);

// A record the service starts a program for: a time trigger that names one.
inline bool Fires(const Record& r) { return r.type == CNT_TIME && r.application && !r.application->empty(); }

}  // namespace qv::kernel::notify
