// Stand-in for the device's receive-timer program. The notification the
// engine sets for the next periodic receive starts it with "-t" when its
// time comes. A time notification fires once, so it first sets the next one
// (periodic receive on: the interval of the common settings from now), then
// starts the mail program ("\Windows\QvMail.exe") with the same switch: the
// running copy takes the unattended receive over, or a new one starts
// minimized for it. Each start is written to "\Windows\QvRecvTimer.log" (one
// UTF-8 line) and the named event "QvRecvTimer.Logged" is set after it.
#include <string>

#include "engine/public/foundation/QvCommonSettingInterface.h"
#include "engine/public/foundation/QvPlatformHooks.h"
#include "platform/kernel/ScopedHandle.h"
#include "platform/base/WideText.h"
#include "platform/kernel/Files.h"
#include "platform/kernel/Sync.h"
#include "platform/shell/HandOff.h"

namespace {

void Log(const std::wstring& line) {
  {
    const qv::ScopedHandle file(CreateFileW(L"\\Windows\\QvRecvTimer.log", GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                            OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return;
    SetFilePointer(file.get(), 0, nullptr, FILE_END);
    const std::string bytes = qv::WideToUtf8(line) + "\n";
    DWORD written = 0;
    WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  }
  const qv::ScopedHandle logged(CreateEventW(nullptr, FALSE, FALSE, L"QvRecvTimer.Logged"));
  SetEvent(logged.get());
}

// The next period's notification, as the settings page set the first: "" when
// periodic receive is off, else what became of it.
std::wstring SetNextPeriod() {
  QvCommonSettingInterface common(L"");
  QvCommonSettingInterface::Attributes record;
  record.mask[0] =
      QvCommonSettingInterface::kPeriodicRetrievingEnabledModule | QvCommonSettingInterface::kPeriodicRetrievingMin;
  if (!common.GetCommonSettingAttributes(&record)) return L", settings unreadable";
  if (!record.bPeriodicRetrievingEnabledModule) return L"";
  const int minutes = static_cast<int>(record.uiPeriodicRetrievingMin);
  if (SetRecvTimer(true, minutes) != 0) return L", next period refused";
  return L", next in " + std::to_wstring(minutes) + L" min";
}

}  // namespace

int main(int argc, char** argv) {
  std::wstring arguments;
  for (int i = 1; i < argc; ++i) arguments += (i > 1 ? L" " : L"") + qv::Utf8ToWide(argv[i]);
  const std::wstring next = arguments == L"-t" ? SetNextPeriod() : L"";
  PROCESS_INFORMATION started{};
  const bool ran = CreateProcessW(L"QvMail.exe", L"-t", nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr,
                                  &started) != FALSE;
  if (ran) {
    const qv::ScopedHandle process(started.hProcess);
    const qv::ScopedHandle thread(started.hThread);
  }
  Log(L"start " + arguments + (ran ? L" -> QvMail.exe -t" : L" -> QvMail.exe missing") + next);
  return ran ? 0 : 1;
}
