// The observer registered on every folder a session keeps open: a changed
// message's cached row is dropped.
#pragma once

#include <cstdint>

#include "engine/public/store/QvFolderInterface.h"

class HeaderRows;

class QvFolderNotifySink : public QvFolderInterface::Notify {
 public:
  explicit QvFolderNotifySink(HeaderRows* rows) : rows_(rows) {}
  void FolderChanged(uint32_t folderId) override;
  void MessageChanged(uint32_t messageId) override;

 private:
  HeaderRows* rows_;
};
