// The main window's side of the full-screen control panel: making it,
// showing and hiding it, and telling it the play state.
#include "FullControl.h"
#include "MenuWnd.h"

void CMenuWnd::CreateControlPanel() {
  if (m_pFullControl != nullptr) return;
  auto panel = std::make_unique<CFullControl>();
  panel->SetFrameMetrics(m_frame);
  if (!panel->Create(CFullControl::IDD, this)) return;
  m_pFullControl = std::move(panel);
}

void CMenuWnd::DestroyControlPanel() {
  if (m_pFullControl == nullptr) return;
  if (m_pFullControl->GetSafeHwnd() != nullptr) m_pFullControl->DestroyWindow();
  m_pFullControl.reset();
}

void CMenuWnd::ShowControlPanel(int show) {
  if (!show) CloseCompactChannelWindowLater();
  if (m_pFullControl == nullptr || m_pFullControl->GetSafeHwnd() == nullptr) return;
  if (show) {
    if (::IsIconic(m_pFullControl->m_hWnd) && !::IsIconic(m_hWnd)) m_pFullControl->ShowWindow(SW_RESTORE);
    m_pFullControl->ShowWindow(SW_SHOW);
    return;
  }
  m_pFullControl->ShowWindow(SW_HIDE);
  Invalidate(FALSE);
}
