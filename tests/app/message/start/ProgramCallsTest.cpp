// The program's start-up fills every slot through which a lower layer opens
// a higher layer's window, and nothing else in the program fills them.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/message/start/ProgramCalls.h"

namespace {

// Every slot the start-up must fill, by name, in the order the tables list them.
const std::vector<std::string> kSlots = {
    "CertificateQuestion",
    "ContactsHooks.chooseHistory",
    "FolderNameDialogRunner",
    "MailTaskOperations.receiveAccountByName",
    "MailTaskOperations.receiveSelectedMessages",
    "MailTaskOperations.sendMessages",
    "MailListRunners.viewMessage",
    "MailListRunners.replyMessage",
    "MailListRunners.forwardMessage",
    "MailListRunners.editStoredMessage",
    "MainFrameRunners.newMessage",
    "MainFrameRunners.composeFromArgs",
    "MainFrameRunners.newHandwritten",
    "ViewSheetEntries.compose",
    "ViewSheetEntries.editAsNew",
};

std::vector<std::string> Names(const CallSlots& slots) {
  std::vector<std::string> names;
  for (const CallSlot& slot : slots) names.push_back(slot.name);
  return names;
}

// Before the start-up every slot is reported empty under its name (so a
// slot the check does not see cannot pass it), and after it none is.
TEST(ProgramCalls, TheStartUpFillsEverySlot) {
  const CallSlots before = ProgramCallSlots();
  EXPECT_EQ(Names(before), kSlots);
  EXPECT_EQ(EmptyCallSlots(before), kSlots) << "a slot was filled before the start-up";
  InstallProgramCalls();
  const CallSlots after = ProgramCallSlots();
  EXPECT_EQ(Names(after), kSlots);
  EXPECT_EQ(EmptyCallSlots(after), std::vector<std::string>()) << "left empty by the start-up";
}

// The calls that fill the tables appear in the program's sources only where
// they are defined and in the start-up: a screen that installs its own
// entry would hide the call from the check above.
TEST(ProgramCalls, OnlyTheStartUpFillsTheTables) {
  const char* source = std::getenv("QV_SOURCE_DIR");
  ASSERT_TRUE(source && *source) << "QV_SOURCE_DIR names the source tree";
  const std::filesystem::path app = std::filesystem::path(source) / "app";
  const std::vector<std::string> fillers = {
      "SetCertificateQuestion(",     "SetContactsHooks(",
      "SetFolderNameDialogRunner(",  "SetMailTaskOperations(",     "InstallReceiveSendOperations(",
      "MailListScreenRunners() =",
      "FrameRunners() =",           "SetSheetEntries(",
  };
  // The installer the start-up calls adds its entries to the task table.
  const std::vector<std::string> installers = {"app/mailops/dialogs/ReceiveSendOperations.cpp: SetMailTaskOperations("};
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(app)) {
    const std::string ext = entry.path().extension().string();
    if (ext != ".cpp" && ext != ".h") continue;
    const std::string rel = std::filesystem::relative(entry.path(), source).generic_string();
    if (rel == "app/message/start/ProgramCalls.cpp") continue;
    std::ifstream in(entry.path());
    std::ostringstream text;
    text << in.rdbuf();
    for (const std::string& filler : fillers) {
      const std::string body = text.str();
      for (size_t at = body.find(filler); at != std::string::npos; at = body.find(filler, at + 1)) {
        // A declaration or a definition names the type before it ("void ...(").
        const size_t lineStart = body.rfind('\n', at) + 1;
        const std::string before = body.substr(lineStart, at - lineStart);
        if (before.find("void ") != std::string::npos) continue;
        const std::string where = rel + ": " + filler;
        if (std::find(installers.begin(), installers.end(), where) == installers.end()) found.push_back(where);
      }
    }
  }
  EXPECT_EQ(found, std::vector<std::string>());
}

}  // namespace
