#include "app/message/start/ProgramCalls.h"

#include <string>

#include "app/foundation/CertificateQuestion.h"
#include "app/foundation/Contacts.h"
#include "app/foundation/filebrowser/QvFileBrowser.h"
#include "app/mailops/dialogs/ReceiveSendOperations.h"
#include "app/mailops/tasks/BackgroundTasks.h"
#include "app/message/sheet/QvMessageSheet.h"
#include "app/message/pages/SheetEntries.h"
#include "app/shell/QvSetFileSystemFolderNameDlg.h"
#include "app/shell/history/QvMailHistoryDlg.h"
#include "app/shell/maillist/MailListRunners.h"
#include "app/shell/mainframe/QvMainFrame.h"
#include "engine/public/foundation/QvPlatformHooks.h"

void InstallProgramCalls() {
  // The engine asks about a certificate from an unknown issuer.
  SetCertificateQuestion(&AskAboutCertificate);
  // The contacts' choice from the histories opens the shell's history screen.
  SetContactsHooks({&ChooseFromHistoryScreen});
  // The file browser's "フォルダ作成".
  SetFolderNameDialogRunner(&RunFolderNameDialog);
  // The receive and send tasks run operations that may ask for a password.
  InstallReceiveSendOperations();
  // The mail list's message window.
  MailListRunners& list = MailListScreenRunners();
  list.viewMessage = [](CWnd*, DWORD folderId, DWORD messageId) { QvMessageSheet::ViewMessage(folderId, messageId); };
  list.replyMessage = [](CWnd* owner, DWORD messageId, bool all, bool quote) {
    QvMessageSheet::ReplyMessage(owner, messageId, all, quote);
  };
  list.forwardMessage = [](CWnd* owner, DWORD messageId) { QvMessageSheet::ForwardMessage(owner, messageId); };
  list.editStoredMessage = [](CWnd* owner, DWORD messageId, DWORD folderId, bool inDrafts, bool asNew) {
    QvMessageSheet::EditStoredMessage(owner, folderId, messageId, inDrafts, asNew);
  };
  // The main frame's message window.
  MainFrameRunners& frame = FrameRunners();
  frame.newMessage = [](CWnd* owner) { QvMessageSheet::ComposeNewMessage(owner, nullptr); };
  frame.newHandwritten = [](CWnd* owner, const std::wstring& address) {
    QvMessageSheet::ComposeHandwrittenMessage(owner, address.empty() ? nullptr : address.c_str());
  };
  frame.composeFromArgs = [](CWnd* owner, int kind, const std::wstring& args) {
    QvMessageSheet::EditMessageFile(owner, args.c_str(), kind);
  };
  // The reading page's compose and edit-as-new.
  SetSheetEntries(
      {[](CWnd* owner, const CString& to, bool mailto) {
         if (mailto) return QvMessageSheet::EditMessageFile(owner, CString(L"mailto:") + to, 0) != FALSE;
         return QvMessageSheet::ComposeNewMessage(owner, to) != FALSE;
       },
       [](CWnd* owner, uint32_t folder, uint32_t messageId) {
         return QvMessageSheet::EditStoredMessage(owner, folder, messageId, TRUE, TRUE) != FALSE;
       }});
}

CallSlots ProgramCallSlots() {
  CallSlots all;
  for (const CallSlots& table : {CertificateCallSlots(), ContactsCallSlots(),
                                 FileBrowserCallSlots(), MailTaskCallSlots(), MailListCallSlots(),
                                 MainFrameCallSlots(), SheetEntrySlots()}) {
    all.insert(all.end(), table.begin(), table.end());
  }
  return all;
}
