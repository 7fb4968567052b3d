#include "app/mailops/tasks/MailFileRuns.h"

#include <memory>
#include <new>
#include <utility>

#include "app/foundation/QvMiddleError.h"
#include "app/mailops/FolderOperations.h"
#include "app/mailops/MailTaskState.h"
#include "app/mailops/WindowRegistry.h"
#include "app/mailops/session/TaskAccount.h"
#include "app/mailops/session/UiSession.h"
#include "app/mailops/tasks/NotifySinks.h"
#include "engine/public/foundation/QvMiddleError.h"
#include "engine/public/store/QvFolderInterface.h"
#include "engine/public/store/QvMessageExporter.h"
#include "engine/public/store/QvMessageImporter.h"
#include "engine/public/store/QvMessageInterface.h"
#include "engine/public/store/QvStorageInterface.h"

namespace {

// The engine's word, never a success when something failed.
uint32_t FailureCode(uint32_t code, uint32_t fallback) {
  return code == QVMDL_SUCCESS || code == 0 ? fallback : code;
}

// A store code the error box has no row for (a folder or a message gone
// meanwhile) would end the run in silence: the run's own code says it.
uint32_t ShownCode(uint32_t code, uint32_t fallback) {
  code = FailureCode(code, fallback);
  return FindQvMiddleErrorRow(code) != nullptr ? code : fallback;
}

// Codes after which the files still to come would fail the same way.
bool StopsTheImport(uint32_t code) {
  switch (code) {
    case QVMDL_ERR_IMP_CANCELLED:
    case QVMDL_ERR_IMP_DISK_FULL:
    case QVMDL_ERR_STG_DISK_FULL:
    case QVMDL_ERR_STG_FOLDER_FULL:
    case QVMDL_ERR_STG_HEADER_FULL:
      return true;
    default:
      return false;
  }
}

// The running mark holds the importer or exporter from the claim to the end
// of the run; on every way out the mark goes first, then the object, so a
// cancel from the UI thread never meets a deleted one.
template <typename Run, void (*SetRunning)(Run*)>
class Claimed {
 public:
  explicit Claimed(Run* run) : run_(run) {}
  ~Claimed() {
    SetRunning(nullptr);
    delete run_;
  }
  Claimed(const Claimed&) = delete;
  Claimed& operator=(const Claimed&) = delete;
  Run* operator->() const { return run_; }

 private:
  Run* run_;
};
using ClaimedImporter = Claimed<QvMessageImporter, SetRunningImporter>;
using ClaimedExporter = Claimed<QvMessageExporter, SetRunningExporter>;

// One import may take several engine runs (a run stops at a file it cannot
// take); the progress window sees them as one: one start, one count over
// all files, and a file set aside counts as handled.
class ImportProgress : public QvMailFileRun::Notification {
 public:
  ImportProgress(HWND owner, uint32_t total) : sink_(owner), total_(total) {}
  void Start(uint32_t) override {
    if (started_) return;
    started_ = true;
    sink_.Start(total_);
  }
  void Progress(uint32_t done) override {
    doneInRun_ = done;
    sink_.Progress(base_ + done);
  }
  void End(uint32_t) override {}

  // Before each run: where in the whole list it starts.
  void BeginRun(uint32_t base) {
    base_ = base;
    doneInRun_ = 0;
  }
  uint32_t DoneInRun() const { return doneInRun_; }
  void SetAside() { sink_.Progress(++base_ + doneInRun_); }
  void Finish() { sink_.End(0); }

 private:
  QvImportNotifySink sink_;
  uint32_t total_;
  uint32_t base_ = 0;
  uint32_t doneInRun_ = 0;
  bool started_ = false;
};

}  // namespace

bool ImportMessages(const std::wstring& account, DWORD folderId, const std::list<std::wstring>& files, HWND owner,
                    uint32_t* code) {
  uint32_t ignored = 0;
  if (code == nullptr) code = &ignored;
  *code = 0;
  RecordImportFailures({});
  auto* importer = new (std::nothrow) QvMessageImporter;
  if (importer == nullptr) {
    *code = kErrorNoImporter;
    return false;
  }
  if (!ClaimRunningImporter(importer)) {
    delete importer;
    return false;
  }
  ClaimedImporter claimed(importer);
  SetCurrentOperationId(kOperationImport);

  TaskAccountObjects objects;
  std::unique_ptr<QvFolderInterface> destination;
  if (objects.Open(account)) destination.reset(objects.Storage()->OpenFolder(folderId));
  if (!destination) {
    *code = ShownCode(GetQvMiddleError(), QVMDL_ERR_IMP_NO_DESTINATION);
    return false;
  }

  const std::vector<std::wstring> paths(files.begin(), files.end());
  ImportProgress progress(owner, static_cast<uint32_t>(paths.size()));
  std::vector<ImportFailure> failures;
  uint32_t stopCode = 0;
  size_t next = 0;
  int unused = 0;
  if (!claimed->SetDestination(destination.get()) || !claimed->RegisterNotification(&progress)) {
    stopCode = FailureCode(claimed->GetErrorInfo(), QVMDL_ERR_IMP_NO_DESTINATION);
    next = paths.size();
  }
  while (next < paths.size()) {
    if (IsImportCancelRequested()) {
      stopCode = QVMDL_ERR_IMP_CANCELLED;
      break;
    }
    const std::vector<std::wstring> rest(paths.begin() + static_cast<std::ptrdiff_t>(next), paths.end());
    progress.BeginRun(static_cast<uint32_t>(next));
    if (!claimed->SetSource(rest)) {
      stopCode = FailureCode(claimed->GetErrorInfo(), QVMDL_ERR_IMP_EMPTY_PATH);
      break;
    }
    if (claimed->Fire(&unused)) break;
    const uint32_t failed = FailureCode(claimed->GetErrorInfo(), QVMDL_ERR_IMP_READ);
    // A cancel may land between two runs, where the engine forgets it.
    if (StopsTheImport(failed) || IsImportCancelRequested()) {
      stopCode = StopsTheImport(failed) ? failed : QVMDL_ERR_IMP_CANCELLED;
      break;
    }
    next += progress.DoneInRun();
    failures.push_back({paths[next], failed});
    progress.SetAside();
    ++next;
  }
  progress.Finish();

  const size_t imported = paths.size() - failures.size();
  if (stopCode != 0) {
    *code = stopCode;
  } else if (!failures.empty()) {
    // The first file's reason names the import when it failed as a whole.
    *code = failures.front().code;
  }
  RecordImportFailures(failures);
  destination.reset();
  BroadcastFolderAndRootRefresh(folderId);
  return stopCode == 0 && imported > 0;
}

bool ExportMessages(const std::wstring& account, const std::vector<unsigned long>& ids, const std::wstring& folder,
                    HWND owner, uint32_t* code) {
  uint32_t ignored = 0;
  if (code == nullptr) code = &ignored;
  *code = 0;
  if (ids.empty()) return false;
  auto* exporter = new (std::nothrow) QvMessageExporter;
  if (exporter == nullptr) {
    *code = kErrorNoExporter;
    return false;
  }
  if (!ClaimRunningExporter(exporter)) {
    delete exporter;
    return false;
  }
  ClaimedExporter claimed(exporter);

  TaskAccountObjects objects;
  if (!objects.Open(account)) {
    *code = FailureCode(GetQvMiddleError(), QVMDL_ERR_STG_NULL_ARGUMENT);
    return false;
  }
  // Every message is opened before the first file is written: an id gone
  // from the store fails the export with nothing written.
  std::vector<std::unique_ptr<QvMessageInterface>> opened;
  std::vector<QvMessageInterface*> messages;
  opened.reserve(ids.size());
  for (unsigned long id : ids) {
    opened.emplace_back(objects.Storage()->OpenMessage(id));
    if (!opened.back()) {
      *code = ShownCode(objects.Storage()->GetErrorInfo(), kErrorHeaderNotFound);
      return false;
    }
    messages.push_back(opened.back().get());
  }
  QvExportNotifySink sink(owner);
  const bool ok = claimed->RegisterNotification(&sink) && claimed->SetSource(messages) &&
                  claimed->SetDestination(folder) && claimed->Fire();
  // Read while the exporter is still there.
  if (!ok) *code = FailureCode(claimed->GetErrorInfo(), QVMDL_ERR_EXP_WRITE);
  return ok;
}
