// Accounts made through the engine, the program's resources and a scripted
// owner frame for the settings sheets; message boxes come up, their texts
// are kept and they are acknowledged (questions get the fixture's answer).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/foundation/MessageBoxes.h"
#include "app/foundation/QvSinglePropertySheet.h"
#include "platform/testing/Seams.h"
#include "platform/ui/MessageBoxSeam.h"
#include "tests/app/mailops/MailOpsFixture.h"
#include "tests/app/support/BoxedScreenFixture.h"

namespace qv::test {

class SettingsTest : public BoxedScreenTest {
 protected:
  SettingsTest() : BoxedScreenTest(BoxTexts::kMessage) {}

  static std::wstring Res(UINT id) { return LoadResString(id).GetString(); }
  static std::string BuildFile(const std::string& name) {
    const char* dir = std::getenv("QV_BINARY_DIR");
    return std::string(dir && *dir ? dir : ".") + "/" + name;
  }
  // Keeps the screen as a PNG in the build folder.
  static void Picture(const std::string& name) { EXPECT_TRUE(qv::seams::SaveScreenPng(BuildFile(name))); }
  static std::wstring ItemText(HWND dialog, int id) {
    WCHAR text[512] = {};
    GetDlgItemTextW(dialog, id, text, 512);
    return text;
  }
  // Account settings fields as stored.
  static QvAccountInfoInterface::Attributes Stored(const std::wstring& name) {
    QvAccountInfoInterface::Attributes a;
    a.Select(QvAccountInfoInterface::Attributes::kPeriodicRetrievingEnabled);
    a.Select(QvAccountInfoInterface::Attributes::kJunkaiJushinEnabled);
    a.Select(QvAccountInfoInterface::Attributes::kPopPasswdSavingEnabled);
    std::unique_ptr<QvAccountInfoInterface> info(QvAccountInfoInterface::OpenAccountInfo(name, L""));
    EXPECT_TRUE(info && info->GetAccountInfoAttributes(&a));
    return a;
  }
  // Back on `page` of `sheet` after `fill`: the sheet ends cancelled when the
  // page lets the person go, and stays up for the next step when it does not.
  static void ExpectBackLeaves(QvSinglePropertySheet& sheet, CWnd* page, const std::function<void()>& fill,
                               bool leaves) {
    bool up = false;
    Script() = {[&] {
                  fill();
                  SendMessageW(page->m_hWnd, kBackMessage, 0, 0);
                },
                [&] {
                  up = true;
                  sheet.EndDialog(IDOK);
                }};
    EXPECT_EQ(sheet.DoModal(), leaves ? IDCANCEL : IDOK);
    EXPECT_EQ(up, !leaves);
    Script().clear();
  }
};

}  // namespace qv::test
