// Whether a window's update handler enables a command now, as its menu
// would show it.
#pragma once

#include "platform/framework/CCmdUI.h"

namespace qv::test {

inline bool CommandEnabled(CCmdTarget& target, UINT id) {
  class Probe : public CCmdUI {
   public:
    void Enable(BOOL on) override {
      enabled = on;
      m_bEnableChanged = TRUE;
    }
    BOOL enabled = TRUE;
  } probe;
  probe.m_nID = id;
  probe.DoUpdate(&target, FALSE);
  return probe.enabled;
}

}  // namespace qv::test
