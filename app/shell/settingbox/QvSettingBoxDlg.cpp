#include "app/shell/settingbox/QvSettingBoxDlg.h"

#include "app/foundation/UiMenus.h"
#include "app/mailops/CurrentAccount.h"
#include "app/mailops/MailTaskState.h"
#include "app/mailops/dialogs/ReceiveSendOperations.h"
#include "app/mailops/dialogs/RunWithProgress.h"
#include "app/protocol/WindowMessages.h"
#include "app/shell/account/QvSetAccountMenuPage.h"
#include "app/shell/receive/QvSetRegularRecvSheet.h"

namespace {

constexpr int kSettingsImage = 3;

}  // namespace

BOOL QvSettingBoxDlg::OnInitDialog() {
  QvBaseBoxDlg::OnInitDialog();
  CreateMenuBar(m_hWnd, kMenuBarId);
  static const wchar_t* const kTexts[kItemCount] = {L"まとめて受信", L"サーバーから削除", L"アカウント設定",
                                                    L"オプション設定"};
  for (int i = 0; i < kItemCount; ++i) list_.AddItem(i, kTexts[i], kSettingsImage, 0, false, 0);
  list_.SelectAndShow(0);
  titleBar_.HideCount();
  list_.SetFocus();
  return FALSE;  // the list has the focus
}

void QvSettingBoxDlg::OpenSelectedItem() {
  switch (list_.GetSelectedIndex()) {
    case kRoundReceive:
      BatchReceiveWithProgress(this);
      break;
    case kDeleteOnServer:
      if (CheckMailTaskBusy(this)) break;
      ClearMessagesOnServer(this);
      break;
    case kAccountList: {
      const CString before = GetCurrentAccountName();
      RunAccountListSheet(this);
      // The frame reopens the account (1) or switches to the one chosen (0).
      if (HWND frame = GetMainWindowHandle()) {
        ::SendMessageW(frame, kAccountListChangedMessage, GetCurrentAccountName() == before ? 1 : 0, 0);
      }
      break;
    }
    case kOptions: {
      QvSetRegularRecvSheet sheet(this);
      sheet.DoModal();
      break;
    }
    default:
      break;
  }
}
