// The main frame on a device root with two accounts made through the engine:
// its protocol of private messages, the close sequence and the timers, as
// message-sequence tables. The screens of its own layer it opens come up
// for real and are noted by their titles and cancelled; the message window
// and the operations behind the progress window are the test's own runners,
// which note that they ran.
#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/foundation/CloseRequest.h"
#include "app/foundation/Contacts.h"
#include "app/foundation/MessageBoxes.h"
#include "app/foundation/QvMiddleError.h"
#include "app/foundation/StartFlags.h"
#include "app/foundation/UiRegistry.h"
#include "app/mailops/CurrentAccount.h"
#include "app/mailops/FolderOperations.h"
#include "app/mailops/HeaderRowCache.h"
#include "app/mailops/MailTaskState.h"
#include "app/mailops/tasks/BackgroundTasks.h"
#include "app/protocol/Commands.h"
#include "app/shell/account/QvSetAccountMenuPage.h"
#include "app/shell/boxdlg/QvAccountSelector.h"
#include "app/shell/boxdlg/QvFolderListCtrl.h"
#include "app/shell/maillist/QvMailListDlg.h"
#include "app/shell/mainframe/QvMainFrame.h"
#include "platform/kernel/ScopedHandle.h"
#include "platform/base/WideText.h"
#include "platform/kernel/Sync.h"
#include "tests/app/foundation/BoxSession.h"
#include "tests/app/support/ProgramRoot.h"
#include "tests/app/support/ShownBoxes.h"

namespace {

using qv::seams::MsgEntry;
namespace seq = qv::seams::seq;
using qv::test::Called;
using qv::test::Calls;

// Every box the program shows, by its texts; each is answered OK.
std::vector<std::wstring>& Boxes() {
  static std::vector<std::wstring> boxes;
  return boxes;
}

// Receives run by the task's operation, on its thread.
std::atomic<int>& ReceivedAccounts() {
  static std::atomic<int> count{0};
  return count;
}

// The frame as the program makes it, but a modal screen over it takes the
// script's next step when it waits; without one it is noted ("screen" and
// its title) and cancelled.
class SteppingFrame : public QvMainFrame {
 public:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_ENTERIDLE && wParam == MSGF_DIALOGBOX) {
      HWND screen = reinterpret_cast<HWND>(lParam);
      if (!qv::test::TakeStep(m_hWnd) && screen != cancelled_) {
        cancelled_ = screen;
        Called("screen " + qv::WideToUtf8(qv::seams::ReadWindow(screen).text));
        ::PostMessageW(screen, WM_COMMAND, IDCANCEL, 0);
      }
      return 0;
    }
    return QvMainFrame::WindowProc(message, wParam, lParam);
  }

 private:
  HWND cancelled_ = nullptr;
};

class MainFrame : public qv::test::FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    res_ = qv::test::LoadProgramResources();
    ASSERT_NE(res_, nullptr);
    Boxes().clear();
    qv::seams::SetQuestionAnswer(qv::seams::kShowMessageBox);
    qv::seams::SetMessageBoxShownHandler([](HWND box) {
      Boxes().push_back(qv::test::ChildTexts(box));
      PostMessageW(box, WM_COMMAND, IDOK, 0);
    });
    AutoReceiveStartFlag = UnattendedStartFlag = 0;
    ClosePendingFlag = CloseRequestSeenFlag = CloseReactivatedFlag = false;
    ComeToFrontTries = 0;
    InstallRunners();
  }
  void TearDown() override {
    if (frame_ && IsWindow(frameHwnd_)) frame_->DestroyWindow();
    frame_ = nullptr;
    if (held_) EndBackgroundPasses();
    FrameRunners() = MainFrameRunners{};
    app_.m_pMainWnd = nullptr;
    qv::seams::SetMessageBoxShownHandler(nullptr);
    FrameworkTest::TearDown();
    AfxSetResourceHandle(nullptr);
    if (res_) FreeLibrary(res_);
  }

  // The background receives run on the mail operations' own threads, held
  // before their passes (as a repair of an entry list holds them) until the
  // test lets them go; the passes then find no account to receive.
  void HoldBackgroundPasses() {
    held_ = true;
    hold_ = std::make_unique<AutoReceiveHold>();
  }
  // Lets the held passes run and waits for their threads.
  void EndBackgroundPasses() {
    hold_.reset();
    if (IsPeriodicReceiveThreadRunning()) EndPeriodicPauseForTest();
    StopAutoReceiveThread();
    StopPeriodicReceiveThread();
    EXPECT_FALSE(IsAutoReceiveRunning());
    EXPECT_FALSE(IsPeriodicReceiveRunning());
  }

  void InstallRunners() {
    MainFrameRunners& r = FrameRunners();
    r.newMessage = [](CWnd*) { Called("newMessage"); };
    r.composeFromArgs = [](CWnd*, int kind, const std::wstring& args) {
      Called("compose " + std::to_string(kind) + " " + qv::WideToUtf8(args));
    };
    r.newHandwritten = [](CWnd*, const std::wstring& to) { Called("handwritten " + qv::WideToUtf8(to)); };
  }

  // The frame as the program makes it, shown, with the log cleared after.
  void MakeFrame(bool accounts = true) {
    if (accounts) {
      ASSERT_TRUE(qv::test::MakeTwoAccountRoot());
    }
    frame_ = new SteppingFrame;
    app_.m_pMainWnd = frame_;
    ASSERT_TRUE(frame_->LoadFrame(kMainFrameResource, 0x00CF8000));
    frameHwnd_ = frame_->m_hWnd;
    frame_->ShowWindow(SW_SHOWNORMAL);
    frame_->UpdateWindow();
    SetForegroundWindow(frameHwnd_);
    Pump();
    // The start's look for the front runs its course.
    for (int i = 0; i < kForegroundTicks; ++i) {
      qv::seams::AdvanceUiClock(kFrameTimerMs);
      Pump();
    }
    Calls().clear();
    log_.Clear();
  }
  // A screen of the program over the frame, as a modal one stands: the frame
  // disabled below it, which keeps the front.
  HWND ScreenInFront(const wchar_t* title) {
    HWND screen = Make(WS_POPUP | WS_VISIBLE, nullptr, {0, 0, 480, 800}, 0, title);
    SetWindowLongW(screen, GWL_HWNDPARENT, reinterpret_cast<LONG_PTR>(frameHwnd_));
    frame_->EnableWindow(FALSE);
    SetForegroundWindow(screen);
    Pump();
    return screen;
  }
  void CloseScreen(HWND screen) {
    frame_->EnableWindow(TRUE);
    DestroyWindow(screen);
    Pump();
  }
  void Send(UINT message, WPARAM w = 0, LPARAM l = 0) { PostMessageW(frameHwnd_, message, w, l), Pump(); }
  // The launcher's rows, in order.
  std::vector<std::wstring> LauncherTexts() {
    std::vector<std::wstring> texts;
    QvFolderListCtrl* list = frame_->Launcher();
    // As the list draws them: the name, then " (n)" for a count of 1 or more.
    for (int i = 0; i < list->GetItemCount(); ++i) {
      std::wstring text(list->GetItemText(i, 0));
      const DWORD_PTR key = list->GetItemKey(i);
      if (key != QvFolderListCtrl::kNoKey && list->CountOf(key) > 0) {
        text += L" (" + std::to_wstring(list->CountOf(key)) + L")";
      }
      texts.push_back(text);
    }
    return texts;
  }
  static std::wstring Res(UINT id) { return std::wstring(LoadResString(id)); }
  bool BoxSaid(size_t i, UINT id) { return i < Boxes().size() && Boxes()[i].find(Res(id)) != std::wstring::npos; }

  qv::test::BoxApp app_;
  HMODULE res_ = nullptr;
  QvMainFrame* frame_ = nullptr;
  HWND frameHwnd_ = nullptr;
  bool held_ = false;
  std::unique_ptr<AutoReceiveHold> hold_;
};

// ---- start ----

TEST_F(MainFrame, OpensTheLastSelectedAccountAndListsItsBoxesWithUnreadCounts) {
  MakeFrame();
  EXPECT_EQ(std::wstring(GetCurrentAccountName()), L"仕事");
  EXPECT_EQ(qv::seams::ReadWindow(frameHwnd_).className, L"WCE_QvMailMainFrame");
  EXPECT_EQ(qv::seams::ReadWindow(frameHwnd_).text, kMainWindowTitle);
  const std::vector<std::wstring> texts = LauncherTexts();
  ASSERT_EQ(texts.size(), 7u);
  EXPECT_EQ(texts[0], L"受信ﾎﾞｯｸｽ (17)");  // the box and its three folders together
  EXPECT_EQ(texts[1], L"送信ﾎﾞｯｸｽ");
  EXPECT_EQ(texts[4], L"新規作成");
  EXPECT_EQ(texts[5], L"メール受信");
  EXPECT_EQ(texts[6], L"設定");
  EXPECT_EQ(frame_->AccountCombo()->GetCount(), 2);
  EXPECT_NE(frame_->MenuBar(), nullptr);
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(MainFrame, WithoutAnAccountTheAccountListOpensAndTheFrameEndsWhenNoneWasMade) {
  ASSERT_TRUE(qv::test::MakeDataFolder());  // installed, no account yet
  frame_ = new SteppingFrame;
  app_.m_pMainWnd = frame_;
  ASSERT_TRUE(frame_->LoadFrame(kMainFrameResource, 0x00CF8000));
  frameHwnd_ = frame_->m_hWnd;
  EXPECT_EQ(Calls(), std::vector<std::string>());  // posted, not yet taken
  EXPECT_EQ(frame_->AccountCombo()->GetCount(), 0);
  Pump();
  EXPECT_EQ(Calls(), std::vector<std::string>{"screen アカウント一覧"});
  EXPECT_FALSE(IsWindow(frameHwnd_));
  // The empty list says how to make one.
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_TRUE(BoxSaid(0, QvSetAccountMenuPage::kNoAccountText)) << qv::WideToUtf8(Boxes()[0]);
  frame_ = nullptr;
}

TEST_F(MainFrame, ALastSelectedAccountThatIsGoneOpensTheFirstOne) {
  ASSERT_TRUE(qv::test::MakeTwoAccountRoot());
  SetLastSelectAccount(L"どこにもない");
  MakeFrame(false);
  EXPECT_EQ(std::wstring(GetCurrentAccountName()), L"仕事");
  CString last;
  EXPECT_TRUE(GetLastSelectAccount(last));
  EXPECT_EQ(std::wstring(last), L"仕事");
}

// ---- the state word and the small queries ----

TEST_F(MainFrame, TheStateWordIsSetClearedAndReadByMessage) {
  MakeFrame();
  struct Step {
    UINT message;
    WPARAM bits;
    LRESULT result;
    DWORD word;
  };
  const Step steps[] = {
      {kSetStateBitsMessage, 1, 0, 1},  {kTestStateBitsMessage, 1, 1, 1}, {kTestStateBitsMessage, 6, 0, 1},
      {kSetStateBitsMessage, 4, 0, 5},  {kTestStateBitsMessage, 6, 1, 5}, {kGetStateWordMessage, 0, 5, 5},
      {kClearStateBitsMessage, 1, 0, 4}, {kTestStateBitsMessage, 1, 0, 4}, {kFramePingMessage, 0, 0, 4},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(qv::seams::MessageName(s.message));
    EXPECT_EQ(SendMessageW(frameHwnd_, s.message, s.bits, 0), s.result);
    EXPECT_EQ(frame_->StateWord(), s.word);
  }
  SetMainFrameStateBits(2);
  EXPECT_EQ(frame_->StateWord(), 6u);
  ClearMainFrameStateBits(6);
  EXPECT_EQ(frame_->StateWord(), 0u);
  EXPECT_EQ(SendMessageW(frameHwnd_, kActiveWindowQueryMessage, 0, 0), reinterpret_cast<LRESULT>(CWnd::GetActiveWindow()));
}

// ---- requests from the stored arguments ----

TEST_F(MainFrame, ComposeAndBoxRequestsTakeTheirTextFromTheStoredArguments) {
  MakeFrame();
  struct Case {
    const wchar_t* args;
    UINT message;
    WPARAM wParam;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {L"mailto:a@example.jp", kComposeFromArgsMessage, 0, {"compose 0 mailto:a@example.jp"}},
      {L"mailto:a@example.jp", kComposeFromArgsMessage, 2, {"compose 2 mailto:a@example.jp"}},
      {L"-recvbox", kOpenBoxFromArgsMessage, 0, {"screen 受信ﾎﾞｯｸｽ"}},
      {L"-sendbox", kOpenBoxFromArgsMessage, 0, {"screen 送信ﾎﾞｯｸｽ"}},
      {L"-recvbox", kComeToFrontMessage, 0, {"screen 受信ﾎﾞｯｸｽ"}},
      {L"mailto:b@example.jp", kOpenAndComposeMessage, 1, {"compose 1 mailto:b@example.jp"}},
      // Only the registry's text counts: an address in wParam is never read.
      {L"c@example.jp", kHandwrittenToMessage, 0x1234, {"handwritten c@example.jp"}},
      {L"", kOpenReceiveBoxMessage, 0, {"screen 受信ﾎﾞｯｸｽ"}},
      {L"", kOpenSendBoxMessage, 0, {"screen 送信ﾎﾞｯｸｽ"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(qv::WideToUtf8(c.args) + " " + qv::seams::MessageName(c.message));
    ASSERT_TRUE(SetCmdArgs(c.args));
    Calls().clear();
    Send(c.message, c.wParam);
    EXPECT_EQ(Calls(), c.calls);
    EXPECT_TRUE(Boxes().empty());
  }
}

TEST_F(MainFrame, AComposeRequestWhileAnotherScreenIsInFrontWarnsOnce) {
  MakeFrame();
  ASSERT_TRUE(SetCmdArgs(L"mailto:a@example.jp"));
  HWND other = ScreenInFront(L"別の画面");
  // Opening the box fails with its warning; the compose after it is not
  // tried, and warns no second time.
  for (UINT message : {kComposeFromArgsMessage, kOpenBoxFromArgsMessage, kOpenAndComposeMessage}) {
    SCOPED_TRACE(qv::seams::MessageName(message));
    Boxes().clear();
    Calls().clear();
    Send(message, 0);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_TRUE(BoxSaid(0, kStringOtherScreenBusy)) << qv::WideToUtf8(Boxes()[0]);
    EXPECT_EQ(Calls(), std::vector<std::string>());
  }
  // The message window (state word exactly 1) lets a compose through.
  frame_->SendMessage(kSetStateBitsMessage, kStateMessageWindowOpen);
  Boxes().clear();
  Send(kComposeFromArgsMessage, 1);
  EXPECT_EQ(Calls(), std::vector<std::string>{"compose 1 mailto:a@example.jp"});
  EXPECT_TRUE(Boxes().empty());
  CloseScreen(other);
}

// A screen of this program in front is asked to step back (Back, 0x48E) up
// to three times before the warning.
TEST_F(MainFrame, ComingToTheFrontSendsBackToTheProgramsOwnScreenThreeTimesThenWarns) {
  MakeFrame();
  SetCmdArgs(L"");
  frame_->SendMessage(kSetStateBitsMessage, kStateMessageWindowOpen);
  HWND sheet = ScreenInFront(L"メール作成");
  int backs = 0;
  qv::test::CurrentHandler() = [&](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (h == sheet && m == kBackMessage) ++backs;  // and stays: it has unsaved work
    return std::nullopt;
  };
  log_.Keep({kComeToFrontMessage, kBackMessage, kOpenBoxFromArgsMessage});
  log_.Clear();
  Send(kComeToFrontMessage);
  EXPECT_EQ(backs, 3);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_TRUE(BoxSaid(0, kStringOtherScreenBusy));
  EXPECT_EQ(log_.Compare(frameHwnd_, {{kComeToFrontMessage, seq::posted},
                                      {kBackMessage, seq::sent | seq::other},
                                      {kComeToFrontMessage, seq::posted},
                                      {kBackMessage, seq::sent | seq::other},
                                      {kComeToFrontMessage, seq::posted},
                                      {kBackMessage, seq::sent | seq::other},
                                      {kComeToFrontMessage, seq::posted}}),
            "");
  EXPECT_EQ(ComeToFrontTries, 0);
  // A screen that steps back lets the frame come to the front, which then
  // opens what the stored arguments ask for.
  qv::test::CurrentHandler() = [&](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (h == sheet && m == kBackMessage) {
      frame_->EnableWindow(TRUE);
      ShowWindow(sheet, SW_HIDE);
    }
    return std::nullopt;
  };
  SetCmdArgs(L"-sendbox");
  log_.Clear();
  Boxes().clear();
  Send(kComeToFrontMessage);
  EXPECT_EQ(log_.Compare(frameHwnd_, {{kComeToFrontMessage, seq::posted},
                                      {kBackMessage, seq::sent | seq::other},
                                      {kComeToFrontMessage, seq::posted},
                                      {kOpenBoxFromArgsMessage, seq::posted}}),
            "");
  EXPECT_EQ(Calls(), std::vector<std::string>{"screen 送信ﾎﾞｯｸｽ"});
  EXPECT_TRUE(Boxes().empty());
  qv::test::CurrentHandler() = nullptr;
  CloseScreen(sheet);
}

// ---- refresh, accounts ----

TEST_F(MainFrame, ARefreshWhileDisabledWaitsForTheFrameToBeEnabled) {
  MakeFrame();
  ASSERT_TRUE(OpenCurrentAccount(L"個人"));  // the store changed under the launcher
  frame_->EnableWindow(FALSE);
  Send(kRefreshMessage, 0xFFFFFFFF, 1);
  EXPECT_EQ(LauncherTexts()[0], L"受信ﾎﾞｯｸｽ (17)");
  frame_->EnableWindow(TRUE);
  Pump();
  EXPECT_EQ(LauncherTexts()[0], L"受信ﾎﾞｯｸｽ (2)");
}

TEST_F(MainFrame, AccountCommandsAndTheComboSwitchTheAccount) {
  MakeFrame();
  Send(WM_COMMAND, kAccountCommandFirst + 1);
  EXPECT_EQ(std::wstring(GetCurrentAccountName()), L"個人");
  EXPECT_EQ(LauncherTexts()[0], L"受信ﾎﾞｯｸｽ (2)");
  CString last;
  ASSERT_TRUE(GetLastSelectAccount(last));
  EXPECT_EQ(std::wstring(last), L"個人");
  frame_->AccountCombo()->SetCurSel(0);
  Send(WM_COMMAND, MAKEWPARAM(kAccountComboId, CBN_SELENDOK),
       reinterpret_cast<LPARAM>(frame_->AccountCombo()->m_hWnd));
  EXPECT_EQ(std::wstring(GetCurrentAccountName()), L"仕事");
  Send(kSelectLauncherItemMessage, 1);
  EXPECT_EQ(frame_->Launcher()->GetSelectedIndex(), kLauncherSettings);
  Send(kSelectLauncherItemMessage, 0);
  EXPECT_EQ(frame_->Launcher()->GetSelectedIndex(), kLauncherReceiveBox);
}

// ---- receiving in the background ----

TEST_F(MainFrame, AnAutomaticReceiveSignalsItsEventsAndAStartForItClosesAtItsEnd) {
  MakeFrame();
  HoldBackgroundPasses();
  qv::ScopedHandle enter(CreateEventW(nullptr, TRUE, FALSE, L"MIS_EnterAutoRetrievere"));
  qv::ScopedHandle leave(CreateEventW(nullptr, TRUE, FALSE, L"MIS_LeaveAutoRetrievere"));
  AutoReceiveStartFlag = 1;
  log_.Keep({kEnterAutoReceiveMessage, WM_TIMER});
  Send(kEnterAutoReceiveMessage);
  EXPECT_TRUE(IsAutoReceiveRunning()) << "the mail operations' thread runs, held before its pass";
  EXPECT_EQ(WaitForSingleObject(enter.get(), 0), WAIT_OBJECT_0);
  qv::seams::AdvanceUiClock(kFrameTimerMs);
  Pump();
  EXPECT_TRUE(IsWindow(frameHwnd_)) << "the receive still runs";
  EXPECT_EQ(WaitForSingleObject(leave.get(), 0), WAIT_TIMEOUT);
  EndBackgroundPasses();
  qv::seams::AdvanceUiClock(kFrameTimerMs);
  Pump();
  EXPECT_EQ(WaitForSingleObject(leave.get(), 0), WAIT_OBJECT_0);
  EXPECT_FALSE(IsWindow(frameHwnd_));
  EXPECT_EQ(log_.Compare(frameHwnd_, {{kEnterAutoReceiveMessage, seq::posted},
                                      {WM_TIMER, seq::posted | seq::wparam, kAutoReceiveTimer},
                                      {WM_TIMER, seq::posted | seq::wparam, kAutoReceiveTimer}}),
            "");
  frame_ = nullptr;
}

TEST_F(MainFrame, TheUserComingBackKeepsTheProgramOpenAfterAnUnattendedReceive) {
  MakeFrame();
  HoldBackgroundPasses();
  qv::ScopedHandle leave(CreateEventW(nullptr, TRUE, FALSE, L"MIS_LeaveUnattendedMode"));
  UnattendedStartFlag = 1;
  Send(kEnterUnattendedMessage);
  EXPECT_TRUE(IsPeriodicReceiveRunning()) << "the mail operations' thread runs, held before its pass";
  HWND other = Make(WS_POPUP | WS_VISIBLE);
  SetForegroundWindow(other);
  SetForegroundWindow(frameHwnd_);  // activated while the receive runs
  Pump();
  EXPECT_EQ(UnattendedStartFlag, 0);
  EndBackgroundPasses();
  qv::seams::AdvanceUiClock(kFrameTimerMs);
  Pump();
  EXPECT_EQ(WaitForSingleObject(leave.get(), 0), WAIT_OBJECT_0);
  EXPECT_TRUE(IsWindow(frameHwnd_));
  DestroyWindow(other);
}

// ---- the close sequence ----

TEST_F(MainFrame, ACloseRequestEndsWithTheHookAndTheFramesEnd) {
  MakeFrame();
  log_.Keep({kCloseRequestMessage, kCloseSequenceEndMessage, WM_CLOSE});
  Send(WM_CLOSE);
  EXPECT_EQ(log_.Compare(frameHwnd_, {{WM_CLOSE, seq::posted},
                                      {kCloseRequestMessage, seq::posted},
                                      {kCloseSequenceEndMessage, seq::posted}}),
            "");
  EXPECT_FALSE(IsWindow(frameHwnd_));
  EXPECT_FALSE(CloseRequestSeenFlag);
  frame_ = nullptr;
}

TEST_F(MainFrame, ACloseDuringAPeriodicReceiveWaitsForItUnlessTheUserComesBack) {
  struct Case {
    const char* what;
    bool userComesBack;
    bool openAtTheEnd;
  };
  const Case cases[] = {{"left alone", false, false}, {"activated in between", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MakeFrame(&c == cases);
    HoldBackgroundPasses();
    ASSERT_NE(StartPeriodicReceiveThread(), nullptr);
    ASSERT_TRUE(IsPeriodicReceiveRunning());
    Send(kCloseRequestMessage);
    EXPECT_TRUE(IsWindow(frameHwnd_));
    EXPECT_EQ(UnattendedStartFlag, 1);
    Send(kEnterUnattendedMessage);  // its watch timer
    if (c.userComesBack) {
      HWND other = Make(WS_POPUP | WS_VISIBLE);
      SetForegroundWindow(other);
      SetForegroundWindow(frameHwnd_);
      Pump();
      DestroyWindow(other);
    }
    EndBackgroundPasses();
    qv::seams::AdvanceUiClock(kFrameTimerMs);
    Pump();
    EXPECT_EQ(IsWindow(frameHwnd_) != FALSE, c.openAtTheEnd);
    if (!c.openAtTheEnd) frame_ = nullptr;
    if (frame_) frame_->DestroyWindow();
    frame_ = nullptr;
    UnattendedStartFlag = 0;
  }
}

// A dialog that takes the close over (the progress window, the message
// sheet) finishes first: the sequence waits for it to pass the close back.
TEST_F(MainFrame, ACloseTakenOverByADialogWaitsForItToPassItBack) {
  MakeFrame();
  auto units = qv::test::Units({});
  HWND progress = CreateDialogIndirectParamW(nullptr, qv::test::AsTemplate(units), frameHwnd_, qv::test::TestDlgProc, 0);
  qv::test::CurrentDlgHandler() = [&](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<INT_PTR> {
    if (h != progress || m != kCloseRequestMessage) return std::nullopt;
    ClosePendingFlag = true;
    Called("progress stores its work");
    SetWindowLongW(h, DWLP_MSGRESULT, kCloseTakenOver);
    return TRUE;
  };
  log_.Keep({kCloseRequestMessage, kCloseSequenceEndMessage, WM_CLOSE});
  log_.Clear();
  Send(kCloseRequestMessage);
  EXPECT_EQ(Calls(), std::vector<std::string>{"progress stores its work"});
  EXPECT_TRUE(IsWindow(frameHwnd_));
  EXPECT_TRUE(IsWindow(progress)) << "not closed over its work";
  // It ends and passes the close on.
  qv::test::CurrentDlgHandler() = nullptr;
  DestroyWindow(progress);
  ForwardPendingClose();
  Pump();
  EXPECT_FALSE(IsWindow(frameHwnd_));
  EXPECT_EQ(log_.Compare(frameHwnd_, {{kCloseRequestMessage, seq::posted},
                                      {kCloseRequestMessage, seq::sent | seq::other},
                                      {kCloseRequestMessage, seq::posted},
                                      {kCloseSequenceEndMessage, seq::posted}}),
            "");
  frame_ = nullptr;
}

// ---- commands ----

TEST_F(MainFrame, LauncherItemsOpenTheirScreensAndSetTheMode) {
  MakeFrame();
  // The receive runs behind the progress window: the task's operation notes it.
  MailTaskOperations ops;
  ops.receiveAccountByName = [](const std::wstring&, HWND, uint32_t*, int32_t*, QvRasHolder*) {
    ReceivedAccounts() += 1;
    return true;
  };
  SetMailTaskOperations(ops);
  struct Case {
    int item;
    std::vector<std::string> calls;
    int mode;
    int receives;
  };
  const Case cases[] = {
      {kLauncherReceiveBox, {"screen 受信ﾎﾞｯｸｽ"}, kModeBox, 0}, {kLauncherSendBox, {"screen 送信ﾎﾞｯｸｽ"}, kModeBox, 0},
      {kLauncherDrafts, {}, kModeDrafts, 0},        {kLauncherOutbox, {}, kModeOutbox, 0},
      {kLauncherNewMessage, {"newMessage"}, kModeNewMessage, 0}, {kLauncherReceive, {}, kModeReceiveSend, 1},
      {kLauncherSettings, {"screen 設定"}, kModeSettings, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    Calls().clear();
    Boxes().clear();
    ReceivedAccounts() = 0;
    frame_->Launcher()->SelectAndShow(c.item);
    NMHDR nm{frame_->Launcher()->m_hWnd, kLauncherListId, static_cast<UINT>(NM_RETURN)};
    frame_->SendMessage(WM_NOTIFY, kLauncherListId, reinterpret_cast<LPARAM>(&nm));
    // The progress window may be noted before its task ends it.
    std::vector<std::string> calls = Calls();
    if (c.receives) std::erase_if(calls, [](const std::string& call) { return call.starts_with("screen "); });
    EXPECT_EQ(calls, c.calls);
    EXPECT_EQ(frame_->Mode(), c.mode);
    EXPECT_EQ(ReceivedAccounts().load(), c.receives);
    // The empty drafts and outbox open no list: they say the folder is empty.
    const bool empty = c.item == kLauncherDrafts || c.item == kLauncherOutbox;
    if (!c.receives) {  // the receive ends with its own box
      EXPECT_EQ(Boxes().size(), empty ? 1u : 0u);
    }
    if (empty) {
      EXPECT_TRUE(BoxSaid(0, QvMailListDlg::kStringEmptyFolder));
    }
  }
  SetMailTaskOperations({});
}

// The box names the account's outbox as its folder item gives it.
TEST_F(MainFrame, SendingAnEmptyOutboxShowsTheEnginesNothingToSend) {
  MakeFrame();
  QvFolderItem outbox;
  ASSERT_TRUE(GetSystemFolderItem(kOutbox, &outbox));
  Send(WM_COMMAND, kSendOutboxCommand);
  EXPECT_EQ(Calls(), std::vector<std::string>());
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_NE(Boxes()[0].find(L"「" + std::wstring(outbox.name) + L"」に送信するメールがありません。"), std::wstring::npos)
      << qv::WideToUtf8(Boxes()[0]);
}

// The contacts changing (a name saved, the phone book's own notice) reach
// the frame, which lets go of the list rows made with the old names.
TEST_F(MainFrame, ContactsChangingDropTheListRowsMadeWithTheirNames) {
  MakeFrame();
  DWORD inbox = 0;
  ASSERT_TRUE(GetSystemFolderId(kReceiveBox, &inbox));
  std::vector<unsigned long> ids;
  ASSERT_TRUE(GetMessageIds(inbox, &ids));
  ASSERT_FALSE(ids.empty());
  struct Case {
    const char* what;
    std::function<void()> change;
  };
  const Case cases[] = {
      {"saved from the program", [] { NotifyContactsChanged(); }},
      {"the phone book's notice", [this] { PostMessageW(frameHwnd_, kClearContactCachesMessage, 0, 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<QvMailListItem> rows;
    ASSERT_TRUE(LoadMessageHeaders(inbox, ids, &rows));
    ASSERT_TRUE(IsHeaderCached(ids[0]));
    c.change();
    EXPECT_TRUE(IsHeaderCached(ids[0])) << "the frame's turn comes with its queue";
    Pump();
    EXPECT_EQ(CachedHeaderCount(), 0u);
  }
}

// A close that comes while a screen runs from the frame ends the frame, its
// object too, under the screen; the frame's handler then touches nothing of
// itself (AddressSanitizer watches).
TEST_F(MainFrame, ACloseWhileAScreenRunsEndsTheFrameUnderIt) {
  struct Case {
    const char* what;
    std::function<void(QvMainFrame*)> open;
  };
  const Case cases[] = {
      {"account list", [](QvMainFrame* f) { f->SendMessage(kAccountListMessage); }},
      {"rules", [](QvMainFrame* f) { f->SendMessage(WM_COMMAND, kRulesCommand); }},
      {"launcher", [](QvMainFrame* f) {
         f->Launcher()->SelectAndShow(kLauncherSettings);
         NMHDR nm{f->Launcher()->m_hWnd, kLauncherListId, static_cast<UINT>(NM_RETURN)};
         f->SendMessage(WM_NOTIFY, kLauncherListId, reinterpret_cast<LPARAM>(&nm));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MakeFrame(&c == cases);
    bool screenUp = false;
    qv::test::Script() = {[this, &screenUp] {
      screenUp = !IsWindowEnabled(frameHwnd_);
      PostMessageW(frameHwnd_, kCloseRequestMessage, 0, 0);
    }};
    c.open(frame_);
    EXPECT_TRUE(screenUp);
    EXPECT_FALSE(IsWindow(frameHwnd_));
    frame_ = nullptr;
    qv::test::Script().clear();
  }
}

}  // namespace
