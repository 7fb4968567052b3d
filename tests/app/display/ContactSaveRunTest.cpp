// Saving an address into the phone book from the real program's compose
// window, by taps: the To field's tap-and-hold menu stores its address as a
// new contact, read back from the device's contacts; the same item on a Cc
// field without an address says that none was chosen. Each state is kept
// as a PNG.
#include <chrono>
#include <string>

#include "platform/pim/Pim.h"
#include "tests/app/display/RunAccount.h"
#include "tests/app/support/ProgramRoot.h"
#include "tests/platform/display/DisplayTest.h"

#include "tests/app/display/ProgramRun.h"  // last: Xlib's macros

namespace {

using namespace qv::test;
constexpr const wchar_t* kAccount = L"仕事";
constexpr const wchar_t* kTitle = L"T-VELA4メール ";

class ContactSaveRun : public DisplayTest {
 protected:
  void TearDown() override {
    KillProgram(pid_);
    DisplayTest::TearDown();
  }
  Shot Keep(const std::string& name, const Shot* before = nullptr) {
    return KeepSettled(pid_, OutputPath(name), before);
  }
  pid_t pid_ = -1;
  std::string log_;
};

TEST_F(ContactSaveRun, AddressOfTheToFieldSavedAsANewContact) {
  if (IsSkipped()) return;
  RunTrays trays;
  ASSERT_TRUE(MakeRunAccount(kAccount, nullptr, nullptr, "", &trays));
  log_ = root_ + "/program.log";
  pid_ = StartProgram(root_, log_, {"mailto:shop@example.jp?subject=contact"});
  ASSERT_GT(pid_, 0);
  HWND sheet = AwaitWindow(kTitle, nullptr, L"Dialog");
  ASSERT_NE(sheet, nullptr) << Tail(ReadFile(log_));
  Shot now = Keep("contact-run-1-compose.png");
  HoldTap(pid_, 200, 104);  // the To field
  now = Keep("contact-run-2-menu.png", &now);
  Tap(pid_, 300, 339);  // 連絡先に新規登録
  HWND saved = AwaitWindow(L"お知らせ");
  now = Keep("contact-run-3-saved.png", &now);
  ASSERT_NE(saved, nullptr) << Tail(ReadFile(log_));
  Tap(pid_, 240, 465);  // its OK
  ASSERT_TRUE(Within(std::chrono::seconds(20), [&] { return !IsWindow(saved); }));
  qv::pim::PimApplication book;
  ASSERT_TRUE(book.Logon());
  EXPECT_NE(book.FindMatchingContact(L"shop@example.jp", FMCF_FINDEMAIL), 0u);
  book.Logoff();

  // The Cc field holds no address: the item says so.
  now = Keep("contact-run-4-back.png");
  HoldTap(pid_, 200, 136);  // the Cc field
  now = Keep("contact-run-5-menu.png", &now);
  Tap(pid_, 300, 371);  // 連絡先に新規登録
  HWND warning = AwaitWindow(L"警告");
  now = Keep("contact-run-6-no-address.png", &now);
  ASSERT_NE(warning, nullptr) << Tail(ReadFile(log_));
}

}  // namespace
