// A person's first rule, through the program's own windows from the frame's
// rules command down: the rule list's New, the editor, the folder chosen
// from the drop-down tree; stored on OK, the rule then files the matching
// mail of the receive box into that folder.
#include <optional>

#include "app/mailops/AccountOperations.h"
#include "app/mailops/CurrentAccount.h"
#include "app/mailops/FolderOperations.h"
#include "app/shell/app/QvMailApp.h"
#include "app/shell/mainframe/QvMainFrame.h"
#include "app/shell/rules/QvSetAccountClassifyPage.h"
#include "app/shell/rules/QvSetClassifyPage.h"
#include "app/shell/targetfolder/QvSetTargetFolderPage.h"
#include "platform/base/WideText.h"
#include "tests/app/support/FolderChooserSteps.h"
#include "tests/app/support/SettingsFixture.h"

namespace qv::test {
namespace {

class FirstRuleTest : public SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    stepper_.emplace();
  }
  void TearDown() override {
    stepper_.reset();
    SettingsTest::TearDown();
  }
  void Next() { stepper_->Next(); }

  std::optional<ScriptStepper> stepper_;
};

TEST_F(FirstRuleTest, ARuleMadeThroughTheWindowsFilesTheSendersMail) {
  const TestAccount account = MakeAccount(L"仕事");
  ASSERT_TRUE(OpenCurrentAccount(L"仕事"));
  DWORD boss = 0;
  ASSERT_TRUE(CreateSubFolder(account.trays[kReceiveBox], L"Boss", &boss));
  Store(L"仕事", account.trays[kReceiveBox], 3, 3);  // from0@, from1@ and from2@example.com

  std::wstring chosenPath;
  Script() = {
      // The rule list: New opens the editor.
      [&] {
        Next();
        SendDlgItemMessageW(FrontSheetPage(), QvSetAccountClassifyPage::kNew, BM_CLICK, 0, 0);
        // Back from the editor: the list keeps the new rule; OK stores it.
        PostMessageW(FrontSheetPage(), WM_COMMAND, IDOK, 0);
      },
      // The editor: name, header, keyword; the destination's button opens the chooser.
      [&] {
        HWND editor = FrontSheetPage();
        SetDlgItemTextW(editor, QvSetClassifyPage::kName, L"上司");
        SetDlgItemTextW(editor, QvSetClassifyPage::kKeyword, L"from1@example.com");
        Next();
        SendDlgItemMessageW(editor, QvSetClassifyPage::kChoose, BM_CLICK, 0, 0);
        chosenPath = ItemText(editor, QvSetClassifyPage::kDestination);
        PostMessageW(editor, WM_COMMAND, IDOK, 0);
      },
      // The chooser: the receive side's tree drops down.
      [&] {
        DropReceiveTree(FrontSheetPage());
        // After the tree has dropped down (its message is posted too).
        Next();
      },
      // "Boss" is tapped in the tree: chosen; then OK.
      [&] { ChooseInReceiveTree(FrontSheetPage(), boss); },
  };
  RunClassificationRules(owner_, L"仕事");  // as the frame's rules command runs it
  Script().clear();

  CString want;
  ASSERT_TRUE(GetFolderDisplayPath(boss, &want));
  EXPECT_EQ(chosenPath, want.GetString());
  ASSERT_TRUE(OpenCurrentAccount(L"仕事"));
  std::vector<QvClassificationRuleRow> rules;
  GetClassificationRules(&rules);
  ASSERT_EQ(rules.size(), 1u);
  EXPECT_EQ(rules[0].name, L"上司");
  EXPECT_EQ(rules[0].field, L"From");
  EXPECT_EQ(rules[0].folderId, boss);
  EXPECT_EQ(rules[0].target, 1);
  ASSERT_TRUE(ReclassifyFolderMessages(account.trays[kReceiveBox]));
  std::vector<unsigned long> filed, left;
  ASSERT_TRUE(GetMessageIds(boss, &filed));
  ASSERT_TRUE(GetMessageIds(account.trays[kReceiveBox], &left));
  EXPECT_EQ(filed.size(), 1u);
  EXPECT_EQ(left.size(), 2u);
  EXPECT_TRUE(boxes_.empty()) << (boxes_.empty() ? "" : qv::WideToUtf8(boxes_[0]));
}

}  // namespace
}  // namespace qv::test
