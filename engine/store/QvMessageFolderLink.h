// What a stored message needs of the folder that lists it: its flags in the
// folder's entry line, its record in the folder's header cache (where its
// list texts live), and the giving back of the message when its last facade
// closes. The message set makes one link and hands it to every message it
// opens. The link finds a message's folder through the lookup the set gives
// it (the set's entry table) and does the folder's part through the folder
// set; so the message file knows nothing of the set, and the set's own file
// keeps the entry table and the message files.
#pragma once

#include <cstdint>
#include <functional>

#include "engine/public/store/QvFolderInterface.h"

class QvFolderSet;
class QvMessage;

class QvMessageFolderLink {
 public:
  using FolderMsgHeader = QvFolderInterface::FolderMsgHeader;
  // The folder that lists a message; false, with the error word set, when
  // none does.
  using FolderOf = std::function<bool(uint32_t messageId, uint32_t* folderId)>;
  using GiveBack = std::function<void(QvMessage* message)>;

  QvMessageFolderLink(FolderOf folderOf, GiveBack giveBack);
  QvMessageFolderLink(const QvMessageFolderLink&) = delete;
  QvMessageFolderLink& operator=(const QvMessageFolderLink&) = delete;

  // The folder set that holds the folders; until it is given, every folder
  // call fails with QVMDL_ERR_STG_NULL_ARGUMENT.
  void UseFolders(QvFolderSet* folders) { folders_ = folders; }

  bool SetListedFlags(uint32_t messageId, uint8_t unread, uint8_t state);
  // `record->id` names the message.
  bool ReadListRecord(FolderMsgHeader* record);
  bool WriteListRecord(const FolderMsgHeader& record);
  bool ChangeListRecord(uint32_t messageId, const std::function<void(FolderMsgHeader*)>& change);
  // The message's last facade closed.
  void GiveBackMessage(QvMessage* message) { giveBack_(message); }

 private:
  // The folder of the message, or false with the error word set.
  bool FolderFor(uint32_t messageId, uint32_t* folderId);

  FolderOf folderOf_;
  GiveBack giveBack_;
  QvFolderSet* folders_ = nullptr;
};
