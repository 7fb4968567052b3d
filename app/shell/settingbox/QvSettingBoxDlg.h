// The settings launcher behind the launcher's "設定": receive from every
// round-receive account, delete the account's mail on the server, the
// account list, and the periodic receive settings.
#pragma once

#include "app/shell/boxdlg/QvBaseBoxDlg.h"

class QvSettingBoxDlg : public QvBaseBoxDlg {
 public:
  static constexpr UINT kMenuBarId = 193;
  enum Item { kRoundReceive = 0, kDeleteOnServer = 1, kAccountList = 2, kOptions = 3, kItemCount = 4 };

  QvSettingBoxDlg(LPCTSTR caption, CWnd* parent) : QvBaseBoxDlg(caption, parent) {}

  BOOL OnInitDialog() override;
  void OpenSelectedItem() override;
};
