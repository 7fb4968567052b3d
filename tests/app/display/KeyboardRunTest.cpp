// The real program driven by the desktop's keyboard alone, as a person
// without a mouse drives it: from the account's launcher a receive from
// dovecot, the mail opened, a reply typed and sent through postfix (the
// message closing with it), the mail moved to a folder of the box, one
// Escape back from the list to the box, and the mail deleted from the
// folder it went to. Every step's screen is kept as keyboard-run-N-*.png.
#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "tests/app/support/ProgramRoot.h"
#include "tests/support/DovecotPeer.h"
#include "tests/support/PostfixPeer.h"
#include "tests/app/display/RunAccount.h"

#include "tests/app/display/TapRun.h"  // last: Xlib's macros

namespace {

using namespace qv::test;
constexpr const wchar_t* kAccount = L"仕事";
constexpr const wchar_t* kTitle = L"T-VELA4メール ";

class KeyboardRun : public TapRun {
 protected:
  // The screen once it has changed from the last one kept, kept as `name`.
  void Step(const std::string& name) { last_ = KeepSettled(pid_, OutputPath(name), &last_); }
  void Keys(const std::vector<KeySym>& keys) {
    for (KeySym k : keys) In().Key(k);
  }

  Shot last_;
};

TEST_F(KeyboardRun, ReceiveReadReplyAndSendWithTheKeysAlone) {
  if (IsSkipped()) return;
  ASSERT_TRUE(In().Ready()) << "the X server's test input (XTEST) is not there";
  PostfixPeer& smtp = PostfixPeer::Shared();
  ASSERT_TRUE(smtp.Ready()) << smtp.Error();
  DovecotPeer& pop = DovecotPeer::Shared();
  ASSERT_TRUE(pop.Ready()) << pop.Error();
  smtp.ClearMail();
  const std::string user = pop.NewMailbox();
  pop.AddMessage(user, "From: friend@example.jp\r\nTo: me@example.com\r\nSubject: lunch\r\n"
                       "Message-ID: <lunch@example.jp>\r\n\r\nLunch at noon?\r\n");
  RunTrays trays;
  ASSERT_TRUE(MakeRunAccount(kAccount, &smtp, &pop, user, &trays));
  const std::string cas = root_ + "/cas.pem";
  std::ofstream(cas, std::ios::binary) << ReadFile(smtp.CaFile()) << ReadFile(pop.CaFile());
  log_ = root_ + "/program.log";
  pid_ = StartProgram(root_, log_, {}, {"SSL_CERT_FILE=" + cas});
  ASSERT_GT(pid_, 0);
  ASSERT_TRUE(Within(std::chrono::seconds(30), [&] {
    return ReadFile(log_).find("QvMail: launcher shown") != std::string::npos;
  })) << ReadFile(log_);
  last_ = KeepSettled(pid_, OutputPath("keyboard-run-0-launcher.png"));

  // メール受信: five rows down from 受信ﾎﾞｯｸｽ; the notice taken with Enter.
  Keys({XK_Down, XK_Down, XK_Down, XK_Down, XK_Down});
  Step("keyboard-run-1-receive-chosen.png");
  In().Key(XK_Return);
  ASSERT_TRUE(Up(L"お知らせ")) << Tail(ReadFile(log_)) << pop.Log();
  Step("keyboard-run-2-received.png");
  In().Key(XK_Return);
  ASSERT_TRUE(Gone(L"お知らせ"));
  EXPECT_EQ(CountStored(kAccount, trays.box), 1u);

  // Up to 受信ﾎﾞｯｸｽ, into it, into its folder, and the mail opened.
  Keys({XK_Up, XK_Up, XK_Up, XK_Up, XK_Up});
  Step("keyboard-run-3-box-chosen.png");
  In().Key(XK_Return);
  ASSERT_TRUE(Up(L"受信ﾎﾞｯｸｽ")) << Tail(ReadFile(log_));
  Step("keyboard-run-4-box.png");
  In().Key(XK_Return);
  ASSERT_TRUE(Up(L"受信ﾌｫﾙﾀﾞ")) << Tail(ReadFile(log_));
  Step("keyboard-run-5-list.png");
  In().Key(XK_Return);
  HWND viewer = AwaitWindow(kTitle, nullptr, L"Dialog");
  ASSERT_NE(viewer, nullptr) << Tail(ReadFile(log_));
  Step("keyboard-run-6-message.png");

  // 返信 (the left soft key), two lines typed, 送信 (the left soft key again).
  // (A soft key pressed while the message is still being laid out can go
  // unheard: once more after a pause, as a person would press it again.)
  HWND reply = nullptr;
  for (int tries = 0; tries < 5 && !reply; ++tries) {
    In().Key(XK_F1);
    Within(std::chrono::seconds(8), [&] {
      for (HWND h = nullptr; (h = FindWindowExW(nullptr, h, L"Dialog", kTitle)) != nullptr;) {
        if (h != viewer) reply = h;
      }
      return reply != nullptr;
    });
  }
  if (!reply) Keep(qv::test::Grab(pid_), OutputPath("keyboard-run-6b-no-reply.png"));
  ASSERT_NE(reply, nullptr) << Tail(ReadFile(log_));
  Step("keyboard-run-7-reply.png");
  // From 宛先 down to 件名, and Tab on over 添付 to the body.
  Keys({XK_Down, XK_Down, XK_Down, XK_Down, XK_Tab, XK_Tab});
  Step("keyboard-run-7b-body.png");
  In().Type("See you");
  In().Key(XK_Return);
  In().Type("at noon");
  Step("keyboard-run-8-typed.png");
  In().Key(XK_F1);
  const std::vector<std::string> sent = smtp.WaitForMail(1);
  ASSERT_EQ(sent.size(), 1u) << Tail(ReadFile(log_)) << smtp.Log();
  EXPECT_NE(sent[0].find("\nSubject: Re: lunch\n"), std::string::npos) << sent[0];
  // Both lines reach the body (Enter in the body is the message window's own
  // business, mended apart: here the lines are only looked for in order).
  const size_t body = sent[0].find("\n\n");
  const size_t first = sent[0].find("See you", body), second = sent[0].find("at noon", body);
  EXPECT_TRUE(body != std::string::npos && first != std::string::npos && second != std::string::npos && first < second)
      << sent[0];
  if (Up(L"お知らせ")) {
    Step("keyboard-run-9-sent.png");
    In().Key(XK_Return);
    ASSERT_TRUE(Gone(L"お知らせ"));
  }
  // The reply went out and the message it answered closed with it: the list.
  ASSERT_TRUE(Within(std::chrono::seconds(20), [&] { return !IsWindow(reply) && !IsWindow(viewer); }))
      << Tail(ReadFile(log_));
  Step("keyboard-run-10-after-send.png");

  // One Escape leaves the list for the box: one screen, not two.
  HWND list = FindWindowW(nullptr, L"受信ﾌｫﾙﾀﾞ");
  ASSERT_NE(list, nullptr);
  In().Key(XK_Escape);
  ASSERT_TRUE(Within(std::chrono::seconds(20), [&] { return !IsWindow(list); })) << Tail(ReadFile(log_));
  Step("keyboard-run-11-back-to-box.png");
  EXPECT_NE(FindWindowW(nullptr, L"受信ﾎﾞｯｸｽ"), nullptr) << "the box is still there";

  // Into the folder again, and the mail moved to a folder of the box from
  // the list's menu.
  In().Key(XK_Return);
  ASSERT_TRUE(Up(L"受信ﾌｫﾙﾀﾞ")) << Tail(ReadFile(log_));
  list = FindWindowW(nullptr, L"受信ﾌｫﾙﾀﾞ");
  Step("keyboard-run-12-list-again.png");
  // メニュー, down over 返信 and 転送 to 操作, its フォルダへ移動; in the move
  // sheet the folder list steps to the box's first folder, and OK.
  ASSERT_FALSE(trays.boxFolders.empty());
  const DWORD folder = static_cast<DWORD>(trays.boxFolders[0]);
  Keys({XK_F2, XK_Down, XK_Down, XK_Down});
  Step("keyboard-run-13-menu.png");
  Keys({XK_Right, XK_Return});
  ASSERT_TRUE(Up(L"移動先フォルダ")) << Tail(ReadFile(log_));
  Step("keyboard-run-13b-move-sheet.png");
  // Tab over the receive box's choice to its folder list; F4 drops its
  // folder tree, Down steps to the box's first folder and Enter takes it.
  Keys({XK_Tab, XK_Tab});
  Step("keyboard-run-13c-tabbed.png");
  In().Key(XK_F4);
  Step("keyboard-run-13d-tree.png");
  Keys({XK_Down, XK_Return});
  Step("keyboard-run-13e-folder-chosen.png");
  In().Key(XK_F1);
  ASSERT_TRUE(Within(std::chrono::seconds(20), [&] {
    return CountStored(kAccount, folder) == 1u && CountStored(kAccount, trays.box) == 0u;
  })) << CountStored(kAccount, folder) << " " << CountStored(kAccount, trays.box) << Tail(ReadFile(log_));
  ASSERT_TRUE(Gone(L"移動先フォルダ"));
  // The list it left empty closes: the box again.
  ASSERT_TRUE(Within(std::chrono::seconds(20), [&] { return !IsWindow(list); })) << Tail(ReadFile(log_));
  Step("keyboard-run-14-moved.png");

  // Down to the folder the mail went to, into it, and the mail deleted from
  // the menu's last item, the question answered by the keys.
  In().Key(XK_Down);
  Step("keyboard-run-15-folder-chosen.png");
  In().Key(XK_Return);
  ASSERT_TRUE(Up(L"ﾌｫﾙﾀﾞ1")) << Tail(ReadFile(log_));
  Step("keyboard-run-16-folder.png");
  Keys({XK_F2, XK_Up});
  Step("keyboard-run-17-delete-chosen.png");
  In().Key(XK_Return);
  Step("keyboard-run-18-question.png");
  Keys({XK_Left, XK_Return});
  ASSERT_TRUE(Within(std::chrono::seconds(20), [&] { return CountStored(kAccount, folder) == 0u; }))
      << Tail(ReadFile(log_));
  Step("keyboard-run-19-deleted.png");
}

}  // namespace
