// What every receive shares, whichever thread runs it, and the two
// background passes that need nothing more: the periodic pass over the
// accounts and the automatic receive of the carrier account. Neither asks
// for a password nor opens a window; each opens the accounts it works on by
// name on its own thread (TaskAccountObjects) and reaches the windows only
// by posting.
#pragma once

#include <memory>
#include <string>

class QvAccountInfoInterface;
class QvRetriever;
class QvStorageInterface;

// A receive's own hold on the account's storage, taken before the retriever
// opens it: the retriever's opens and the unread count after the run then
// share one open storage instead of each opening (and checking) it anew, as
// they do when the account is the UI thread's current one. Quiet: when it
// cannot be opened here, the retriever reports that itself.
class HeldStorage {
 public:
  explicit HeldStorage(QvAccountInfoInterface* account);
  ~HeldStorage();
  HeldStorage(const HeldStorage&) = delete;
  HeldStorage& operator=(const HeldStorage&) = delete;
  // The account's unread count (receive and send box with their folders) in
  // the held storage, else in one opened by name; -1 when something fails.
  int CountUnread(const std::wstring& name) const;

 private:
  QvAccountInfoInterface* account_;
  std::unique_ptr<QvStorageInterface> storage_;
};

// The engine object of one run: set into the task state for the run and
// taken out again before it is deleted, on every way out. Null when memory
// ran out or another receive holds the slot.
class RunningRetrieverSlot {
 public:
  RunningRetrieverSlot();
  ~RunningRetrieverSlot();
  RunningRetrieverSlot(const RunningRetrieverSlot&) = delete;
  RunningRetrieverSlot& operator=(const RunningRetrieverSlot&) = delete;
  QvRetriever* get() const { return retriever_.get(); }

 private:
  std::unique_ptr<QvRetriever> retriever_;
};

// A foreground or a periodic receive runs.
bool IsRetrieverRunning();
// Opens the account by name on the calling thread.
bool OpenOwnAccount(const std::wstring& name, std::unique_ptr<QvAccountInfoInterface>* account);
bool IsCurrentAccountName(const std::wstring& name);
// Keeps the account's unread count for the windows; a count of -1 is left out.
void SetNoRead(const std::wstring& name, int unread);

// One pass over the periodic accounts: plain ones first, the TLS ones after
// them (all of them, however many). An account that cannot be opened is
// left out and the pass goes on. True when the last account received well.
bool RunPeriodicReceive();
// One receive of the carrier account; true when the carrier account could be
// looked up afterwards.
bool RunAutoReceive();
