#include "app/mailops/tasks/BackgroundTasks.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <utility>

#include "app/mailops/FolderOperations.h"
#include "app/mailops/MailTaskState.h"
#include "app/mailops/session/TaskAccount.h"
#include "app/mailops/session/UiSession.h"
#include "app/mailops/tasks/MailFileRuns.h"
#include "app/protocol/Commands.h"
#include "platform/kernel/Debug.h"
#include "platform/kernel/Sync.h"
#include "platform/shell/DeviceServices.h"
#include "platform/ui/WinUser.h"

namespace {

struct BackgroundThread {
  // Set by the starter before the thread exists, cleared by the thread as
  // its last act.
  std::atomic<bool> running{false};
  // Not owned: the task state owns it from registration on.
  HANDLE handle = nullptr;
};

// The installed operations and the two background receive threads.
struct Background {
  std::mutex lock;
  MailTaskOperations operations;
  BackgroundThread autoThread;
  BackgroundThread periodicThread;
  // Ends the periodic thread's pause early; production never sets it.
  qv::ScopedHandle pauseEvent{CreateEventW(nullptr, FALSE, FALSE, nullptr)};
};

// Built on first use and never destroyed: a background thread may still
// clear its flag while the process ends.
Background& TheBackground() {
  static Background* background = new Background;
  return *background;
}

// A copy for one run, so that an install never changes a table in use.
MailTaskOperations Operations() {
  std::lock_guard<std::mutex> hold(TheBackground().lock);
  return TheBackground().operations;
}

}  // namespace

void SetMailTaskOperations(MailTaskOperations operations) {
  std::lock_guard<std::mutex> hold(TheBackground().lock);
  TheBackground().operations = std::move(operations);
}

MailTaskOperations GetMailTaskOperations() { return Operations(); }

CallSlots MailTaskCallSlots() {
  const MailTaskOperations ops = Operations();
  return {{"MailTaskOperations.receiveAccountByName", bool(ops.receiveAccountByName)},
          {"MailTaskOperations.receiveSelectedMessages", bool(ops.receiveSelectedMessages)},
          {"MailTaskOperations.sendMessages", bool(ops.sendMessages)}};
}

// ---- tasks ----

QvTask::~QvTask() { Join(); }

bool QvTask::Start(HWND owner, QvRasHolder* context) {
  if (thread_) return false;
  owner_ = owner;
  context_ = context;
  return CreateTaskThread(false);
}

bool QvTask::CreateTaskThread(bool suspended) {
  thread_.reset(CreateThread(nullptr, 0, ThreadMain, this, suspended ? CREATE_SUSPENDED : 0, nullptr));
  return static_cast<bool>(thread_);
}

void QvTask::Resume() {
  if (thread_) ResumeThread(thread_.get());
}

void QvTask::Join() {
  if (thread_) WaitForSingleObject(thread_.get(), INFINITE);
}

void QvTask::NotifyOwner() const {
  if (owner_ == nullptr) return;
  const UINT id = result_ != 0 ? kTaskSucceededCommand : kTaskFailedCommand;
  PostMessageW(owner_, WM_COMMAND, id, reinterpret_cast<LPARAM>(owner_));
}

DWORD QvTask::ThreadMain(LPVOID parameter) {
  auto* task = static_cast<QvTask*>(parameter);
  task->Run();
  task->NotifyOwner();
  return 0;
}

// A receive's abort is kept from the task's making to its end (see
// CancelForegroundReceive); none outlives its task.
QvReceiveTask::QvReceiveTask(std::wstring account) : account_(std::move(account)) { EndForegroundReceive(); }
QvReceiveTask::QvReceiveTask(const std::list<unsigned long>* ids) : ids_(ids) { EndForegroundReceive(); }
QvReceiveTask::~QvReceiveTask() {
  Join();
  EndForegroundReceive();
}
void QvReceiveTask::Cancel() { CancelForegroundReceive(); }

void QvReceiveTask::Run() {
  const MailTaskOperations ops = Operations();
  bool ok = false;
  if (ids_ != nullptr) {
    if (ops.receiveSelectedMessages) ok = ops.receiveSelectedMessages(*ids_, owner_, &errorCode_, &errorDetail_, context_);
  } else if (ops.receiveAccountByName) {
    ok = ops.receiveAccountByName(account_, owner_, &errorCode_, &errorDetail_, context_);
  }
  EndForegroundReceive();
  result_ = ok ? 1 : 0;
}

QvSendTask::QvSendTask(std::vector<unsigned long> ids) : ids_(std::move(ids)) {}
QvSendTask::~QvSendTask() { Join(); }
void QvSendTask::Cancel() { CancelSender(); }

void QvSendTask::Run() {
  const MailTaskOperations ops = Operations();
  // The operation takes its own copy of the ids.
  result_ = ops.sendMessages && ops.sendMessages(owner_, &errorCode_, &errorDetail_, context_, ids_) ? 1 : 0;
}

namespace {

std::wstring CapturedAccountName() {
  MailTaskAccount account;
  return CaptureMailTaskAccount(&account) ? account.name : std::wstring();
}

}  // namespace

QvExportTask::QvExportTask(std::wstring folder, std::vector<unsigned long> ids)
    : folder_(std::move(folder)), ids_(std::move(ids)) {
  taskAccount_ = CapturedAccountName();
}
QvExportTask::~QvExportTask() { Join(); }
void QvExportTask::Cancel() { CancelExporter(); }

void QvExportTask::Run() { result_ = ExportMessages(taskAccount_, ids_, folder_, owner_, &errorCode_) ? 1 : 0; }

QvImportTask::QvImportTask(DWORD folderId, std::list<std::wstring> files)
    : folderId_(folderId), files_(std::move(files)) {
  taskAccount_ = CapturedAccountName();
}
QvImportTask::~QvImportTask() { Join(); }
void QvImportTask::Cancel() { CancelImporter(); }

void QvImportTask::Run() { result_ = ImportMessages(taskAccount_, folderId_, files_, owner_, &errorCode_) ? 1 : 0; }

// ---- event tasks ----

QvEventTask::QvEventTask(DWORD intervalMs, HWND owner) : interval_(intervalMs) {
  owner_ = owner;
  event_.reset(CreateEventW(nullptr, FALSE, FALSE, nullptr));
  CreateTaskThread(true);
}

QvEventTask::~QvEventTask() { StopAndJoin(); }

void QvEventTask::Launch() {
  if (launched_) return;
  launched_ = true;
  Resume();
}

void QvEventTask::Stop() {
  if (event_) SetEvent(event_.get());
}

void QvEventTask::StopAndJoin() {
  Stop();
  // A thread never launched still runs once, to find the event set.
  Launch();
  Join();
  // Only now: the thread's last wait was on this very event.
  event_.reset();
}

void QvEventTask::Run() {
  DWORD waited = WAIT_FAILED;
  do {
    Tick();
    waited = WaitForSingleObject(event_.get(), interval_);
  } while (waited == WAIT_TIMEOUT);
  result_ = waited == WAIT_OBJECT_0 ? 1 : 0;
}

QvKeepAwakeTask::QvKeepAwakeTask() : QvEventTask(kIntervalMs) { Launch(); }
QvKeepAwakeTask::~QvKeepAwakeTask() { StopAndJoin(); }
void QvKeepAwakeTask::Tick() { SystemIdleTimerReset(); }

// ---- background receive threads ----

namespace {

using Pass = std::function<bool()>;

// Takes the pass the starter handed over and runs it.
void RunPass(LPVOID given) {
  const std::unique_ptr<Pass> pass(static_cast<Pass*>(given));
  if (!*pass) return;
  try {
    (*pass)();
  } catch (...) {
    OutputDebugStringW(L"exception!!\r\n");
  }
}

DWORD AutoReceiveMain(LPVOID pass) {
  WaitWhileAutoReceiveHeld();
  RunPass(pass);
  TheBackground().autoThread.running.store(false);
  return 0;
}

DWORD PeriodicReceiveMain(LPVOID pass) {
  {
    QvKeepAwakeTask keepAwake;
    WaitWhileAutoReceiveHeld();
    RunPass(pass);
    WaitForSingleObject(TheBackground().pauseEvent.get(), kPeriodicPauseMs);
  }
  TheBackground().periodicThread.running.store(false);
  return 0;
}

HANDLE StartBackground(BackgroundThread* thread, LPTHREAD_START_ROUTINE main, void (*registerHandle)(HANDLE),
                       Pass pass) {
  if (thread->running.load()) return thread->handle;
  thread->running.store(true);
  // The thread owns the pass from its start on.
  auto given = std::make_unique<Pass>(std::move(pass));
  HANDLE handle = CreateThread(nullptr, 0, main, given.get(), CREATE_SUSPENDED, nullptr);
  if (handle == nullptr) {
    thread->running.store(false);
    thread->handle = nullptr;
    return nullptr;
  }
  given.release();
  thread->handle = handle;
  // Registered before it runs, so the busy state knows the thread from its
  // first step; a handle of an earlier thread that ended is closed here.
  registerHandle(handle);
  ResumeThread(handle);
  return handle;
}

}  // namespace

HANDLE StartAutoReceiveThread(std::function<bool()> pass) {
  return StartBackground(&TheBackground().autoThread, AutoReceiveMain, SetAutoReceiveThread, std::move(pass));
}
bool IsAutoReceiveRunning() { return TheBackground().autoThread.running.load(); }

HANDLE StartPeriodicReceiveThread(std::function<bool()> pass) {
  return StartBackground(&TheBackground().periodicThread, PeriodicReceiveMain, SetPeriodicReceiveThread,
                         std::move(pass));
}
bool IsPeriodicReceiveRunning() { return TheBackground().periodicThread.running.load(); }

void EndPeriodicPauseForTest() { SetEvent(TheBackground().pauseEvent.get()); }
