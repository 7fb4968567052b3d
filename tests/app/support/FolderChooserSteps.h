// The folder chooser as a person works it, for the scripts of the screens
// that open it: the receive side's tree drops down under its combo, a
// folder of the box is tapped there, the tree goes up with it, OK.
#pragma once

#include <gtest/gtest.h>

#include "app/protocol/WindowMessages.h"
#include "app/shell/targetfolder/QvSetTargetFolderPage.h"
#include "platform/ui/WinUser.h"

namespace qv::test {

// The page the property sheet in front shows.
inline HWND FrontSheetPage() {
  return reinterpret_cast<HWND>(::SendMessageW(::GetActiveWindow(), PSM_GETCURRENTPAGEHWND, 0, 0));
}

// The tree drops down through a posted message: the next step sees it.
inline void DropReceiveTree(HWND page) {
  HWND combo = ::GetDlgItem(page, QvSetTargetFolderPage::kReceiveCombo);
  ::SendMessageW(page, WM_COMMAND, MAKEWPARAM(QvSetTargetFolderPage::kReceiveCombo, CBN_DROPDOWN),
                 reinterpret_cast<LPARAM>(combo));
}

// `folderId`, a folder right under the receive box, tapped in the dropped
// tree and taken; then OK.
inline void ChooseInReceiveTree(HWND page, DWORD folderId) {
  HWND tree = ::GetDlgItem(page, QvSetTargetFolderPage::kReceiveTree);
  EXPECT_TRUE(::IsWindowVisible(tree));
  bool found = false;
  const LRESULT root = ::SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0);
  for (LRESULT item = ::SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CHILD, root); item;
       item = ::SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXT, item)) {
    TVITEMW data{};
    data.mask = TVIF_PARAM;
    data.hItem = reinterpret_cast<HTREEITEM>(item);
    ::SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&data));
    if (static_cast<DWORD>(data.lParam) != folderId) continue;
    ::SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, item);
    found = true;
  }
  EXPECT_TRUE(found) << "folder " << folderId << " is in the tree";
  ::SendMessageW(page, kHideFolderTreeMessage, QvSetTargetFolderPage::kReceiveTree, 1);
  ::PostMessageW(page, WM_COMMAND, IDOK, 0);
}

}  // namespace qv::test
