// A screen test with an owner window over the mail operations' device: the
// program's questions are answered with `answer_` and every other box comes
// up for real, is read into `boxes_` (as `texts` says) and closed.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/MessageBoxSeam.h"
#include "tests/app/mailops/MailOpsFixture.h"
#include "tests/app/support/ShownBoxes.h"

namespace qv::test {

class BoxedScreenTest : public MailOpsTest {
 protected:
  explicit BoxedScreenTest(BoxTexts texts) : texts_(texts) {}
  void SetUp() override {
    MailOpsTest::SetUp();
    qv::msgbox_seam::SetHandler([this](const std::wstring& text, const std::wstring&) {
      boxes_.push_back(text);
      return answer_;
    });
    KeepShownBoxes(&boxes_, texts_);
    owner_ = new ScriptFrame;  // deletes itself with its window
    ASSERT_TRUE(owner_->Create(nullptr, L"T-VELA4メール ", WS_POPUP | WS_VISIBLE));
  }
  void TearDown() override {
    qv::msgbox_seam::Reset();
    Script().clear();
    if (owner_) owner_->DestroyWindow();
    owner_ = nullptr;
    MailOpsTest::TearDown();
  }

  ScriptFrame* owner_ = nullptr;
  std::vector<std::wstring> boxes_;
  int answer_ = IDYES;

 private:
  BoxTexts texts_;
};

}  // namespace qv::test
