#include "engine/store/QvMessageFolderLink.h"

#include <utility>

#include "engine/public/foundation/QvMiddleError.h"
#include "engine/store/QvFolderSet.h"

QvMessageFolderLink::QvMessageFolderLink(FolderOf folderOf, GiveBack giveBack)
    : folderOf_(std::move(folderOf)), giveBack_(std::move(giveBack)) {}

bool QvMessageFolderLink::FolderFor(uint32_t messageId, uint32_t* folderId) {
  if (!folderOf_(messageId, folderId)) return false;
  if (folders_ != nullptr) return true;
  SetQvMiddleError(QVMDL_ERR_STG_NULL_ARGUMENT);
  return false;
}

bool QvMessageFolderLink::SetListedFlags(uint32_t messageId, uint8_t unread, uint8_t state) {
  uint32_t folder = 0;
  return FolderFor(messageId, &folder) && folders_->SetMessageFlags(folder, messageId, unread != 0, state != 0);
}

bool QvMessageFolderLink::ReadListRecord(FolderMsgHeader* record) {
  if (record == nullptr) {
    SetQvMiddleError(QVMDL_ERR_STG_NULL_ARGUMENT);
    return false;
  }
  uint32_t folder = 0;
  return FolderFor(record->id, &folder) && folders_->ReadHeaderRecord(folder, record);
}

bool QvMessageFolderLink::ChangeListRecord(uint32_t messageId, const std::function<void(FolderMsgHeader*)>& change) {
  uint32_t folder = 0;
  return FolderFor(messageId, &folder) && folders_->UpdateHeaderRecord(folder, messageId, change);
}

bool QvMessageFolderLink::WriteListRecord(const FolderMsgHeader& record) {
  uint32_t folder = 0;
  return FolderFor(record.id, &folder) && folders_->WriteHeaderRecord(folder, record);
}
