#include "app/mailops/tasks/ReceiveRuns.h"

#include <new>
#include <vector>

#include "app/foundation/UiRegistry.h"
#include "app/mailops/AccountOperations.h"
#include "app/mailops/MailTaskState.h"
#include "app/mailops/WindowRegistry.h"
#include "app/mailops/session/TaskAccount.h"
#include "app/mailops/session/UiSession.h"
#include "app/mailops/tasks/NotifySinks.h"
#include "app/mailops/tasks/QvRasHolder.h"
#include "engine/public/foundation/QvMiddleError.h"
#include "engine/public/store/QvAccountInfoInterface.h"
#include "engine/public/store/QvFolderInterface.h"
#include "engine/public/store/QvStorageInterface.h"
#include "engine/public/store/QvSystemInfoInterface.h"
#include "engine/public/transport/QvAutoRetriever.h"
#include "engine/public/transport/QvRetriever.h"

namespace {

using Attributes = QvAccountInfoInterface::Attributes;

// The account's unread count (receive and send box with their folders) in
// a storage of the account; -1 when something fails, without a box.
int CountUnreadIn(QvAccountInfoInterface* account, QvStorageInterface* storage) {
  Attributes record;
  record.Select(Attributes::kJusinTrayID);
  record.Select(Attributes::kSousinZumiTrayID);
  if (!account->GetAccountInfoAttributes(&record)) return -1;
  long sum = 0;
  for (const DWORD box : {static_cast<DWORD>(record.ulJusinTrayID), static_cast<DWORD>(record.ulSousinZumiTrayID)}) {
    std::unique_ptr<QvFolderInterface> folder(storage->OpenFolder(box));
    if (!folder) return -1;
    sum += static_cast<long>(folder->GetUnreadCount());
    std::vector<unsigned long> children;
    if (!folder->GetFolderIds(&children)) return -1;
    for (const unsigned long id : children) {
      std::unique_ptr<QvFolderInterface> child(storage->OpenFolder(id));
      if (!child) return -1;
      sum += static_cast<long>(child->GetUnreadCount());
    }
  }
  return static_cast<int>(sum);
}

// The same, opened on this thread.
int CountUnreadQuietly(const std::wstring& name) {
  TaskAccountObjects own;
  if (!own.Open(name)) return -1;
  return CountUnreadIn(own.Account(), own.Storage());
}

// One receive of the periodic pass.
bool PeriodicReceiveOne(QvRetriever* retriever, QvRASController* controller, QvAccountInfoInterface* account,
                        const std::wstring& name) {
  // A repair of an entry list began meanwhile: its end comes first.
  WaitWhileAutoReceiveHeld();
  const HeldStorage held(account);
  const bool result = retriever->RetrieveMessages(account, controller, std::string());
  // The next account's run hears a stop that comes from now on.
  retriever->ExpectRun();
  if (IsCurrentAccountName(name)) BroadcastRefresh();
  SetNoRead(name, held.CountUnread(name));
  return result;
}

}  // namespace

HeldStorage::HeldStorage(QvAccountInfoInterface* account) : account_(account) {
  const uint32_t word = GetQvMiddleError();
  storage_.reset(account->OpenStorage());
  if (!storage_) SetQvMiddleError(word);
}

HeldStorage::~HeldStorage() = default;

int HeldStorage::CountUnread(const std::wstring& name) const {
  return storage_ ? CountUnreadIn(account_, storage_.get()) : CountUnreadQuietly(name);
}

RunningRetrieverSlot::RunningRetrieverSlot() : retriever_(new (std::nothrow) QvRetriever) {
  // Announced before it can be reached: a cancel from here on ends the
  // run the caller starts next.
  if (retriever_) retriever_->ExpectRun();
  if (retriever_ && !ClaimRunningRetriever(retriever_.get())) retriever_.reset();
  // A foreground receive aborted before its retriever was made ends this
  // run at its start.
  if (retriever_ && IsForegroundReceiveCancelled()) retriever_->CancelRetrieveMessages();
}

RunningRetrieverSlot::~RunningRetrieverSlot() {
  if (retriever_) SetRunningRetriever(nullptr);
}

void SetNoRead(const std::wstring& name, int unread) {
  if (unread >= 0) SetAccountNoRead(name.c_str(), static_cast<DWORD>(unread));
}

bool IsCurrentAccountName(const std::wstring& name) {
  MailTaskAccount current;
  return CurrentTaskAccount(&current) && current.name == name;
}

bool IsRetrieverRunning() {
  const int state = GetMailTaskState();
  return state == kMailTaskReceive || state == kMailTaskPeriodicReceive;
}

bool OpenOwnAccount(const std::wstring& name, std::unique_ptr<QvAccountInfoInterface>* account) {
  account->reset(QvAccountInfoInterface::OpenAccountInfo(name, L""));
  return *account != nullptr;
}

bool RunPeriodicReceive() {
  if (GetMailTaskState() != kMailTaskIdle || IsPeriodicReceiveStopRequested()) return false;
  std::vector<std::wstring> names;
  if (!GetPeriodicPassAccounts(&names)) return false;
  QvRasHolder holder;
  holder.SetKeepMode(QvRasHolder::kKeep);
  bool result = false;
  RunningRetrieverSlot slot;
  QvRASController* controller = slot.get() != nullptr ? holder.GetController() : nullptr;
  if (slot.get() == nullptr || controller == nullptr) return false;
  // No window: the sink counts, and answers whether the user is at the program.
  QvRecvNotifySink sink(nullptr);
  slot.get()->registerNotify(&sink);
  slot.get()->StartPeriodicRetr();
  // The plain accounts at once, those over TLS after them (every one of
  // them); an account that cannot be opened or read is left out.
  std::vector<std::wstring> deferred;
  for (const std::wstring& name : names) {
    if (IsPeriodicReceiveStopRequested()) break;
    std::unique_ptr<QvAccountInfoInterface> account;
    if (!OpenOwnAccount(name, &account)) continue;
    Attributes record;
    record.Select(Attributes::kSSLEnabled);
    if (!account->GetAccountInfoAttributes(&record)) continue;
    if (record.bSSLEnabled) {
      deferred.push_back(name);
      continue;
    }
    result = PeriodicReceiveOne(slot.get(), controller, account.get(), name);
  }
  for (const std::wstring& name : deferred) {
    if (IsPeriodicReceiveStopRequested()) break;
    std::unique_ptr<QvAccountInfoInterface> account;
    if (!OpenOwnAccount(name, &account)) continue;
    result = PeriodicReceiveOne(slot.get(), controller, account.get(), name);
  }
  slot.get()->FinishPeriodicRetr();
  slot.get()->registerNotify(nullptr);
  return result;
}

bool RunAutoReceive() {
  if (GetMailTaskState() != kMailTaskIdle || IsAutoReceiveStopRequested()) return false;
  {
    std::unique_ptr<QvAutoRetriever> automatic(new (std::nothrow) QvAutoRetriever);
    if (!automatic) {
      ShowMailOpsError(kErrorNoAutoRetriever);
      return false;
    }
    SetRunningAutoRetriever(automatic.get());
    QvRasHolder holder;
    holder.SetKeepMode(QvRasHolder::kReleaseAlways);
    // A stop that came before the object was set is kept as a request.
    if (!IsAutoReceiveStopRequested()) {
      QvRASController* controller = holder.GetController();
      if (controller != nullptr) automatic->StartWaiting(controller);
    }
    SetRunningAutoRetriever(nullptr);
  }
  std::unique_ptr<QvSystemInfoInterface> info(QvSystemInfoInterface::GetSystemInfo());
  if (!info) return false;
  std::wstring carrier;
  if (QvSystemInfoInterface::GetTAccount(carrier) && !carrier.empty()) {
    SetNoRead(carrier, CountUnreadQuietly(carrier));
    if (IsCurrentAccountName(carrier)) BroadcastRefresh();
  }
  return true;
}

