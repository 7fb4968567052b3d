#include "app/mailops/dialogs/ReceiveSendOperations.h"

#include <memory>
#include <mutex>
#include <new>
#include <utility>

#include "app/foundation/MessageBoxes.h"
#include "app/foundation/QvMiddleError.h"
#include "app/foundation/UiRegistry.h"
#include "app/mailops/AccountOperations.h"
#include "app/mailops/CurrentAccount.h"
#include "app/mailops/FolderOperations.h"
#include "app/mailops/MailTaskState.h"
#include "app/mailops/WindowRegistry.h"
#include "app/mailops/dialogs/QvPasswordDlg.h"
#include "app/mailops/dialogs/QvProgressDlg.h"
#include "app/mailops/session/TaskAccount.h"
#include "app/mailops/tasks/BackgroundTasks.h"
#include "app/mailops/tasks/NotifySinks.h"
#include "app/mailops/tasks/QvRasHolder.h"
#include "app/mailops/tasks/ReceiveRuns.h"
#include "engine/public/foundation/QvMiddleError.h"
#include "engine/public/store/QvAccountInfoInterface.h"
#include "engine/public/store/QvFolderInterface.h"
#include "engine/public/store/QvStorageInterface.h"
#include "engine/public/store/QvSystemInfoInterface.h"
#include "engine/public/transport/QvAutoRetriever.h"
#include "engine/public/transport/QvRetriever.h"
#include "engine/public/transport/Sender.h"
#include "platform/kernel/ScopedHandle.h"
#include "platform/codepage/CodePage.h"
#include "platform/kernel/Debug.h"
#include "platform/kernel/Sync.h"
#include "platform/ui/input/Focus.h"

namespace {

using Attributes = QvAccountInfoInterface::Attributes;

constexpr uint32_t kSendAuthFailed = 0x2002116;
constexpr uint32_t kSendTlsRefused = 0x200210e;
constexpr UINT kSendAuthFailedText = 20116;
constexpr UINT kSendTlsRefusedText = 20136;
constexpr UINT kClearServerQuestion = 20183;
constexpr UINT kClearServerDone = 20130;

// The real prompt: the dialog, modal on the calling thread.
bool RunPasswordDialog(const PasswordPromptRequest& request, CString* password) {
  QvPasswordDlg dialog(CWnd::FromHandle(request.parent));
  dialog.SetMessageText(CString(request.message.c_str()));
  dialog.SetShowNote(request.showNote);
  if (dialog.DoModal() != IDOK) return false;
  *password = dialog.Password();
  return true;
}

// Brings the progress window to the front before the prompt goes over it.
void RaiseSecondWindow(HWND second) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (SetForegroundWindow(second)) return;
    Sleep(100);
  }
}

bool AskPassword(HWND parent, const std::wstring& name, bool showNote, CString* password) {
  PasswordPromptRequest request;
  request.parent = parent;
  request.message = name;
  request.showNote = showNote;
  const PasswordPromptRunner runner = PasswordPrompts().runner.load();
  return runner != nullptr ? runner(request, password) : RunPasswordDialog(request, password);
}

HWND PromptParent(bool secondOnly) {
  CWnd* second = GetSecondWindow();
  if (second != nullptr && second->GetSafeHwnd() != nullptr) {
    RaiseSecondWindow(second->GetSafeHwnd());
    return second->GetSafeHwnd();
  }
  return secondOnly ? nullptr : GetMainWindowHandle();
}

// Empties the server's mailbox of the account on the task's thread, with the
// password asked for on the UI thread before the task started.
bool ClearServerOfAccount(const std::wstring& name, const std::string& password, HWND owner, uint32_t* code,
                          int32_t* detail, QvRasHolder* holder) {
  MailTaskLease lease;
  std::unique_ptr<QvAccountInfoInterface> account;
  if (holder == nullptr || !OpenOwnAccount(name, &account)) {
    *code = GetQvMiddleError();
    return false;
  }
  QvRASController* controller = holder->GetController();
  RunningRetrieverSlot slot;
  if (slot.get() == nullptr) {
    if (!IsRetrieverRunning()) ShowMailOpsError(kErrorNoRetrieverOrSender);
    return false;
  }
  QvRecvNotifySink sink(owner);
  slot.get()->registerNotify(&sink);
  const bool result = slot.get()->ClearMessagesOnPopServer(account.get(), controller, password);
  slot.get()->registerNotify(nullptr);
  *code = sink.ErrorCode() != 0 || result ? sink.ErrorCode() : GetQvMiddleError();
  *detail = sink.ErrorDetail();
  holder->SetNotifyObject(&sink);
  holder->Finish(result);
  return result;
}

class QvClearServerTask : public QvTask {
 public:
  QvClearServerTask(std::wstring account, std::string password)
      : account_(std::move(account)), password_(std::move(password)) {}
  ~QvClearServerTask() override { Join(); }
  void Cancel() override { CancelRetriever(); }

 protected:
  void Run() override {
    result_ = ClearServerOfAccount(account_, password_, owner_, &errorCode_, &errorDetail_, context_) ? 1 : 0;
  }

 private:
  std::wstring account_;
  std::string password_;
};

}  // namespace

void SetPasswordPromptRunnerForTest(PasswordPromptRunner runner) { PasswordPrompts().runner.store(runner); }

// ---- passwords ----

bool PromptPopPassword(QvAccountInfoInterface* account, const std::wstring& name, CString* password, bool* typed) {
  if (typed != nullptr) *typed = false;
  password->Empty();
  if (account == nullptr) return false;
  Attributes record;
  record.Select(Attributes::kPopPasswdSavingEnabled);
  if (!GetAccountAttributes(account, &record)) return false;
  if (record.bPopPasswdSavingEnabled) return true;
  {
    PasswordPromptState& cache = PasswordPrompts();
    std::lock_guard<std::mutex> hold(cache.lock);
    if (cache.cached) {
      *password = cache.text;
      if (typed != nullptr) *typed = true;
      return true;
    }
  }
  const HWND parent = PromptParent(false);
  if (parent == nullptr) return false;
  CString text;
  if (!AskPassword(parent, name, false, &text)) return false;
  *password = text;
  if (typed != nullptr) *typed = true;
  PasswordPromptState& cache = PasswordPrompts();
  std::lock_guard<std::mutex> hold(cache.lock);
  if (cache.remember) {
    cache.text = text;
    cache.cached = true;
  }
  return true;
}

bool PromptSmtpPassword(QvAccountInfoInterface* account, const std::wstring& name, CString* password, bool* typed) {
  if (typed != nullptr) *typed = false;
  password->Empty();
  if (account == nullptr) return false;
  Attributes record;
  for (const uint32_t bit : {Attributes::kPopPasswdSavingEnabled, Attributes::kUseSameUserPass,
                             Attributes::kSmtpPasswdSavingEnabled, Attributes::kPopBeforeSmtpEnabled,
                             Attributes::kSmtpAuthEnabled, Attributes::kSmtpSvrAuthEnabled}) {
    record.Select(bit);
  }
  if (!GetAccountAttributes(account, &record)) return false;
  if (!record.bSmtpSvrAuthEnabled) return true;
  if (record.bSmtpAuthEnabled && record.bUseSameUserPass) return PromptPopPassword(account, name, password, typed);
  if (record.bSmtpAuthEnabled && !record.bSmtpPasswdSavingEnabled) {
    const HWND parent = PromptParent(true);
    if (parent == nullptr) return false;
    CString text;
    if (!AskPassword(parent, name, true, &text)) return false;
    *password = text;
    if (typed != nullptr) *typed = true;
    return true;
  }
  if (record.bSmtpAuthEnabled) return true;
  if (record.bPopBeforeSmtpEnabled) return PromptPopPassword(account, name, password, typed);
  return true;
}

bool GetAccountPassword(QvAccountInfoInterface* account, const std::wstring& name, std::string* password,
                        bool* typed) {
  password->clear();
  CString text;
  if (!PromptPopPassword(account, name, &text, typed)) return false;
  if (text.IsEmpty()) return true;
  const std::wstring wide = text.str();
  const int size = WideCharToMultiByte(CP_ACP, 0, wide.c_str(), static_cast<int>(wide.size()), nullptr, 0, nullptr,
                                       nullptr);
  if (size > 0) {
    password->resize(static_cast<size_t>(size));
    if (WideCharToMultiByte(CP_ACP, 0, wide.c_str(), static_cast<int>(wide.size()), password->data(), size, nullptr,
                            nullptr) == size) {
      return true;
    }
  }
  password->clear();
  ShowMailOpsError(kErrorNoPasswordConversion);
  return false;
}

void ResetRememberedPassword(bool remember) {
  PasswordPromptState& cache = PasswordPrompts();
  std::lock_guard<std::mutex> hold(cache.lock);
  cache.cached = false;
  cache.text.Empty();
  cache.remember = remember;
}

// ---- receive ----

// One engine receive behind the running-retriever slot, its steps told to
// the window through a sink whose code and detail go to the caller; the
// holder hears how it ended.
template <typename Run>
bool RetrieveWithSink(HWND owner, uint32_t* code, int32_t* detail, QvRasHolder* holder, Run run) {
  RunningRetrieverSlot slot;
  if (slot.get() == nullptr) {
    // Either no memory or another receive took the slot meanwhile.
    if (!IsRetrieverRunning()) ShowMailOpsError(kErrorNoRetrieverOrSender);
    return false;
  }
  std::unique_ptr<QvRecvNotifySink> sink(new (std::nothrow) QvRecvNotifySink(owner));
  if (!sink) {
    ShowMailOpsError(kErrorNoRetrieverOrSender);
    return false;
  }
  slot.get()->registerNotify(sink.get());
  const bool result = run(slot.get());
  slot.get()->registerNotify(nullptr);
  if (code != nullptr) *code = sink->ErrorCode();
  if (detail != nullptr) *detail = sink->ErrorDetail();
  holder->SetNotifyObject(sink.get());
  holder->Finish(result);
  return result;
}

bool ReceiveAccount(QvAccountInfoInterface* account, const std::wstring& name, HWND owner, uint32_t* code,
                    int32_t* detail, QvRasHolder* holder) {
  if (account == nullptr || holder == nullptr || IsRetrieverRunning()) return false;
  QvRASController* controller = holder->GetController();
  std::string password;
  if (!GetAccountPassword(account, name, &password, nullptr)) return false;
  const bool result = RetrieveWithSink(owner, code, detail, holder, [&](QvRetriever* retriever) {
    return retriever->RetrieveMessages(account, controller, password);
  });
  if (IsCurrentAccountName(name)) BroadcastRefresh();
  return result;
}

bool ReceiveAccountByName(const std::wstring& name, HWND owner, uint32_t* code, int32_t* detail, QvRasHolder* holder) {
  SetCurrentOperationId(kOperationReceive);
  // The current account stays open and unswitched while this runs.
  MailTaskLease lease;
  // Opened on this thread, whichever account it is: the UI thread's
  // objects stay the UI thread's.
  std::unique_ptr<QvAccountInfoInterface> account(OpenAccountInfoByName(name));
  if (!account) return false;
  const HeldStorage held(account.get());
  const bool result = ReceiveAccount(account.get(), name, owner, code, detail, holder);
  MailTaskAccount current;
  if (result && CurrentTaskAccount(&current) && current.carrier) {
    qv::ScopedHandle event(CreateEventW(nullptr, FALSE, FALSE, L"MIS_TACCOUNT_RECEIVE"));
    if (event) SetEvent(event.get());
  }
  SetNoRead(name, held.CountUnread(name));
  return result;
}

bool ReceiveSelectedMessages(const std::list<unsigned long>& ids, HWND owner, uint32_t* code, int32_t* detail,
                             QvRasHolder* holder) {
  MailTaskLease lease;
  MailTaskAccount current;
  if (holder == nullptr || !CurrentTaskAccount(&current) || IsRetrieverRunning()) return false;
  std::unique_ptr<QvAccountInfoInterface> account;
  if (!OpenOwnAccount(current.name, &account)) {
    ShowMailOpsError(GetQvMiddleError());
    return false;
  }
  QvRASController* controller = holder->GetController();
  std::string password;
  if (!GetAccountPassword(account.get(), current.name, &password, nullptr)) return false;
  const bool result = RetrieveWithSink(owner, code, detail, holder, [&](QvRetriever* retriever) {
    return retriever->RetrieveSelectedMessages(ids, account.get(), controller, password);
  });
  for (const int box : {kReceiveBox, kSendBox}) BroadcastFolderTreeRefresh(current.systemFolderIds[box]);
  return result;
}

void ClearMessagesOnServer(CWnd* parent) {
  const HWND owner = parent != nullptr ? parent->GetSafeHwnd() : GetMainWindowHandle();
  if (CheckMailTaskBusy(parent)) return;
  QvAccountInfoInterface* account = CurrentAccountInfo();
  if (account == nullptr) return;
  const std::wstring name = GetCurrentAccountName().str();
  std::string password;
  if (!GetAccountPassword(account, name, &password, nullptr)) return;
  if (!ShowConfirmBoxRes(owner, kClearServerQuestion, false)) return;
  // Behind the progress window like every other run, so that it can be
  // aborted and the UI thread never waits on the server.
  QvClearServerTask task(name, password);
  QvRasHolder holder;
  holder.SetKeepMode(QvRasHolder::kReleaseAlways);
  QvProgressDlg window(&task, parent, QvProgressDlg::kReceive, name.c_str(), &holder);
  if (window.DoModal() == IDOK) {
    ShowNoticeBoxRes(owner, kClearServerDone);
    return;
  }
  ShowQvMiddleError(task.ErrorCode(), owner, reinterpret_cast<LPCWSTR>(-1));
}

// ---- send ----

bool SendMessages(HWND owner, uint32_t* code, int32_t* detail, QvRasHolder* holder, std::vector<unsigned long> ids) {
  const std::vector<unsigned long> listed = std::move(ids);
  if (holder == nullptr || GetMailTaskState() == kMailTaskSend) return false;
  MailTaskLease lease;
  MailTaskAccount current;
  if (!CurrentTaskAccount(&current)) return false;
  QvRASController* controller = holder->GetController();
  SetCurrentOperationId(kOperationSend);
  TaskAccountObjects own;
  if (!own.Open(current.name)) {
    ShowMailOpsError(GetQvMiddleError());
    return false;
  }
  size_t count = listed.size();
  if (listed.empty()) {
    std::unique_ptr<QvFolderInterface> outbox(own.Storage()->OpenFolder(current.systemFolderIds[kOutbox]));
    if (!outbox) return false;
    std::vector<unsigned long> waiting;
    count = outbox->GetMessageIds(&waiting) ? waiting.size() : 0;
  }
  if (count == 0) return false;
  CString password;
  bool typed = false;
  if (!PromptSmtpPassword(own.Account(), current.name, &password, &typed)) return false;
  std::unique_ptr<Sender> sender(new (std::nothrow) Sender);
  if (!sender) {
    ShowMailOpsError(kErrorNoRetrieverOrSender);
    return false;
  }
  if (!ClaimRunningSender(sender.get())) return false;
  QvSendNotifySink sink(owner, static_cast<int>(count));
  sender->RegisterNotify(&sink);
  const std::wstring typedPassword = typed ? password.str() : std::wstring();
  int sent = 0;
  if (listed.empty()) {
    sent = sender->SendMultiMail(own.Account(), controller, typedPassword);
  } else {
    std::vector<unsigned long> queue = listed;
    sent = sender->SendMultiMail(own.Account(), controller, queue, typedPassword);
  }
  SetSendFinished(true);
  // A run the engine calls failed is a failure even when the sink heard no
  // error: the code is then the engine's error word.
  uint32_t failure = sink.ErrorCode();
  if (sent != 1 && failure == 0) failure = GetQvMiddleError();
  const bool result = sent == 1 && failure == 0;
  if (code != nullptr) *code = failure;
  if (detail != nullptr) *detail = sink.ErrorDetail();
  holder->SetNotifyObject(&sink);
  holder->Finish(result);
  sender->RegisterNotify(nullptr);
  SetRunningSender(nullptr);
  sender.reset();
  BroadcastRefresh();
  return result;
}

void ShowSendResult(uint32_t code, int32_t detail, CWnd* parent) {
  const HWND owner = parent != nullptr ? parent->GetSafeHwnd() : GetMainWindowHandle();
  if (code == kSendAuthFailed) {
    ShowErrorBoxRes(owner, kSendAuthFailedText);
  } else if (code == kSendTlsRefused) {
    ShowErrorBoxRes(owner, kSendTlsRefusedText);
  } else {
    const std::wstring argument = std::to_wstring(detail);
    ShowQvMiddleError(code, owner, detail == -1 ? reinterpret_cast<LPCWSTR>(-1) : argument.c_str());
  }
}

// ---- the task table ----

void AddReceiveSendOperations(MailTaskOperations* operations) {
  operations->receiveAccountByName = ReceiveAccountByName;
  operations->receiveSelectedMessages = ReceiveSelectedMessages;
  operations->sendMessages = SendMessages;
}

void InstallReceiveSendOperations() {
  MailTaskOperations operations = GetMailTaskOperations();
  AddReceiveSendOperations(&operations);
  SetMailTaskOperations(std::move(operations));
}
