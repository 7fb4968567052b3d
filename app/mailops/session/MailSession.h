// The open account's objects, together: its engine account and storage, the
// settings read when it was opened, its system folder ids, the folders kept
// open so that the engine tells of changes, its classification rules as the
// screens edit them, the message the message window shows and the cache of
// list rows the kept folders' observer keeps true. Switching accounts makes
// a new session and lets the old one go whole, so nothing of one account
// lingers into the next. A session is the UI thread's (UiSession.h); a task
// takes its snapshot (TaskAccount) and opens objects of its own.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/mailops/QvAccountSettings.h"
#include "app/mailops/session/HeaderRows.h"
#include "app/mailops/session/QvFolderNotifySink.h"
#include "app/mailops/session/TaskAccount.h"
#include "platform/framework/CString.h"

class QvAccountInfoInterface;
class QvFolderInterface;
class QvMessageInterface;
class QvStorageInterface;

// The four system folders, by kind.
enum SystemFolderKind : int { kReceiveBox = 0, kSendBox = 1, kDrafts = 2, kOutbox = 3 };

class MailSession {
 public:
  // No account: every object null, every id 0.
  MailSession();
  // The account's objects, all had before the session is made.
  MailSession(const std::wstring& name, QvAccountSettings settings, std::unique_ptr<QvAccountInfoInterface> account,
              std::unique_ptr<QvStorageInterface> storage);
  // The kept folders go first (each takes its observer off), then the shown
  // message, the storage and the account.
  ~MailSession();
  MailSession(const MailSession&) = delete;
  MailSession& operator=(const MailSession&) = delete;

  bool IsOpen() const { return account_ != nullptr; }
  const CString& Name() const { return name_; }
  // After a rename of the open account.
  void Rename(const std::wstring& name);
  QvAccountInfoInterface* Account() const { return account_.get(); }
  QvStorageInterface* Storage() const { return storage_.get(); }
  const QvAccountSettings& Settings() const { return settings_; }
  // Kinds 0-3; 0 for any other.
  DWORD SystemFolderId(int kind) const;
  // What a task thread needs of the account; the name empty when none is open.
  MailTaskAccount TaskAccount() const;

  // Opens and keeps the root, the receive and send boxes with their
  // children, the outbox and the drafts, the observer on each but the root.
  // Answers the codes of the folders that would not take the observer.
  std::vector<uint32_t> KeepFolders();
  void LetFoldersGo();
  QvFolderInterface* KeptFolder(unsigned long id) const;
  size_t KeptFolderCount() const { return kept_.size(); }
  // Unread mail of the two boxes and their children from the kept folders;
  // -1 when a box or a child could not be kept.
  long KeptBoxUnread() const;

  std::vector<QvClassificationRuleRow>& Rules() { return rules_; }
  HeaderRows& Rows() { return rows_; }

  // The message the message window shows, kept until closed or replaced.
  QvMessageInterface* OpenShownMessage(DWORD messageId);
  void CloseShownMessage();

 private:
  struct KeptFolderEntry {
    DWORD id;
    std::unique_ptr<QvFolderInterface> folder;
  };
  std::unique_ptr<QvFolderInterface> OpenQuietly(DWORD id) const;
  void Keep(std::unique_ptr<QvFolderInterface> folder, DWORD id, std::vector<uint32_t>* refused);
  bool KeepBoxAndChildren(DWORD boxId, std::vector<uint32_t>* refused);

  CString name_;
  QvAccountSettings settings_;
  std::unique_ptr<QvAccountInfoInterface> account_;
  std::unique_ptr<QvStorageInterface> storage_;
  DWORD systemFolderIds_[4] = {0, 0, 0, 0};
  std::vector<QvClassificationRuleRow> rules_;
  HeaderRows rows_;
  QvFolderNotifySink sink_{&rows_};
  std::unique_ptr<QvMessageInterface> shown_;
  std::vector<KeptFolderEntry> kept_;
  // How many of the kept folders are the two boxes with their children
  // (they come first); 0 when a box could not be kept.
  size_t keptBoxFolders_ = 0;
  // The root folder, kept open beside them without an observer: every
  // launcher build and folder look-up reads the names of the boxes from it,
  // and opening it each time reads its three files again.
  std::unique_ptr<QvFolderInterface> keptRoot_;
};
