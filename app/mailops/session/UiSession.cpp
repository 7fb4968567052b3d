#include "app/mailops/session/UiSession.h"

#include <atomic>
#include <mutex>
#include <utility>

#include "app/foundation/QvMiddleError.h"
#include "engine/public/store/QvFolderInterface.h"
#include "engine/public/store/QvMessageInterface.h"
#include "engine/public/store/QvStorageInterface.h"
#include "platform/kernel/Sync.h"
#include "platform/ui/input/Focus.h"

namespace {

// A value only its owner thread reaches: the thread that claimed it, or any
// thread while none has. The check is made once, here, for every reader.
template <typename T>
class UiThreadOwned {
 public:
  explicit UiThreadOwned(T value) : value_(std::move(value)) {}
  T* Get() { return Owns() ? &value_ : nullptr; }
  bool Owns() const {
    const DWORD owner = owner_.load();
    return owner == 0 || owner == GetCurrentThreadId();
  }
  // The calling thread becomes the owner when there is none.
  void Claim() {
    DWORD none = 0;
    owner_.compare_exchange_strong(none, GetCurrentThreadId());
  }
  void SetOwner(DWORD thread) { owner_.store(thread); }

 private:
  std::atomic<DWORD> owner_{0};
  T value_;
};

// The windows the session's boxes and prompts go over.
struct Windows {
  CWnd* main = nullptr;
  CWnd* second = nullptr;
};

// The snapshot of the current session for the task threads, rewritten by
// the owner whenever the session changes.
class Published {
 public:
  void Set(MailTaskAccount account) {
    std::lock_guard<std::mutex> hold(lock_);
    account_ = std::move(account);
  }
  bool Get(MailTaskAccount* account) const {
    std::lock_guard<std::mutex> hold(lock_);
    if (account_.name.empty() || account == nullptr) return !account_.name.empty();
    *account = account_;
    return true;
  }

 private:
  mutable std::mutex lock_;
  MailTaskAccount account_;
};

struct UiState {
  UiThreadOwned<std::unique_ptr<MailSession>> session{std::make_unique<MailSession>()};
  Windows windows;
  // Read from any thread: an error box of a task thread goes over it.
  std::atomic<HWND> mainHandle{nullptr};
  Published published;
  MessageWindowState messageWindows;
};

UiState& State() {
  static UiState state;
  return state;
}

const QvAccountSettings& NoSettings() {
  static const QvAccountSettings none;
  return none;
}

}  // namespace

MailSession* CurrentSession() {
  std::unique_ptr<MailSession>* session = State().session.Get();
  return session != nullptr ? session->get() : nullptr;
}

std::unique_ptr<MailSession> ReplaceSession(std::unique_ptr<MailSession> next) {
  UiState& state = State();
  if (!next || !state.session.Owns()) return nullptr;
  if (next->IsOpen()) state.session.Claim();
  std::unique_ptr<MailSession>* slot = state.session.Get();
  // Folders and message of the old account go before the new one is seen.
  (*slot)->LetFoldersGo();
  (*slot)->CloseShownMessage();
  std::swap(*slot, next);
  state.published.Set((*slot)->TaskAccount());
  return next;
}

void SetMainWindow(CWnd* window) {
  UiState& state = State();
  state.windows.main = window;
  state.mainHandle.store(window != nullptr ? window->GetSafeHwnd() : nullptr);
  state.session.SetOwner(window != nullptr ? GetCurrentThreadId() : 0);
}

CWnd* GetMainWindow() { return State().windows.main; }
HWND GetMainWindowHandle() { return State().mainHandle.load(); }

bool IsMainFrameActive() {
  const HWND main = GetMainWindowHandle();
  return main != nullptr && GetActiveWindow() == main;
}

void RegisterSecondWindow(CWnd* window) { State().windows.second = window; }
CWnd* GetSecondWindow() { return State().windows.second; }

bool IsMailOpsOwnerThread() { return State().session.Owns(); }

void SetCurrentAccountName(const std::wstring& name) {
  MailSession* session = CurrentSession();
  if (session == nullptr || !session->IsOpen()) return;
  session->Rename(name);
  State().published.Set(session->TaskAccount());
}

CString GetCurrentAccountName() {
  const MailSession* session = CurrentSession();
  return session != nullptr ? session->Name() : CString();
}

QvAccountInfoInterface* CurrentAccountInfo() {
  const MailSession* session = CurrentSession();
  return session != nullptr ? session->Account() : nullptr;
}

QvStorageInterface* CurrentStorage() {
  const MailSession* session = CurrentSession();
  return session != nullptr ? session->Storage() : nullptr;
}

const QvAccountSettings& CurrentAccountSettings() {
  const MailSession* session = CurrentSession();
  return session != nullptr ? session->Settings() : NoSettings();
}

CString GetSenderAddress() { return CString(CurrentAccountSettings().strSenderAddress); }
CString GetSenderName() { return CString(CurrentAccountSettings().strSenderName); }
bool IsSignatureEnabled() { return CurrentAccountSettings().bUseSignature; }

CString GetSignatureText() {
  const QvAccountSettings& settings = CurrentAccountSettings();
  const int32_t index = settings.iUseSignature - 1;
  // A choice outside the two signatures (a damaged settings file) is no signature.
  if (index < 0 || static_cast<size_t>(index) >= settings.signatures.size()) return CString();
  return CString(settings.signatures[static_cast<size_t>(index)]);
}

bool IsCurrentTAccount() { return CurrentAccountSettings().bTaccount; }
bool IsSendInAMinuteEnabled() { return CurrentAccountSettings().bSendMessageInAMinuteEnabled; }

bool GetSystemFolderId(int kind, DWORD* id) {
  const MailSession* session = CurrentSession();
  if (kind < kReceiveBox || kind > kOutbox || id == nullptr || session == nullptr) return false;
  *id = session->SystemFolderId(kind);
  return true;
}

namespace {

// An object opened on the current storage, the engine's error shown when it
// could not be.
template <typename Object>
Object* OpenOnStorage(Object* (QvStorageInterface::*open)(unsigned long), DWORD id) {
  QvStorageInterface* storage = CurrentStorage();
  if (storage == nullptr) return nullptr;
  Object* object = (storage->*open)(id);
  if (object == nullptr) ShowMailOpsError(storage->GetErrorInfo());
  return object;
}

}  // namespace

QvFolderInterface* OpenFolderById(DWORD folderId) {
  return OpenOnStorage(&QvStorageInterface::OpenFolder, folderId);
}

QvMessageInterface* OpenMessageById(DWORD messageId) {
  return OpenOnStorage(&QvStorageInterface::OpenMessage, messageId);
}

QvMessageInterface* OpenCurrentMessage(DWORD messageId) {
  MailSession* session = CurrentSession();
  return session != nullptr ? session->OpenShownMessage(messageId) : nullptr;
}

void CloseCurrentMessage() {
  if (MailSession* session = CurrentSession()) session->CloseShownMessage();
}

bool CaptureMailTaskAccount(MailTaskAccount* account) {
  const MailSession* session = CurrentSession();
  if (session == nullptr || !session->IsOpen()) return false;
  *account = session->TaskAccount();
  return true;
}

bool CurrentTaskAccount(MailTaskAccount* account) { return State().published.Get(account); }

MessageWindowState& MessageWindows() { return State().messageWindows; }

void SetCurrentOperationId(UINT id) { DetailStringId = id; }

void ShowMailOpsError(uint32_t code) {
  ShowQvMiddleError(code, GetMainWindowHandle(), reinterpret_cast<LPCWSTR>(-1));
}
