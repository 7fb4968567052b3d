// Where a window meets the application of the thread that runs it: the
// modal loop, whose messages pass through the thread's PreTranslateMessage
// as the thread's own loop passes them, and the message box captioned with
// the application's name. The application's loop (CWinApp.cpp) stands
// below this file and walks the windows; nothing below calls up into it.
#include "platform/framework/AfxState.h"
#include "platform/framework/CWinApp.h"
#include "platform/framework/CWnd.h"

using qv::afx::State;

int CWnd::MessageBox(LPCTSTR text, LPCTSTR caption, UINT type) {
  return ::MessageBoxW(m_hWnd, text, caption ? caption : AfxGetAppName(), type);
}

BOOL AfxPreTranslateMessage(MSG* msg) {
  if (CWinThread* thread = AfxGetThread()) return thread->PreTranslateMessage(msg);
  return CWnd::WalkPreTranslateTree(nullptr, msg);
}

BOOL AfxPumpMessage() {
  MSG& m = State().current;
  if (!GetMessageW(&m, nullptr, 0, 0)) return FALSE;
  if (m.message != WM_KICKIDLE && !AfxPreTranslateMessage(&m)) {
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
  return TRUE;
}

int CWnd::RunModalLoop(DWORD flags) {
  bool idle = true;
  LONG idleCount = 0;
  bool showOnIdle = (flags & MLF_SHOWONIDLE) && !(GetStyle() & WS_VISIBLE);
  HWND parent = ::GetParent(m_hWnd);
  m_nFlags |= WF_MODALLOOP | WF_CONTINUEMODAL;
  MSG& m = State().current;
  for (;;) {
    // Idle turns: the owner hears WM_ENTERIDLE once, the window WM_KICKIDLE until it is done.
    while (idle && !PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE)) {
      if (showOnIdle) {
        ShowWindow(SW_SHOWNORMAL);
        UpdateWindow();
        showOnIdle = false;
      }
      if (!(flags & MLF_NOIDLEMSG) && parent && idleCount == 0) {
        ::SendMessageW(parent, WM_ENTERIDLE, MSGF_DIALOGBOX, reinterpret_cast<LPARAM>(m_hWnd));
      }
      if (!ContinueModal()) break;
      if ((flags & MLF_NOKICKIDLE) || !SendMessage(WM_KICKIDLE, MSGF_DIALOGBOX, idleCount++)) idle = false;
    }
    while (ContinueModal()) {
      if (!AfxPumpMessage()) {
        PostQuitMessage(static_cast<int>(m.wParam));
        m_nFlags &= ~(WF_MODALLOOP | WF_CONTINUEMODAL);
        return -1;
      }
      if (AfxIsIdleMessage(&m)) {
        idle = true;
        idleCount = 0;
      }
      if (!PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE)) break;
    }
    if (!ContinueModal()) break;
  }
  m_nFlags &= ~(WF_MODALLOOP | WF_CONTINUEMODAL);
  return m_nModalResult;
}

BOOL CWnd::ContinueModal() { return (m_nFlags & WF_CONTINUEMODAL) != 0; }

void CWnd::EndModalLoop(int result) {
  m_nModalResult = result;
  if (m_nFlags & WF_CONTINUEMODAL) {
    m_nFlags &= ~WF_CONTINUEMODAL;
    PostMessage(WM_NULL);
  }
}
