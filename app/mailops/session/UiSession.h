// The UI thread's session and windows. The thread that registers the main
// window (or, before that, the first to open an account) owns them: the one
// way to the session, CurrentSession, answers null on any other thread, so a
// task thread works on its snapshot (CurrentTaskAccount) and objects of its
// own (TaskAccount.h), and posts its results.
//
// The free functions below read the current session for the windows and the
// operations; switching accounts is above them (CurrentAccount.h).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "app/mailops/QvAccountSettings.h"
#include "app/mailops/session/MailSession.h"
#include "platform/framework/CString.h"
#include "platform/framework/CWnd.h"

// Operation ids the error box names (its text 20134).
constexpr UINT kOperationMoveMessages = 20083;
constexpr UINT kOperationReclassify = 20084;
constexpr UINT kOperationSaveDraft = 20085;
constexpr UINT kOperationImport = 20086;
constexpr UINT kOperationSend = 20087;
constexpr UINT kOperationReceive = 20088;

// Program error codes for engine objects that could not be made.
constexpr uint32_t kErrorNoPasswordConversion = 20494;
constexpr uint32_t kErrorNoMemoryForAddress = 20495;
constexpr uint32_t kErrorNoFolderNotify = 20496;
constexpr uint32_t kErrorNoImporter = 20497;
constexpr uint32_t kErrorNoRetrieverOrSender = 20499;
constexpr uint32_t kErrorNoHeaderBuffer = 20502;
constexpr uint32_t kErrorHeaderNotFound = 20503;
constexpr uint32_t kErrorNoAutoRetriever = 20504;
constexpr uint32_t kErrorException = 0x5fff;

// The session of the calling thread: the current one on the owner thread
// (always there, empty while no account is open), null on any other.
MailSession* CurrentSession();
// Puts `next` in the current one's place (owner thread only; a thread that
// opens an account becomes the owner when none is yet) and hands back the one it
// replaced, null when refused. The task threads' snapshot follows at once.
std::unique_ptr<MailSession> ReplaceSession(std::unique_ptr<MailSession> next);

// The main frame, owner of every error box; registering it makes the calling
// thread the owner of the session. Null forgets it.
void SetMainWindow(CWnd* window);
CWnd* GetMainWindow();
HWND GetMainWindowHandle();
// True when the main window is the active window.
bool IsMainFrameActive();
// The progress window while it is up: parent of password prompts.
void RegisterSecondWindow(CWnd* window);
CWnd* GetSecondWindow();
// True on the thread that owns the session (or before any owns it).
bool IsMailOpsOwnerThread();

// After a rename of the open account.
void SetCurrentAccountName(const std::wstring& name);
CString GetCurrentAccountName();
// The engine objects of the open account (null: none, or not the owner thread).
QvAccountInfoInterface* CurrentAccountInfo();
QvStorageInterface* CurrentStorage();
// The settings copy read when the account was opened.
const QvAccountSettings& CurrentAccountSettings();

CString GetSenderAddress();
CString GetSenderName();
bool IsSignatureEnabled();
// The chosen signature; empty when the choice names none of the two.
CString GetSignatureText();
bool IsCurrentTAccount();
bool IsSendInAMinuteEnabled();
// kinds 0-3; false for any other.
bool GetSystemFolderId(int kind, DWORD* id);

// On the current storage; the caller deletes the result. Null without a
// storage, and null with the error box when the engine fails.
QvFolderInterface* OpenFolderById(DWORD folderId);
QvMessageInterface* OpenMessageById(DWORD messageId);
// The message the message window shows, kept until closed (no error box).
QvMessageInterface* OpenCurrentMessage(DWORD messageId);
void CloseCurrentMessage();

// The current account as a task will need it; false when none is open or
// off the owner thread.
bool CaptureMailTaskAccount(MailTaskAccount* account);
// The same from any thread: the account as the owner thread last opened,
// renamed or closed it (a task's lease keeps it from changing meanwhile);
// false when none is open.
bool CurrentTaskAccount(MailTaskAccount* account);

// What the message windows keep on the UI thread whatever the account.
struct MessageWindowState {
  // The sub-folder of the temporary files the next window loads into.
  CString tempFolderName;
  // Templates loaded so far: each load has part folders of its own.
  DWORD templateLoads = 0;
};
MessageWindowState& MessageWindows();

// The operation named by the next error box of text 20134.
void SetCurrentOperationId(UINT id);
// Shows the engine-error box for `code` over the main window.
void ShowMailOpsError(uint32_t code);
