// The notification service as a process of its own over real records: it
// starts a due record's program once and takes the record away, sleeps
// until then without a wake of its own, follows a clear at once, comes back
// after a kill with the next set or start, keeps to its own device root,
// reports a program that is not there without trying it again, and fires a
// time missed while no service ran once. The device's clock is a clock file
// the service follows; the test moves it on instead of waiting.
#include "platform/kernel/NotifyService.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/kernel/ClockSeam.h"
#include "platform/kernel/Notify.h"
#include "platform/kernel/Time.h"
#include "tests/support/DeviceRootFixture.h"

namespace qv::test {
namespace {

constexpr LONGLONG kMinuteMs = 60 * 1000;

// Real time: the service is another process.
bool Within(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(20)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return done();
}

SYSTEMTIME LocalIn(LONGLONG minutes) {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  FILETIME f{};
  SystemTimeToFileTime(&now, &f);
  ULARGE_INTEGER at{};
  at.u.LowPart = f.dwLowDateTime;
  at.u.HighPart = f.dwHighDateTime;
  at.QuadPart += static_cast<ULONGLONG>(minutes) * 600000000ULL;
  f.dwLowDateTime = at.u.LowPart;
  f.dwHighDateTime = at.u.HighPart;
  SYSTEMTIME out{};
  FileTimeToSystemTime(&f, &out);
  return out;
}

HANDLE SetTimed(const std::wstring& program, const std::wstring& arguments, LONGLONG minutes) {
  CE_NOTIFICATION_TRIGGER t{};
  t.dwSize = sizeof t;
  t.dwType = CNT_TIME;
  t.lpszApplication = const_cast<LPWSTR>(program.c_str());
  t.lpszArguments = const_cast<LPWSTR>(arguments.c_str());
  t.stStartTime = t.stEndTime = LocalIn(minutes);
  return CeSetUserNotificationEx(nullptr, &t, nullptr);
}

DWORD RecordCount() {
  DWORD needed = 0;
  CeGetUserNotificationHandles(nullptr, 0, &needed);
  return needed;
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// How often the process was on the processor: every wake of a loop that
// looks round now and then counts (a sleep given up of itself), and so does
// a loop that never sleeps (taken off by the scheduler).
long Wakes(DWORD pid) {
  std::istringstream status(ReadText("/proc/" + std::to_string(pid) + "/status"));
  std::string line;
  long wakes = -1;
  while (std::getline(status, line)) {
    const size_t colon = line.find(':');
    const std::string name = line.substr(0, colon);
    if (name == "voluntary_ctxt_switches" || name == "nonvoluntary_ctxt_switches") {
      wakes = std::max(wakes, 0L) + std::stol(line.substr(colon + 1));
    }
  }
  return wakes;
}

class NotifyServiceTest : public DeviceRootTest {
 protected:
  void SetUp() override {
    DeviceRootTest::SetUp();
    qv::seams::StartNotificationService(true);
    // This process keeps the host's clock (a process takes the device
    // clock with its first reading of the time); the service follows the file.
    SYSTEMTIME first{};
    GetLocalTime(&first);
    clock_ = root_ + "/.device-clock";
    ASSERT_TRUE(qv::clock_seam::MakeDeviceClock(clock_));
    ::setenv(qv::clock_seam::kDeviceClockVariable, clock_.c_str(), 1);
    InstallMarker();
  }
  void TearDown() override {
    ::unsetenv(qv::clock_seam::kDeviceClockVariable);
    const DWORD service = qv::NotificationServiceId();
    DeviceRootTest::TearDown();
    // Its root gone, the service ends by itself.
    if (service != 0 && service != ~DWORD{0}) {
      EXPECT_TRUE(Within([&] { return ::kill(static_cast<pid_t>(service), 0) != 0; })) << "service " << service;
    }
  }
  // "\Windows\Mark.exe": adds its arguments as a line to the root's "marks".
  void InstallMarker() {
    MakeDir(L"\\Windows");
    WriteBytes(L"\\Windows\\Mark.exe", "#!/bin/sh\necho \"$@\" >> \"$QVMAIL_DEVICE_ROOT/marks\"\n");
    std::filesystem::permissions(HostOf(L"\\Windows\\Mark.exe"), std::filesystem::perms::owner_all);
  }
  void Advance(LONGLONG minutes) { ASSERT_TRUE(qv::clock_seam::AdvanceDeviceClock(clock_, minutes * kMinuteMs)); }
  std::string Marks() const { return ReadText(root_ + "/marks"); }
  static bool ServiceEnded() { return qv::NotificationServiceId() == 0; }

  std::string clock_;
};

TEST_F(NotifyServiceTest, ADueRecordStartsItsProgramOnceAndTheServiceEndsWithTheLastRecord) {
  ASSERT_NE(SetTimed(L"\\Windows\\Mark.exe", L"-t first", 10), nullptr);
  ASSERT_NE(SetTimed(L"\\Windows\\Mark.exe", L"-t second", 20), nullptr);
  ASSERT_TRUE(Within([] { return qv::NotificationServiceId() != 0; })) << "the first set started the service";
  const DWORD service = qv::NotificationServiceId();
  // Asleep until the first time: once it has settled, no wake of its own.
  ASSERT_TRUE(Within([&] {
    const long before = Wakes(service);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    return before >= 0 && Wakes(service) == before;
  }));
  const long idle = Wakes(service);
  std::this_thread::sleep_for(std::chrono::milliseconds(2000));
  EXPECT_EQ(Wakes(service), idle) << "the waiting service woke by itself";
  EXPECT_EQ(Marks(), "");

  Advance(10);
  ASSERT_TRUE(Within([&] { return Marks() == "-t first\n"; })) << Marks();
  EXPECT_TRUE(Within([] { return RecordCount() == 1; })) << "the fired record went";
  EXPECT_EQ(qv::NotificationServiceId(), service) << "one record waits yet";
  Advance(10);
  ASSERT_TRUE(Within([&] { return Marks() == "-t first\n-t second\n"; })) << Marks();
  EXPECT_TRUE(Within(ServiceEnded)) << "no record left";
  EXPECT_EQ(RecordCount(), 0u);
  EXPECT_NE(ReadText(qv::NotificationServiceLog()).find("\\Windows\\Mark.exe -t second started"), std::string::npos)
      << ReadText(qv::NotificationServiceLog());
}

TEST_F(NotifyServiceTest, AClearedRecordNeverFiresAndAReplacedOneFiresAtItsNewTimeOnly) {
  HANDLE cleared = SetTimed(L"\\Windows\\Mark.exe", L"cleared", 5);
  HANDLE moved = SetTimed(L"\\Windows\\Mark.exe", L"moved", 5);
  ASSERT_TRUE(cleared && moved);
  ASSERT_TRUE(Within([] { return qv::NotificationServiceId() != 0; }));
  ASSERT_TRUE(CeClearUserNotification(cleared));
  CE_NOTIFICATION_TRIGGER later{};
  later.dwSize = sizeof later;
  later.dwType = CNT_TIME;
  later.lpszApplication = const_cast<LPWSTR>(L"\\Windows\\Mark.exe");
  later.lpszArguments = const_cast<LPWSTR>(L"moved");
  later.stStartTime = later.stEndTime = LocalIn(30);
  ASSERT_EQ(CeSetUserNotificationEx(moved, &later, nullptr), moved);
  Advance(10);
  // The service heard both changes: at its old time nothing fires.
  const DWORD service = qv::NotificationServiceId();
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_EQ(Marks(), "");
  EXPECT_EQ(RecordCount(), 1u);
  Advance(25);
  ASSERT_TRUE(Within([&] { return Marks() == "moved\n"; })) << Marks();
  EXPECT_TRUE(Within(ServiceEnded));
  EXPECT_NE(service, 0u);
}

TEST_F(NotifyServiceTest, AKilledServiceComesBackWithTheNextSetAndLosesOrDoublesNothing) {
  ASSERT_NE(SetTimed(L"\\Windows\\Mark.exe", L"one", 10), nullptr);
  ASSERT_TRUE(Within([] { return qv::NotificationServiceId() > 0 && qv::NotificationServiceId() != ~DWORD{0}; }));
  const DWORD killed = qv::NotificationServiceId();
  ASSERT_EQ(::kill(static_cast<pid_t>(killed), SIGKILL), 0);
  ASSERT_TRUE(Within(ServiceEnded));
  Advance(10);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(Marks(), "") << "no service, no start";
  // The next set brings it back; the record that fell due meanwhile fires once.
  ASSERT_NE(SetTimed(L"\\Windows\\Mark.exe", L"two", 20), nullptr);  // the device is 10 minutes on
  ASSERT_TRUE(Within([&] { return Marks() == "one\n"; })) << Marks();
  EXPECT_NE(qv::NotificationServiceId(), killed);
  // And so does a start of the program (EnsureNotificationService) after a second kill.
  const DWORD second = qv::NotificationServiceId();
  ASSERT_EQ(::kill(static_cast<pid_t>(second), SIGKILL), 0);
  ASSERT_TRUE(Within(ServiceEnded));
  qv::EnsureNotificationService();
  ASSERT_TRUE(Within([] { return qv::NotificationServiceId() != 0; }));
  Advance(10);
  ASSERT_TRUE(Within([&] { return Marks() == "one\ntwo\n"; })) << Marks();
  EXPECT_TRUE(Within(ServiceEnded));
}

TEST_F(NotifyServiceTest, TimesMissedWhileNoServiceRanFireOnceAtTheNextStart) {
  qv::seams::StartNotificationService(false);  // the machine is off
  ASSERT_NE(SetTimed(L"\\Windows\\Mark.exe", L"-t", 1), nullptr);
  Advance(3);  // two more due times of a one-minute period passed
  EXPECT_TRUE(ServiceEnded());
  qv::seams::StartNotificationService(true);
  qv::EnsureNotificationService();  // the program's start
  ASSERT_TRUE(Within([&] { return Marks() == "-t\n"; })) << Marks();
  EXPECT_TRUE(Within(ServiceEnded));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(Marks(), "-t\n") << "once";
  EXPECT_EQ(RecordCount(), 0u);
}

TEST_F(NotifyServiceTest, AMissingProgramIsReportedOnceAndItsRecordGoes) {
  ASSERT_NE(SetTimed(L"\\Windows\\Missing.exe", L"-t", 1), nullptr);
  Advance(1);
  ASSERT_TRUE(Within(ServiceEnded));
  EXPECT_EQ(RecordCount(), 0u) << "not tried again";
  const std::string log = ReadText(qv::NotificationServiceLog());
  EXPECT_NE(log.find("\\Windows\\Missing.exe -t not started: error 2"), std::string::npos) << log;
  EXPECT_EQ(log.find("started"), log.rfind("started")) << "one report: " << log;
}

TEST_F(NotifyServiceTest, TwoDeviceRootsKeepTheirOwnRecordsAndServices) {
  const std::string first = root_;
  const std::string second = MakeTempFolder("qvdevice");
  ASSERT_FALSE(second.empty());
  qv::SetDeviceRoot(second);
  InstallMarker();
  ASSERT_NE(SetTimed(L"\\Windows\\Mark.exe", L"second", 5), nullptr);
  ASSERT_TRUE(Within([] { return qv::NotificationServiceId() != 0; }));
  const DWORD secondService = qv::NotificationServiceId();
  qv::SetDeviceRoot(first);
  ASSERT_NE(SetTimed(L"\\Windows\\Mark.exe", L"first", 5), nullptr);
  ASSERT_TRUE(Within([] { return qv::NotificationServiceId() != 0; }));
  EXPECT_NE(qv::NotificationServiceId(), secondService) << "a service of its own";
  Advance(5);
  ASSERT_TRUE(Within([&] { return Marks() == "first\n"; })) << Marks();
  ASSERT_TRUE(Within([&] { return ReadText(second + "/marks") == "second\n"; })) << ReadText(second + "/marks");
  EXPECT_TRUE(Within(ServiceEnded));
  qv::SetDeviceRoot(second);
  EXPECT_TRUE(Within(ServiceEnded));
  qv::SetDeviceRoot(first);
  std::error_code ignored;
  std::filesystem::remove_all(second, ignored);
}

}  // namespace
}  // namespace qv::test
