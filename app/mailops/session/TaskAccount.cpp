#include "app/mailops/session/TaskAccount.h"

#include "engine/public/store/QvAccountInfoInterface.h"
#include "engine/public/store/QvStorageInterface.h"

TaskAccountObjects::TaskAccountObjects() = default;

TaskAccountObjects::~TaskAccountObjects() {
  storage_.reset();
  account_.reset();
}

bool TaskAccountObjects::Open(const std::wstring& name) {
  storage_.reset();
  account_.reset(QvAccountInfoInterface::OpenAccountInfo(name, L""));
  if (!account_) return false;
  storage_.reset(account_->OpenStorage());
  if (storage_) return true;
  account_.reset();
  return false;
}
