#include "app/shell/maillist/MailListRunners.h"

MailListRunners& MailListScreenRunners() {
  static MailListRunners runners;
  return runners;
}

CallSlots MailListCallSlots() {
  const MailListRunners& r = MailListScreenRunners();
  return {{"MailListRunners.viewMessage", bool(r.viewMessage)},
          {"MailListRunners.replyMessage", bool(r.replyMessage)},
          {"MailListRunners.forwardMessage", bool(r.forwardMessage)},
          {"MailListRunners.editStoredMessage", bool(r.editStoredMessage)}};
}
