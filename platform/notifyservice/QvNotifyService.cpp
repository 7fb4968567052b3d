// The device root's notification service as a process of its own
// (platform/kernel/NotifyService.h): the kernel starts it with "--detach",
// and it starts each due record's program through the shell's process start,
// the device path of the program standing for its host file.
#include <unistd.h>

#include <cstring>
#include <string>

#include "platform/kernel/NotifyService.h"
#include "platform/shell/HandOff.h"

namespace {

bool StartProgram(const std::wstring& application, const std::wstring& arguments) {
  return CreateProcessW(application.c_str(), arguments.c_str(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr,
                        nullptr) != FALSE;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--detach") == 0) {
    // The starter waits only for this first process; the service goes on
    // in a session of its own, no child of the starter's.
    const pid_t child = ::fork();
    if (child != 0) return child > 0 ? 0 : 1;
    ::setsid();
  }
  return qv::RunNotificationService(StartProgram);
}
