// The compose page's remaining menus chosen in the real program as a person
// chooses them: the attachment list's menu (a tap on the list), the address
// labels' menu (a hold on 宛先), the address field's replacing item (a hold
// on the field), the page's その他 and 添付ファイル削除, the pages' own keys
// (Ctrl+A, Ctrl+C), the preview's soft keys and the progress window's 中止
// over a receive from a server that never answers. Each row's effect is
// looked for as the command table names it, then the run steps back out.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/public/content/Email.h"
#include "engine/public/content/EmlCompose.h"
#include "engine/public/store/QvAccountInfoInterface.h"
#include "tests/app/display/CommandRun.h"
#include "tests/support/TestServer.h"

namespace {

using namespace qv::test;

class CommandRunCompose : public CommandRunBase {
 protected:
  // Places on the new message's page, as the screen has them.
  static constexpr std::pair<int, int> kToLabel{22, 75};
  static constexpr std::pair<int, int> kToField{270, 75};
  static constexpr std::pair<int, int> kAttachments{150, 233};
  static constexpr std::pair<int, int> kBody{300, 274};
  static constexpr std::pair<int, int> kAttachLabel{20, 233};
  // The files in the file chooser, after the device's two folders.
  static constexpr std::pair<int, int> kFiles[] = {{328, 305}, {67, 505}};

  // A hold of the stylus at a place: pressed and held still.
  void HoldAt(std::pair<int, int> at) {
    In().Drag(Current(), std::vector<std::pair<int, int>>(80, at));
  }

  void TapAttachments() { In().Tap(Current(), kAttachments.first, kAttachments.second); }


  // The new message's draft, as the store has it after 下書き保存.
  Email SavedDraft(HWND sheet) {
    Walk({1, 1});  // メニュー, 下書き保存
    EXPECT_TRUE(Within(std::chrono::seconds(20), [&] { return !IsWindow(sheet); })) << "the page stayed";
    const std::vector<std::string> drafts = RawStored(kAccount, trays_.drafts);
    Email mail;
    EXPECT_EQ(drafts.size(), 1u);
    if (drafts.size() == 1) {
      EXPECT_TRUE(EmlCompose().Decode(&mail, &drafts[0]));
    }
    return mail;
  }

  // A menu that a tap or a hold brings up (`bring`), its row chosen by keys:
  // the popup's first level is the menu's first popup.
  void ChooseFromPopup(const CommandRow& r, const std::function<void()>& bring) {
    HMENU menu = LoadMenuW(Resources(), MAKEINTRESOURCEW(r.resource));
    ASSERT_NE(menu, nullptr) << Name(r);
    std::vector<int> path;
    ASSERT_TRUE(PathTo(menu, L"", r, &path)) << Name(r);
    DestroyMenu(menu);
    bring();
    const bool open = Within(std::chrono::seconds(10), [&] { return MenuOpen(); });
    Keep(Settled(pid_), OutputPath("command-compose-menu-" + std::to_string(r.resource) + "-" +
                                   std::to_string(r.item) + ".png"));
    ASSERT_TRUE(open) << "no menu came up for " << Name(r);
    for (size_t level = 1; level < path.size(); ++level) {
      WaitPainted();
      In().Key(XK_Home);
      for (int i = 0; i < path[level]; ++i) In().Key(XK_Down);
      In().Key(level + 1 < path.size() ? XK_Right : XK_Return);
    }
  }
};

// The attachment list's menu (153), brought up by a tap on the list once
// it holds a file (the 添付 label's tap put the first one in; an empty
// list is greyed): ファイル添付... opens the file chooser, where a second
// file is chosen; the page menu's 添付ファイル削除 (181) then takes the
// first, tapped in the list, off again; and its その他, greyed: it holds
// nothing to choose. The draft goes with the second file alone.
TEST_F(CommandRunCompose, TheAttachmentListsMenuAndThePagesRemoval) {
  if (IsSkipped()) return;
  StartOnAccount();
  std::filesystem::create_directories(root_ + "/My Documents");
  std::ofstream(root_ + "/My Documents/a-note.txt") << "attached note\r\n";
  std::ofstream(root_ + "/My Documents/b-list.txt") << "attached list\r\n";
  HWND message = OpenNewMessage();
  ASSERT_NE(message, nullptr);
  // The chooser's `file` chosen and its OK tapped: the chooser goes.
  const auto chooseFile = [&](int file) {
    In().Tap(Current(), kFiles[file].first, kFiles[file].second);
    Keep(Settled(pid_), OutputPath("command-compose-chooser-" + std::to_string(file) + ".png"));
    In().Tap(Current(), 425, 27);
  };
  {
    const auto page = Windows();
    In().Tap(Current(), kAttachLabel.first, kAttachLabel.second);
    ASSERT_TRUE(Within(std::chrono::seconds(20), [&] { return !Added(page).empty(); })) << "no file chooser";
    chooseFile(0);
    ASSERT_TRUE(Within(std::chrono::seconds(20), [&] { return Added(page).empty(); })) << Titles(Added(page));
  }
  Keep(Settled(pid_), OutputPath("command-compose-attached-first.png"));
  const CommandRow add = RowOf(153, 40070);
  Expect(add, message, [&] { ChooseFromPopup(add, [&] { TapAttachments(); }); }, nullptr, [&] { chooseFile(1); });
  const Shot attached = Settled(pid_);
  Keep(attached, OutputPath("command-compose-attached-both.png"));

  // The first file tapped brings the list's menu up: Back leaves it, the file selected.
  TapAttachments();
  ASSERT_TRUE(Within(std::chrono::seconds(10), [&] { return MenuOpen(); })) << "no menu on the list";
  Focus();
  In().Key(XK_Escape);
  ASSERT_TRUE(Within(std::chrono::seconds(10), [&] { return !MenuOpen(); }));
  const CommandRow remove = RowOf(181, 40089);
  Expect(remove, message, [&] { ChooseByKeys(remove); });

  ExpectEmptyPopup(181, L"その他");
  const Email mail = SavedDraft(message);
  ASSERT_EQ(mail.attachments.size(), 1u);
  EXPECT_EQ(Utf8(mail.attachments.front().displayName), "b-list.txt");
}

}  // namespace
