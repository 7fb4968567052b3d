// The notification service: the device's part that starts a program when its
// timed user notification falls due. One small process per device root (a
// lock in the records' folder keeps it one), started by the first timed
// record and by the program's start while records wait; it sleeps until the
// earliest record's time or a change of the records, starts the record's
// program, takes the record away as a fired time notification is, and ends
// by itself once no timed record is left. A time that passed while no
// service ran (the machine was off) fires once when it next runs.
#pragma once

#include <string>

#include "platform/base/WinTypes.h"

namespace qv {

// Starts the service of the current device root unless it runs or no timed
// record waits. Cheap when it runs; the last error is kept.
QV_PLATFORM_API void EnsureNotificationService();

// How the service starts a record's program (a device path and its command
// line); false with the last error set when it could not.
using NotificationProgramStart = bool (*)(const std::wstring& application, const std::wstring& arguments);

// The service's body in its own process: returns 0 once no timed record is
// left, at once when another service holds the root, and when the root's
// records folder is taken away.
QV_PLATFORM_API int RunNotificationService(NotificationProgramStart start);

// The service's own log of what it started and what it could not (one UTF-8
// line each), in the records' folder.
QV_PLATFORM_API std::string NotificationServiceLog();

// The process id of the root's running service, 0 when none runs.
QV_PLATFORM_API DWORD NotificationServiceId();

}  // namespace qv

namespace qv::notify_seam {

// Whether setting a timed record (and EnsureNotificationService) starts the
// service; production starts it. Records a test sets stay mere records
// until it lets the service run.
QV_PLATFORM_API void SetServiceStarts(bool on);
QV_PLATFORM_API void Reset();

}  // namespace qv::notify_seam
