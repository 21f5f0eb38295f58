#include "mfc/framewnd.h"

#include "resources/menus.h"
#include "mfc/winapp.h"

IMPLEMENT_DYNAMIC(CFrameWnd, CWnd)

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
ON_WM_CLOSE()
ON_MESSAGE(WM_INITMENUPOPUP, OnInitMenuPopupMessage)
END_MESSAGE_MAP()

namespace {

// The state an update rule gives one item of a popup, put on the item.
class CMenuItemCmdUI : public CCmdUI {
 public:
  explicit CMenuItemCmdUI(HMENU menu) : m_hMenu(menu) {}
  void Enable(BOOL bOn) override {
    CCmdUI::Enable(bOn);
    ::EnableMenuItem(m_hMenu, m_nIndex, MF_BYPOSITION | (bOn ? MF_ENABLED : MF_GRAYED));
  }
  void SetCheck(int nCheck) override {
    CCmdUI::SetCheck(nCheck);
    ::CheckMenuItem(m_hMenu, m_nIndex, MF_BYPOSITION | (nCheck != 0 ? MF_CHECKED : MF_UNCHECKED));
  }
  void SetText(LPCTSTR lpszText) override {
    CCmdUI::SetText(lpszText);
    // The item keeps its enabled and checked state under its new text.
    const UINT state = ::GetMenuState(m_hMenu, m_nIndex, MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED | MF_CHECKED);
    ::ModifyMenuW(m_hMenu, m_nIndex, MF_BYPOSITION | MF_STRING | state, m_nID, lpszText);
  }

 private:
  HMENU m_hMenu;
};

// Commands of the system menu and above are the system's, never grayed for want of a handler.
constexpr UINT kFirstSystemCommand = 0xF000;

}  // namespace

const RECT CFrameWnd::rectDefault = {(LONG)CW_USEDEFAULT, (LONG)CW_USEDEFAULT, 0, 0};

CFrameWnd::CFrameWnd() = default;
CFrameWnd::~CFrameWnd() = default;

BOOL CFrameWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                       CWnd* pParentWnd, LPCTSTR lpszMenuName, DWORD dwExStyle, void*) {
  HMENU menu = nullptr;
  if (lpszMenuName != nullptr) {
    CWinApp* app = AfxGetApp();
    menu = ::LoadMenuW(app != nullptr ? app->m_hInstance : nullptr, lpszMenuName);
    if (menu == nullptr) {
      PostNcDestroy();
      return FALSE;
    }
  }
  if (lpszWindowName != nullptr) m_strTitle = lpszWindowName;
  const bool placed = rect.left != (LONG)CW_USEDEFAULT;
  if (!CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, placed ? rect.top : (int)CW_USEDEFAULT,
                placed ? rect.right - rect.left : (int)CW_USEDEFAULT,
                placed ? rect.bottom - rect.top : (int)CW_USEDEFAULT,
                pParentWnd != nullptr ? pParentWnd->GetSafeHwnd() : nullptr, menu)) {
    // The window never took the menu; the object is gone already.
    if (menu != nullptr) ::DestroyMenu(menu);
    return FALSE;
  }
  return TRUE;
}

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCT& cs) {
  if (cs.lpszClass == nullptr) cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW);
  return TRUE;
}

void CFrameWnd::PostNcDestroy() { delete this; }

void CFrameWnd::OnClose() { DestroyWindow(); }

LRESULT CFrameWnd::OnInitMenuPopupMessage(WPARAM wParam, LPARAM lParam) {
  OnInitMenuPopup(CMenu::FromHandle(reinterpret_cast<HMENU>(wParam)), LOWORD(lParam), HIWORD(lParam) != 0);
  return 0;
}

void CFrameWnd::OnInitMenuPopup(CMenu* pPopupMenu, UINT, BOOL bSysMenu) {
  if (bSysMenu || pPopupMenu == nullptr) return;
  const HMENU menu = pPopupMenu->GetSafeHmenu();
  CMenuItemCmdUI state(menu);
  UINT count = (UINT)::GetMenuItemCount(menu);
  for (state.m_nIndex = 0; state.m_nIndex < count; ++state.m_nIndex) {
    state.m_nID = ::GetMenuItemID(menu, (int)state.m_nIndex);
    // Separators and submenus have no rule; a submenu is set up when it opens.
    if (state.m_nID == 0 || state.m_nID == (UINT)-1) continue;
    state.DoUpdate(this, m_bAutoMenuEnable && state.m_nID < kFirstSystemCommand);
    // A rule may have taken items out: go on after the item just updated.
    const UINT now = (UINT)::GetMenuItemCount(menu);
    if (now < count) {
      state.m_nIndex -= count - now;
      while (state.m_nIndex + 1 < now && ::GetMenuItemID(menu, (int)state.m_nIndex + 1) == state.m_nID)
        ++state.m_nIndex;
    }
    count = now;
  }
}
