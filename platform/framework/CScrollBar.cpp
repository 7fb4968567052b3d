// The "ScrollBar" control's object (its class stands in CWnd.h).
#include "platform/framework/CWnd.h"

BOOL CScrollBar::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create(WC_SCROLLBAR, nullptr, style, rect, parent, id);
}
