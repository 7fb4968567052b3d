#include "app/mailops/MailTaskState.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <utility>

#include "app/foundation/MessageBoxes.h"
#include "engine/public/store/QvMessageExporter.h"
#include "engine/public/store/QvMessageImporter.h"
#include "engine/public/transport/QvAutoRetriever.h"
#include "engine/public/transport/QvRetriever.h"
#include "engine/public/transport/Sender.h"
#include "platform/kernel/ScopedHandle.h"
#include "platform/kernel/Sync.h"

namespace {

constexpr UINT kAutoReceiveBusyText = 20146;
constexpr UINT kPeriodicReceiveBusyText = 20147;

// Everything the UI thread and the task threads share about the running
// work, in one place. One lock for the running objects: a thread clears its
// slot under it before it deletes the object, and a cancel calls the object
// under it.
struct TaskBoard {
  std::mutex lock;
  QvAutoRetriever* autoRetriever = nullptr;
  QvRetriever* retriever = nullptr;
  Sender* sender = nullptr;
  bool sendFinished = false;
  QvMessageImporter* importer = nullptr;
  QvMessageExporter* exporter = nullptr;
  bool importCancelRequested = false;
  std::vector<ImportFailure> importFailures;
  std::atomic<int> leases{0};

  qv::ScopedHandle autoThread;
  qv::ScopedHandle periodicThread;
  std::atomic<bool> autoStopRequested{false};
  std::atomic<bool> periodicStopRequested{false};
  std::atomic<bool> foregroundReceiveCancelled{false};

  // The repairs that hold the background receives off, and their end.
  std::mutex holdLock;
  std::condition_variable holdEnded;
  int holds = 0;

  // Whether the user is at the program, and the spacing of progress posts.
  std::atomic<bool> programInUse{false};
  std::atomic<DWORD> postSpacing{50};
};

TaskBoard& Board() {
  static TaskBoard board;
  return board;
}

bool ThreadRuns(const qv::ScopedHandle& thread) {
  return thread && WaitForSingleObject(thread.get(), 0) == WAIT_TIMEOUT;
}

}  // namespace

int GetMailTaskState() {
  std::lock_guard<std::mutex> hold(Board().lock);
  if (Board().autoRetriever != nullptr) return kMailTaskAutoReceive;
  if (Board().retriever != nullptr) return ThreadRuns(Board().periodicThread) ? kMailTaskPeriodicReceive : kMailTaskReceive;
  if (Board().sender != nullptr) return kMailTaskSend;
  return kMailTaskIdle;
}

bool CheckMailTaskBusy(CWnd* parent) {
  const int state = GetMailTaskState();
  if (state == kMailTaskIdle) return false;
  if (parent != nullptr) {
    if (state == kMailTaskAutoReceive) ShowErrorBoxRes(parent->GetSafeHwnd(), kAutoReceiveBusyText);
    if (state == kMailTaskPeriodicReceive) ShowErrorBoxRes(parent->GetSafeHwnd(), kPeriodicReceiveBusyText);
  }
  return true;
}

void SetRunningAutoRetriever(QvAutoRetriever* retriever) {
  std::lock_guard<std::mutex> hold(Board().lock);
  Board().autoRetriever = retriever;
}

void SetRunningRetriever(QvRetriever* retriever) {
  std::lock_guard<std::mutex> hold(Board().lock);
  Board().retriever = retriever;
}

void SetRunningSender(Sender* sender) {
  std::lock_guard<std::mutex> hold(Board().lock);
  Board().sender = sender;
  Board().sendFinished = false;
}

bool ClaimRunningRetriever(QvRetriever* retriever) {
  std::lock_guard<std::mutex> hold(Board().lock);
  if (Board().retriever != nullptr) return false;
  Board().retriever = retriever;
  return true;
}

bool ClaimRunningSender(Sender* sender) {
  std::lock_guard<std::mutex> hold(Board().lock);
  if (Board().sender != nullptr) return false;
  Board().sender = sender;
  Board().sendFinished = false;
  return true;
}

void SetSendFinished(bool finished) {
  std::lock_guard<std::mutex> hold(Board().lock);
  Board().sendFinished = finished;
}

void SetRunningImporter(QvMessageImporter* importer) {
  std::lock_guard<std::mutex> hold(Board().lock);
  Board().importer = importer;
}

void SetRunningExporter(QvMessageExporter* exporter) {
  std::lock_guard<std::mutex> hold(Board().lock);
  Board().exporter = exporter;
}

bool ClaimRunningImporter(QvMessageImporter* importer) {
  std::lock_guard<std::mutex> hold(Board().lock);
  if (Board().importer != nullptr || Board().exporter != nullptr) return false;
  Board().importer = importer;
  Board().importCancelRequested = false;
  return true;
}

bool ClaimRunningExporter(QvMessageExporter* exporter) {
  std::lock_guard<std::mutex> hold(Board().lock);
  if (Board().importer != nullptr || Board().exporter != nullptr) return false;
  Board().exporter = exporter;
  return true;
}

bool IsImportCancelRequested() {
  std::lock_guard<std::mutex> hold(Board().lock);
  return Board().importCancelRequested;
}

bool IsImportOrExportRunning() {
  std::lock_guard<std::mutex> hold(Board().lock);
  return Board().importer != nullptr || Board().exporter != nullptr;
}

bool StopAutoRetriever() {
  std::lock_guard<std::mutex> hold(Board().lock);
  if (Board().autoRetriever == nullptr) return false;
  return Board().autoRetriever->StopWaiting();
}

bool CancelRetriever() {
  std::lock_guard<std::mutex> hold(Board().lock);
  if (Board().retriever == nullptr) return false;
  Board().retriever->CancelRetrieveMessages();
  return true;
}

void CancelForegroundReceive() {
  // Kept first: a retriever claimed after this looks at the flag, one
  // claimed before is reached by the cancel.
  Board().foregroundReceiveCancelled.store(true);
  CancelRetriever();
}

void EndForegroundReceive() { Board().foregroundReceiveCancelled.store(false); }
bool IsForegroundReceiveCancelled() { return Board().foregroundReceiveCancelled.load(); }

bool CancelSender() {
  std::lock_guard<std::mutex> hold(Board().lock);
  // Once the mail is on its way, a cancel would lose track of what was sent.
  if (Board().sender == nullptr || Board().sendFinished) return false;
  return Board().sender->Cancel() == 1;
}

bool CancelImporter() {
  std::lock_guard<std::mutex> hold(Board().lock);
  if (Board().importer == nullptr) return false;
  Board().importCancelRequested = true;
  return Board().importer->Cancel();
}

bool CancelExporter() {
  std::lock_guard<std::mutex> hold(Board().lock);
  return Board().exporter != nullptr && Board().exporter->Cancel();
}

MailTaskLease::MailTaskLease() { ++Board().leases; }
MailTaskLease::~MailTaskLease() { --Board().leases; }

bool IsAccountTaskRunning() {
  if (Board().leases.load() > 0) return true;
  std::lock_guard<std::mutex> hold(Board().lock);
  // A retriever of the periodic thread works on an account of its own.
  const bool foregroundReceive = Board().retriever != nullptr && !ThreadRuns(Board().periodicThread);
  return foregroundReceive || Board().sender != nullptr || Board().importer != nullptr || Board().exporter != nullptr;
}

void SetAutoReceiveThread(HANDLE thread) {
  std::lock_guard<std::mutex> hold(Board().lock);
  Board().autoThread.reset(thread);
  Board().autoStopRequested.store(false);
}

void SetPeriodicReceiveThread(HANDLE thread) {
  std::lock_guard<std::mutex> hold(Board().lock);
  Board().periodicThread.reset(thread);
  Board().periodicStopRequested.store(false);
}

bool IsAutoReceiveStopRequested() { return Board().autoStopRequested.load(); }
bool IsPeriodicReceiveStopRequested() { return Board().periodicStopRequested.load(); }

bool IsAutoReceiveThreadRunning() {
  std::lock_guard<std::mutex> hold(Board().lock);
  return ThreadRuns(Board().autoThread);
}

bool IsPeriodicReceiveThreadRunning() {
  std::lock_guard<std::mutex> hold(Board().lock);
  return ThreadRuns(Board().periodicThread);
}

namespace {

// Takes the handle out of its slot so that the wait runs without the lock
// (the thread clears its running object under it on its way out).
void StopAndJoin(qv::ScopedHandle* slot, std::atomic<bool>* requested, bool (*cancel)()) {
  requested->store(true);
  cancel();
  qv::ScopedHandle thread;
  {
    std::lock_guard<std::mutex> hold(Board().lock);
    thread = std::move(*slot);
  }
  if (thread) WaitForSingleObject(thread.get(), INFINITE);
  // Heard: the thread it was for has ended.
  requested->store(false);
}

}  // namespace

void StopAutoReceiveThread() { StopAndJoin(&Board().autoThread, &Board().autoStopRequested, StopAutoRetriever); }

void StopPeriodicReceiveThread() {
  StopAndJoin(&Board().periodicThread, &Board().periodicStopRequested, CancelRetriever);
}

void RecordImportFailures(std::vector<ImportFailure> failures) {
  std::lock_guard<std::mutex> hold(Board().lock);
  Board().importFailures = std::move(failures);
}

std::vector<ImportFailure> TakeImportFailures() {
  std::lock_guard<std::mutex> hold(Board().lock);
  return std::exchange(Board().importFailures, {});
}

AutoReceiveHold::AutoReceiveHold() {
  std::lock_guard<std::mutex> hold(Board().holdLock);
  ++Board().holds;
}

AutoReceiveHold::~AutoReceiveHold() {
  std::lock_guard<std::mutex> hold(Board().holdLock);
  if (--Board().holds == 0) Board().holdEnded.notify_all();
}

bool IsAutoReceiveHeld() {
  std::lock_guard<std::mutex> hold(Board().holdLock);
  return Board().holds > 0;
}

void WaitWhileAutoReceiveHeld() {
  std::unique_lock<std::mutex> hold(Board().holdLock);
  Board().holdEnded.wait(hold, [] { return Board().holds == 0; });
}

void SetProgramInUse(bool inUse) { Board().programInUse.store(inUse); }
bool IsProgramInUse() { return Board().programInUse.load(); }
void SetProgressPostSpacing(DWORD milliseconds) { Board().postSpacing.store(milliseconds); }
DWORD ProgressPostSpacing() { return Board().postSpacing.load(); }
