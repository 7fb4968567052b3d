#include "app/mailops/CurrentAccount.h"

#include <memory>

#include "app/foundation/UiRegistry.h"
#include "app/mailops/AccountOperations.h"
#include "app/mailops/FolderOperations.h"
#include "app/mailops/MailTaskState.h"
#include "engine/public/foundation/QvMiddleError.h"
#include "engine/public/store/QvAccountInfoInterface.h"
#include "engine/public/store/QvStorageInterface.h"
#include "platform/framework/CWaitCursor.h"
#include "platform/registry/Registry.h"
#include "platform/registry/ScopedRegKey.h"

namespace {

// "NoRead" is rewritten only when it changed: a registry write goes to the
// disk, and switching back and forth changes nothing.
void StoreNoRead(const std::wstring& name, DWORD unread) {
  const std::wstring path = std::wstring(kProgramKey) + L"\\accounts\\" + name;
  qv::ScopedRegKey key;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, key.receive()) == ERROR_SUCCESS) {
    DWORD stored = 0;
    DWORD size = sizeof stored;
    DWORD type = 0;
    const bool same = RegQueryValueExW(key.get(), L"NoRead", nullptr, &type, reinterpret_cast<BYTE*>(&stored),
                                       &size) == ERROR_SUCCESS &&
                      type == REG_DWORD && stored == unread;
    key.reset();
    if (same) return;
  }
  SetAccountNoRead(name.c_str(), unread);
}

// The session of `name` with every engine object it needs, or null (the
// error shown where the engine failed).
std::unique_ptr<MailSession> OpenSession(const std::wstring& name) {
  QvAccountSettings settings;
  if (!LoadAccountSettings(name, &settings)) return nullptr;
  std::unique_ptr<QvAccountInfoInterface> account(OpenAccountInfoByName(name));
  if (!account) return nullptr;
  std::unique_ptr<QvStorageInterface> storage(account->OpenStorage());
  if (!storage) {
    ShowMailOpsError(GetQvMiddleError());
    return nullptr;
  }
  return std::make_unique<MailSession>(name, std::move(settings), std::move(account), std::move(storage));
}

}  // namespace

bool OpenCurrentAccount(const std::wstring& name) {
  if (!IsMailOpsOwnerThread() || IsAccountTaskRunning()) return false;
  CWaitCursor wait;
  // Everything of the new account is had before the open one is let go, so
  // a failure leaves the program on the account it was on.
  std::unique_ptr<MailSession> session = OpenSession(name);
  if (!session) return false;
  ReplaceSession(std::move(session));

  const bool rules = LoadClassificationRules();
  LoadFolderTree();
  const int unread = CountCurrentAccountUnread();
  if (unread >= 0) StoreNoRead(name, static_cast<DWORD>(unread));
  return rules;
}

void CloseCurrentAccount() {
  if (!IsMailOpsOwnerThread() || IsAccountTaskRunning()) return;
  ReplaceSession(std::make_unique<MailSession>());
}

void ShutdownMailOperations() {
  StopAutoReceiveThread();
  StopPeriodicReceiveThread();
  if (!GetCurrentAccountName().IsEmpty()) CloseCurrentAccount();
}
