#include "platform/framework/AfxState.h"

#include <atomic>

namespace qv::afx {

namespace {
std::atomic<WindowEndHook> g_windowEnd{nullptr};
}  // namespace

ThreadState& State() {
  thread_local ThreadState state;
  return state;
}

void SetWindowEndHook(WindowEndHook hook) { g_windowEnd = hook; }

void WindowEnding(CWnd* window) {
  if (WindowEndHook hook = g_windowEnd) hook(window);
}

}  // namespace qv::afx
