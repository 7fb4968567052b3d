// What the mail-list screen opens of the message window, a layer above it:
// read, reply, forward, edit a stored message. Installed once when the
// program starts; an empty one does nothing. The screen runs them on the UI
// thread and waits for them: a refresh that arrives meanwhile is held back
// until they return.
#pragma once

#include <functional>

#include "app/foundation/CallSlots.h"
#include "platform/framework/CWnd.h"

struct MailListRunners {
  std::function<void(CWnd* list, DWORD folderId, DWORD messageId)> viewMessage;
  std::function<void(CWnd* list, DWORD messageId, bool all, bool quote)> replyMessage;
  std::function<void(CWnd* list, DWORD messageId)> forwardMessage;
  // `inDrafts`: the list is the drafts; `asNew`: the message is not unsent
  // (it becomes a new draft, the stored one is left alone).
  std::function<void(CWnd* list, DWORD messageId, DWORD folderId, bool inDrafts, bool asNew)> editStoredMessage;
};

MailListRunners& MailListScreenRunners();
// The runners as slots, for the start-up check.
CallSlots MailListCallSlots();
