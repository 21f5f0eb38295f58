// The main window closes as ClosingLater.h describes.
#include "ClosingLater.h"
#include "MenuWnd.h"

LRESULT CMenuWnd::HandleClosingLater(UINT message, WPARAM wParam, LPARAM lParam) {
  return ::HandleClosingLater(m_hWnd, message, wParam,
                              [&] { return CFrameWnd::WindowProc(message, wParam, lParam); });
}
