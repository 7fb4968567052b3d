// The device root's user notifications as the platform lists them, for
// tests that check what was set, replaced or cleared.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/kernel/Notify.h"

namespace qv::test {

struct Notification {
  std::wstring application;
  std::wstring arguments;
  DWORD type = 0;
  SYSTEMTIME start{};
};

inline std::vector<Notification> Notifications() {
  HANDLE handles[100];
  DWORD count = 0;
  std::vector<Notification> out;
  if (!CeGetUserNotificationHandles(handles, 100, &count)) return out;
  for (DWORD i = 0; i < count && i < 100; ++i) {
    DWORD needed = 0;
    CeGetUserNotification(handles[i], 0, &needed, nullptr);
    // The record holds pointers into itself: a buffer aligned for them.
    std::vector<uint64_t> buffer(needed / 8 + 1);
    if (!CeGetUserNotification(handles[i], needed, &needed, reinterpret_cast<LPBYTE>(buffer.data()))) continue;
    const auto* info = reinterpret_cast<const CE_NOTIFICATION_INFO_HEADER*>(buffer.data());
    Notification n;
    n.application = info->pcent->lpszApplication ? info->pcent->lpszApplication : L"";
    n.arguments = info->pcent->lpszArguments ? info->pcent->lpszArguments : L"";
    n.type = info->pcent->dwType;
    n.start = info->pcent->stStartTime;
    out.push_back(n);
  }
  return out;
}

}  // namespace qv::test
