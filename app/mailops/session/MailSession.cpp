#include "app/mailops/session/MailSession.h"

#include <utility>

#include "engine/public/store/QvAccountInfoInterface.h"
#include "engine/public/store/QvFolderInterface.h"
#include "engine/public/store/QvMessageInterface.h"
#include "engine/public/store/QvStorageInterface.h"

namespace {
constexpr DWORD kRootFolderId = 0;
}  // namespace

MailSession::MailSession() = default;

MailSession::MailSession(const std::wstring& name, QvAccountSettings settings,
                         std::unique_ptr<QvAccountInfoInterface> account, std::unique_ptr<QvStorageInterface> storage)
    : name_(name.c_str()),
      settings_(std::move(settings)),
      account_(std::move(account)),
      storage_(std::move(storage)) {
  systemFolderIds_[kReceiveBox] = settings_.ulJusinTrayID;
  systemFolderIds_[kSendBox] = settings_.ulSousinZumiTrayID;
  systemFolderIds_[kDrafts] = settings_.ulSitagakiTrayID;
  systemFolderIds_[kOutbox] = settings_.ulSousinTrayID;
}

MailSession::~MailSession() {
  LetFoldersGo();
  shown_.reset();
  storage_.reset();
  account_.reset();
}

void MailSession::Rename(const std::wstring& name) {
  if (!IsOpen()) return;
  name_ = name.c_str();
  settings_.name = name;
}

DWORD MailSession::SystemFolderId(int kind) const {
  return kind >= kReceiveBox && kind <= kOutbox ? systemFolderIds_[kind] : 0;
}

MailTaskAccount MailSession::TaskAccount() const {
  MailTaskAccount account;
  if (!IsOpen()) return account;
  account.name = name_.str();
  for (int kind = kReceiveBox; kind <= kOutbox; ++kind) account.systemFolderIds[kind] = systemFolderIds_[kind];
  account.carrier = settings_.bTaccount;
  return account;
}

std::unique_ptr<QvFolderInterface> MailSession::OpenQuietly(DWORD id) const {
  return std::unique_ptr<QvFolderInterface>(storage_ ? storage_->OpenFolder(id) : nullptr);
}

void MailSession::Keep(std::unique_ptr<QvFolderInterface> folder, DWORD id, std::vector<uint32_t>* refused) {
  if (!folder) return;
  if (!folder->RegisterNotify(&sink_)) refused->push_back(folder->GetErrorInfo());
  kept_.push_back({id, std::move(folder)});
}

bool MailSession::KeepBoxAndChildren(DWORD boxId, std::vector<uint32_t>* refused) {
  std::unique_ptr<QvFolderInterface> box = OpenQuietly(boxId);
  if (!box) return false;
  std::vector<unsigned long> children;
  const bool listed = box->GetFolderIds(&children);
  std::vector<std::unique_ptr<QvFolderInterface>> opened;
  // Through the storage: the box's own open would read its list again for
  // every child just to find the child listed in it.
  for (unsigned long child : children) opened.push_back(OpenQuietly(child));
  Keep(std::move(box), boxId, refused);
  if (!listed) return false;
  bool all = true;
  for (size_t i = 0; i < opened.size(); ++i) {
    all = all && opened[i] != nullptr;
    Keep(std::move(opened[i]), static_cast<DWORD>(children[i]), refused);
  }
  return all;
}

std::vector<uint32_t> MailSession::KeepFolders() {
  std::vector<uint32_t> refused;
  LetFoldersGo();
  if (!storage_) return refused;
  keptRoot_ = OpenQuietly(kRootFolderId);
  const bool receive = KeepBoxAndChildren(systemFolderIds_[kReceiveBox], &refused);
  const bool send = KeepBoxAndChildren(systemFolderIds_[kSendBox], &refused);
  if (receive && send) keptBoxFolders_ = kept_.size();
  Keep(OpenQuietly(systemFolderIds_[kOutbox]), systemFolderIds_[kOutbox], &refused);
  Keep(OpenQuietly(systemFolderIds_[kDrafts]), systemFolderIds_[kDrafts], &refused);
  return refused;
}

void MailSession::LetFoldersGo() {
  kept_.clear();
  keptRoot_.reset();
  keptBoxFolders_ = 0;
}

QvFolderInterface* MailSession::KeptFolder(unsigned long id) const {
  for (const KeptFolderEntry& entry : kept_) {
    if (entry.id == id) return entry.folder.get();
  }
  return nullptr;
}

long MailSession::KeptBoxUnread() const {
  if (keptBoxFolders_ == 0 || keptBoxFolders_ > kept_.size()) return -1;
  // The boxes and their folders are open already: their entry lists hold
  // the counts.
  long sum = 0;
  for (size_t i = 0; i < keptBoxFolders_; ++i) sum += static_cast<long>(kept_[i].folder->GetUnreadCount());
  return sum;
}

QvMessageInterface* MailSession::OpenShownMessage(DWORD messageId) {
  shown_.reset();
  if (!storage_) return nullptr;
  shown_.reset(storage_->OpenMessage(messageId));
  return shown_.get();
}

void MailSession::CloseShownMessage() { shown_.reset(); }
