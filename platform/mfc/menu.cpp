// CMenu and the per-thread wrappers of FromHandle.
#include "mfc/menu.h"

#include <map>
#include <memory>

#include "mfc/wnd.h"

IMPLEMENT_DYNCREATE(CMenu, CObject)

namespace {

// Wrappers made by FromHandle; they never own their menus.
struct TemporaryMenus {
  std::map<HMENU, std::unique_ptr<CMenu>> menus;
  // ~CMenu destroys the menu it holds, so the handles are cleared before the map deletes the
  // wrappers.
  ~TemporaryMenus() {
    for (auto& [handle, menu] : menus) menu->m_hMenu = nullptr;
  }
};
thread_local TemporaryMenus t_temporary;

// Menu handles are never reused: once the map grows, the wrappers of
// destroyed menus are dropped.
constexpr size_t kPruneAbove = 64;

}  // namespace

CMenu::~CMenu() { DestroyMenu(); }

CMenu* CMenu::FromHandle(HMENU hMenu) {
  if (hMenu == nullptr) return nullptr;
  auto& menus = t_temporary.menus;
  auto found = menus.find(hMenu);
  if (found != menus.end()) return found->second.get();
  // Runs when a new handle arrives with 65 or more wrappers held. Pointers returned earlier for
  // destroyed menus become invalid; wrappers of live menus stay, even beyond the limit.
  if (menus.size() > kPruneAbove) {
    for (auto it = menus.begin(); it != menus.end();) {
      if (!::IsMenu(it->first)) {
        it->second->m_hMenu = nullptr;
        it = menus.erase(it);
      } else {
        ++it;
      }
    }
  }
  auto wrapper = std::make_unique<CMenu>();
  wrapper->m_hMenu = hMenu;
  return (menus[hMenu] = std::move(wrapper)).get();
}

// Pointers the calling thread got from FromHandle dangle after this; the menus themselves survive.
void CMenu::DeleteTempMap() {
  for (auto& [handle, menu] : t_temporary.menus) menu->m_hMenu = nullptr;
  t_temporary.menus.clear();
}

BOOL CMenu::Attach(HMENU hMenu) {
  // Refuses to replace a held handle, which would otherwise be lost undestroyed.
  if (hMenu == nullptr || m_hMenu != nullptr) return FALSE;
  m_hMenu = hMenu;
  return TRUE;
}

HMENU CMenu::Detach() {
  HMENU handle = m_hMenu;
  m_hMenu = nullptr;
  return handle;
}

BOOL CMenu::DestroyMenu() {
  if (m_hMenu == nullptr) return FALSE;
  // Detach empties the object first, so a later call or the destructor does not destroy the handle
  // again. On a FromHandle wrapper this destroys the real menu.
  return ::DestroyMenu(Detach());
}

int CMenu::GetMenuString(UINT nIDItem, CString& rString, UINT nFlags) const {
  const int length = ::GetMenuStringW(m_hMenu, nIDItem, nullptr, 0, nFlags);
  // The first call just measures; a text of 5 characters needs 6 with the terminator.
  std::u16string text(static_cast<size_t>(length) + 1, u'\0');
  const int copied = ::GetMenuStringW(m_hMenu, nIDItem, text.data(), length + 1, nFlags);
  text.resize(static_cast<size_t>(copied));
  rString = text.c_str();
  return copied;
}

BOOL CMenu::TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd, LPCRECT lpRect) {
  return ::TrackPopupMenu(m_hMenu, nFlags, x, y, 0, pWnd ? pWnd->GetSafeHwnd() : nullptr, lpRect);
}
