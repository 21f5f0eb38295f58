/*
 * Binds CWnd objects to window handles and turns window messages into calls of their handlers. A
 * window gets its object through CreateEx's hook or SubclassWindow; both enter it in the permanent
 * map and install AfxWndProc. From there a message goes to WindowProc and OnWndMsg, which tries
 * the child control and this window's handlers; what remains goes through DefWindowProc to the
 * previous window procedure. WM_NCDESTROY undoes the binding. The permanent map is shared by the
 * process under a lock, while temporary wrappers and the stack of current messages belong to one
 * thread.
 */
#include "mfc/wnd.h"

#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "mfc/dataexchange.h"
#include "mfc/dc.h"
#include "mfc/winapp.h"
#include "mfc/winthread.h"
#include "user/user.h"

IMPLEMENT_DYNAMIC(CWnd, CCmdTarget)

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
END_MESSAGE_MAP()

namespace {

// Bound windows of the whole process. The mutex is not recursive, so code that holds it must not
// call FromHandlePermanent, Attach or Detach.
struct HandleMap {
  std::mutex lock;
  std::map<HWND, CWnd*> permanent;
};

// Allocated once and not freed, so windows destroyed by static destructors can still be looked up.
HandleMap& Handles() {
  static HandleMap* map = new HandleMap;
  return *map;
}

// Objects made by FromHandle for windows no CWnd is bound to: freed in the
// thread's idle time and at its end. They never own their windows.
struct TemporaryWindows {
  std::map<HWND, std::unique_ptr<CWnd>> windows;
  ~TemporaryWindows();
  void FreeAll() {
    // With m_hWnd cleared, ~CWnd neither destroys the window nor detaches; just the wrapper goes.
    for (auto& [hwnd, wnd] : windows) wnd->m_hWnd = nullptr;
    windows.clear();
  }
};
thread_local TemporaryWindows t_temporary;
// Set as the table above goes with its thread. Trivially destructible, so it
// stays readable for what still runs on the thread afterwards (the main
// thread's static destructors).
thread_local bool t_temporaryEnded = false;

TemporaryWindows::~TemporaryWindows() {
  FreeAll();
  t_temporaryEnded = true;
}

// Wrappers asked for after the thread's table went: kept for the rest of the
// process, which is ending.
CWnd* LateWrapper(HWND hWnd) {
  static std::mutex lock;
  static auto* late = new std::map<HWND, std::unique_ptr<CWnd>>;
  std::lock_guard<std::mutex> hold(lock);
  // Map nodes stay where they are, so a returned pointer holds when wrappers for other windows are
  // added.
  std::unique_ptr<CWnd>& wrapper = (*late)[hWnd];
  if (!wrapper) {
    wrapper = std::make_unique<CWnd>();
    wrapper->m_hWnd = hWnd;
  }
  return wrapper.get();
}

// The messages being handled on this thread, innermost last (for Default).
thread_local std::vector<MSG> t_current;

}  // namespace

CWnd::CWnd() : m_hWnd(nullptr), m_pfnSuper(nullptr) {}

CWnd::~CWnd() {
  // Destroyed while still bound, so WM_NCDESTROY reaches AfxWndProc, which detaches and clears
  // m_hWnd. The derived part is already gone here and its overrides no longer run; a class that
  // needs them during destruction must destroy the window in its own destructor. A temporary
  // wrapper fails the comparison and leaves its window alone.
  if (m_hWnd != nullptr && FromHandlePermanent(m_hWnd) == this) ::DestroyWindow(m_hWnd);
  // Runs when no detach has happened on the way; otherwise the map would keep a pointer to a dead
  // object.
  if (m_hWnd != nullptr) Detach();
}

// Returns null for a window without a bound object, even if it has a temporary wrapper.
CWnd* CWnd::FromHandlePermanent(HWND hWnd) {
  std::lock_guard<std::mutex> g(Handles().lock);
  auto it = Handles().permanent.find(hWnd);
  return it == Handles().permanent.end() ? nullptr : it->second;
}

// A bound object wins over a wrapper, so a window subclassed after its wrapper was made yields the
// real object. A wrapper lasts until the thread's next idle time: keep the HWND, not the pointer.
CWnd* CWnd::FromHandle(HWND hWnd) {
  if (hWnd == nullptr) return nullptr;
  if (CWnd* bound = FromHandlePermanent(hWnd)) return bound;
  if (t_temporaryEnded) return LateWrapper(hWnd);
  std::unique_ptr<CWnd>& temporary = t_temporary.windows[hWnd];
  if (!temporary) {
    temporary = std::make_unique<CWnd>();
    temporary->m_hWnd = hWnd;
  }
  return temporary.get();
}

void AfxDeleteTempWindows() { t_temporary.FreeAll(); }

BOOL CWnd::Attach(HWND hWndNew) {
  // One object holds one window, and one window has one object. Both sides are checked, and a
  // refused call changes nothing.
  if (hWndNew == nullptr || m_hWnd != nullptr) return FALSE;
  std::lock_guard<std::mutex> g(Handles().lock);
  if (Handles().permanent.count(hWndNew)) return FALSE;
  Handles().permanent[hWndNew] = this;
  m_hWnd = hWndNew;
  return TRUE;
}

// Leaves the window and its procedure as they are; UnsubclassWindow restores the procedure as
// well.
HWND CWnd::Detach() {
  HWND hWnd = m_hWnd;
  if (hWnd != nullptr) {
    std::lock_guard<std::mutex> g(Handles().lock);
    auto it = Handles().permanent.find(hWnd);
    // A temporary wrapper has no entry of its own and must not unbind another object's window,
    // hence the comparison.
    if (it != Handles().permanent.end() && it->second == this) Handles().permanent.erase(it);
  }
  m_hWnd = nullptr;
  return hWnd;
}

// Runs for the window CreateEx is making, with the object as pWnd. The object is bound before
// AfxWndProc is installed, since that procedure hands messages of an unbound window to
// DefWindowProcW.
void CWnd::AttachOnCreate(HWND hWnd, void* pWnd) {
  auto* wnd = static_cast<CWnd*>(pWnd);
  wnd->Attach(hWnd);
  wnd->PreSubclassWindow();
  WNDPROC old = (WNDPROC)::SetWindowLongPtrW(hWnd, GWLP_WNDPROC, (LONG_PTR)&AfxWndProc);
  // If AfxWndProc was already installed, keeping it as m_pfnSuper would make DefWindowProc call
  // back into it without end.
  if (old != &AfxWndProc) wnd->m_pfnSuper = old;
}

// The class name is built from the four arguments, so the same request gives the same name and
// registers once. The map is not freed, so the returned pointer into it stays valid.
LPCTSTR AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor, HBRUSH hbrBackground, HICON hIcon) {
  static std::mutex lock;
  static std::map<std::u16string, std::u16string>* names = new std::map<std::u16string, std::u16string>;
  WCHAR name[96];
  swprintf(name, 96, u"Afx:%x:%p:%p:%p", nClassStyle, (void*)hCursor, (void*)hbrBackground, (void*)hIcon);
  std::lock_guard<std::mutex> g(lock);
  auto it = names->find(name);
  if (it != names->end()) return it->second.c_str();
  WNDCLASSEXW wc{sizeof wc};
  wc.style = nClassStyle;
  // AttachOnCreate replaces this procedure and keeps it as m_pfnSuper, where it does the default
  // processing.
  wc.lpfnWndProc = DefWindowProcW;
  wc.hCursor = hCursor;
  wc.hbrBackground = hbrBackground;
  wc.hIcon = hIcon;
  wc.lpszClassName = name;
  // The name encodes the settings, so a class that already exists under it serves as well.
  if (!RegisterClassExW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return nullptr;
  return (*names)[name].assign(name).c_str();
}

BOOL AfxRegisterClass(WNDCLASSW* lpWndClass) {
  WNDCLASSW existing;
  // A class of that name counts as registered, without comparing its other fields.
  if (::GetClassInfoW(lpWndClass->hInstance, lpWndClass->lpszClassName, &existing)) return TRUE;
  return ::RegisterClassW(lpWndClass) != 0;
}

// An override may change the size, style or class in cs; returning FALSE cancels the creation.
BOOL CWnd::PreCreateWindow(CREATESTRUCT& cs) {
  if (cs.lpszClass == nullptr) cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS);
  return TRUE;
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, int x, int y,
                    int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu, LPVOID lpParam) {
  // Follows the field order of CREATESTRUCT, which runs against CreateWindowExW's parameters:
  // height before width, y before x.
  CREATESTRUCT cs{lpParam, nullptr, nIDorHMenu, hWndParent, nHeight, nWidth, y, x, (LONG)dwStyle, lpszWindowName,
                  lpszClassName, dwExStyle};
  if (AfxGetApp() != nullptr) cs.hInstance = AfxGetApp()->m_hInstance;
  if (!PreCreateWindow(cs)) {
    // No window means no WM_NCDESTROY, so an object that deletes itself in PostNcDestroy gets its
    // chance here. It may be gone when the caller sees FALSE.
    PostNcDestroy();
    return FALSE;
  }
  // Armed right before the call and cleared right after it, even on failure, so the hook does not
  // stay set for an unrelated window. The call reads cs, not the parameters, since PreCreateWindow
  // may have changed it.
  PelkoSetNextCreateHook(&CWnd::AttachOnCreate, this);
  HWND hWnd = ::CreateWindowExW(cs.dwExStyle, cs.lpszClass, cs.lpszName, (DWORD)cs.style, cs.x, cs.y, cs.cx, cs.cy,
                                cs.hwndParent, cs.hMenu, cs.hInstance, cs.lpCreateParams);
  PelkoSetNextCreateHook(nullptr, nullptr);
  return hWnd != nullptr;
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                    CWnd* pParentWnd, UINT nID, LPVOID lpParam) {
  // A rectangle holds edges, so {10, 20, 110, 50} becomes position 10, 20 and size 100 x 30. For a
  // child window the menu argument carries the control ID.
  return CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top, rect.right - rect.left,
                  rect.bottom - rect.top, pParentWnd ? pParentWnd->m_hWnd : nullptr,
                  (HMENU)(UINT_PTR)nID, lpParam);
}

BOOL CWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                  CWnd* pParentWnd, UINT nID, void*) {
  // WS_CHILD is added whatever the caller passes, so a parent is needed. The last parameter is not
  // used.
  return CreateEx(0, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect, pParentWnd, nID);
}

BOOL CWnd::DestroyWindow() {
  if (m_hWnd == nullptr) return FALSE;
  // An object that deletes itself in PostNcDestroy is gone when this returns.
  return ::DestroyWindow(m_hWnd);
}

LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam) {
  CWnd* wnd = CWnd::FromHandlePermanent(hWnd);
  if (wnd == nullptr) return ::DefWindowProcW(hWnd, nMsg, wParam, lParam);
  // Kept for Default. Messages nest: a WM_SIZE sent while WM_CREATE is being handled lies on top,
  // and popping it makes WM_CREATE current again.
  t_current.push_back(MSG{hWnd, nMsg, wParam, lParam, 0, {0, 0}});
  const LRESULT result = wnd->WindowProc(nMsg, wParam, lParam);
  t_current.pop_back();
  // The handler may have detached or deleted the object meanwhile. The test compares pointers
  // without touching wnd, so the block runs when the binding still stands.
  if (nMsg == WM_NCDESTROY && CWnd::FromHandlePermanent(hWnd) == wnd) {
    // The window is gone: unbind the object, end the thread's loop when it
    // was the main window, and let the object go (it may delete itself).
    WNDPROC super = wnd->m_pfnSuper;
    wnd->Detach();
    // With the old procedure back in place, later messages for this handle bypass AfxWndProc.
    if (super != nullptr) ::SetWindowLongPtrW(hWnd, GWLP_WNDPROC, (LONG_PTR)super);
    CWinThread* thread = AfxGetThread();
    if (thread != nullptr && thread->m_pMainWnd == wnd) {
      // Cleared before PostNcDestroy, which may delete the object it points to. The quit message
      // then ends CWinThread::Run.
      thread->m_pMainWnd = nullptr;
      ::PostQuitMessage(0);
    }
    wnd->PostNcDestroy();
  }
  return result;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  // FALSE means that no handler took the message, so default processing follows here. A handler
  // that wants it as well calls Default.
  if (!OnWndMsg(message, wParam, lParam, &result)) result = DefWindowProc(message, wParam, lParam);
  return result;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The procedure found at binding time, so a subclassed button still behaves like a button;
  // without one the system's default applies.
  return ::CallWindowProcW(m_pfnSuper ? m_pfnSuper : &::DefWindowProcW, m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::Default() {
  // Outside message handling there is nothing to repeat.
  if (t_current.empty()) return 0;
  // Copied, because the call below can bring nested messages that grow t_current and move its
  // elements. It holds the original parameters, whatever the handler did to its own.
  const MSG m = t_current.back();
  return DefWindowProc(m.message, m.wParam, m.lParam);
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  // ID_APP_EXIT from an accelerator comes as wParam 0x0001E141: nID is 57665 and the code 1, which
  // becomes CN_COMMAND below, as for a menu.
  const UINT nID = LOWORD(wParam);
  UINT nCode = HIWORD(wParam);
  if (lParam == 0) {
    // A menu item (code 0) or an accelerator (code 1). A command its update
    // rule disables is dropped: a key must not do what the menu would refuse.
    if (nID == 0) return FALSE;
    CCmdUI state;
    state.m_nID = nID;
    OnCmdMsg(nID, CN_UPDATE_COMMAND_UI, &state);
    // TRUE marks the disabled command as handled, so it does not go on to default processing.
    if (!state.m_bEnabled) return TRUE;
    nCode = CN_COMMAND;
  }
  return OnCmdMsg(nID, nCode, nullptr);
}

// Must follow the same route as OnCmdMsg, or a command that the application takes would seem to
// have no handler.
BOOL CWnd::HasCommandHandler(UINT nID) const {
  if (CCmdTarget::HasCommandHandler(nID)) return TRUE;
  CWinApp* app = AfxGetApp();
  return app != nullptr && app->m_pMainWnd == this && app->HasCommandHandler(nID);
}

BOOL CWnd::OnCmdMsg(UINT nID, UINT nCode, CCmdUI* pCmdUI) {
  if (CCmdTarget::OnCmdMsg(nID, nCode, pCmdUI)) return TRUE;
  CWinApp* app = AfxGetApp();
  // The main window passes on what it does not handle itself; this is how ID_APP_EXIT reaches
  // CWinApp::OnAppExit.
  if (app != nullptr && app->m_pMainWnd == this) return app->OnCmdMsg(nID, nCode, pCmdUI);
  return FALSE;
}

// Takes over an existing window in the same order as AttachOnCreate. A window that is already
// bound is refused before its procedure is touched.
BOOL CWnd::SubclassWindow(HWND hWnd) {
  if (!Attach(hWnd)) return FALSE;
  PreSubclassWindow();
  WNDPROC old = (WNDPROC)::SetWindowLongPtrW(hWnd, GWLP_WNDPROC, (LONG_PTR)&AfxWndProc);
  if (old != &AfxWndProc) m_pfnSuper = old;
  return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent) {
  HWND hWnd = pParent ? ::GetDlgItem(pParent->m_hWnd, (int)nID) : nullptr;
  return hWnd != nullptr && SubclassWindow(hWnd);
}

HWND CWnd::UnsubclassWindow() {
  // The procedure is restored first, because Detach clears m_hWnd. The window lives on, and the
  // caller gets its handle.
  if (m_pfnSuper != nullptr) ::SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, (LONG_PTR)m_pfnSuper);
  m_pfnSuper = nullptr;
  return Detach();
}

void CWnd::PreSubclassWindow() {}

void CWnd::DoDataExchange(CDataExchange*) {}

BOOL CWnd::UpdateData(BOOL bSaveAndValidate) {
  // DoDataExchange reports bad input by throwing CUserException, which becomes FALSE here;
  // exceptions of other types pass through.
  CDataExchange dx(this, bSaveAndValidate);
  try {
    DoDataExchange(&dx);
  } catch (CUserException* e) {
    e->Delete();  // the user was told already
    return FALSE;
  }
  return TRUE;
}

// Asks for a bound child, since a temporary wrapper is a plain CWnd without handlers of its own.
// FALSE leaves the notification to the parent.
BOOL CWnd::ReflectToChild(HWND hWndChild, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  CWnd* child = hWndChild ? FromHandlePermanent(hWndChild) : nullptr;
  return child != nullptr && child->OnChildNotify(message, wParam, lParam, pResult);
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  return ReflectChildNotify(message, wParam, lParam, pResult);
}

// Looks for the child's own handler, filed under WM_REFLECT_BASE plus the message; FALSE returns
// the matter to the parent. Owner-draw messages have no branch here, so a control that wants them
// overrides OnChildNotify.
BOOL CWnd::ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  LRESULT result = 0;
  if (message == WM_COMMAND) {
    const AFX_MSGMAP_ENTRY* e = FindMessageEntry(WM_REFLECT_BASE + WM_COMMAND, HIWORD(wParam), 0);
    if (e == nullptr) return FALSE;
    (this->*e->pfn)();
  } else if (message == WM_NOTIFY) {
    auto* header = (NMHDR*)lParam;
    const AFX_MSGMAP_ENTRY* e = FindMessageEntry(WM_REFLECT_BASE + WM_NOTIFY, header->code, 0);
    if (e == nullptr) return FALSE;
    (this->*reinterpret_cast<void (CWnd::*)(NMHDR*, LRESULT*)>(e->pfn))(header, &result);
  } else if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) {
    // The colour messages share one map entry, and the handler gets the kind as an offset:
    // WM_CTLCOLORSTATIC 0x0138 less WM_CTLCOLORMSGBOX 0x0132 is 6, CTLCOLOR_STATIC.
    const AFX_MSGMAP_ENTRY* e = FindMessageEntry(WM_REFLECT_BASE + WM_CTLCOLOR, 0, 0);
    if (e == nullptr) return FALSE;
    HBRUSH brush = (this->*reinterpret_cast<HBRUSH (CWnd::*)(CDC*, UINT)>(e->pfn))(
        CDC::FromHandle((HDC)wParam), message - WM_CTLCOLORMSGBOX);
    if (brush == nullptr) return FALSE;  // the parent's colours hold
    result = (LRESULT)brush;
  } else {
    return FALSE;
  }
  if (pResult) *pResult = result;
  return TRUE;
}

BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* pResult) {
  auto* header = (NMHDR*)lParam;
  if (header == nullptr) return FALSE;
  // The control is asked first; if it declines, this window's map is searched by notification code
  // and control ID.
  if (ReflectToChild(header->hwndFrom, WM_NOTIFY, 0, lParam, pResult)) return TRUE;
  const AFX_MSGMAP_ENTRY* e = FindMessageEntry(WM_NOTIFY, header->code, (UINT)header->idFrom);
  if (e == nullptr) return FALSE;
  LRESULT result = 0;
  (this->*reinterpret_cast<void (CWnd::*)(NMHDR*, LRESULT*)>(e->pfn))(header, &result);
  if (pResult) *pResult = result;
  return TRUE;
}

HBRUSH CWnd::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  LRESULT result = 0;
  // Turns the kind back into its message, 6 into WM_CTLCOLORSTATIC, and offers it to the control
  // before falling back on the default brush.
  if (pWnd && ReflectToChild(pWnd->m_hWnd, WM_CTLCOLORMSGBOX + nCtlColor, (WPARAM)pDC->m_hDC,
                             (LPARAM)pWnd->m_hWnd, &result))
    return (HBRUSH)result;
  return (HBRUSH)Default();
}

void CWnd::OnDrawItem(int, LPDRAWITEMSTRUCT lpDrawItemStruct) {
  LRESULT result = 0;
  // For a menu item hwndItem holds a menu handle, not a window, so there is no control to ask.
  if (lpDrawItemStruct && lpDrawItemStruct->CtlType != ODT_MENU &&
      ReflectToChild(lpDrawItemStruct->hwndItem, WM_DRAWITEM, 0, (LPARAM)lpDrawItemStruct, &result))
    return;
  Default();
}

void CWnd::OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT lpMeasureItemStruct) {
  LRESULT result = 0;
  // MEASUREITEMSTRUCT names no window, so the control is found by its ID; an ID of 0 means a menu.
  HWND control = nIDCtl ? ::GetDlgItem(m_hWnd, nIDCtl) : nullptr;
  if (lpMeasureItemStruct && lpMeasureItemStruct->CtlType != ODT_MENU && control &&
      ReflectToChild(control, WM_MEASUREITEM, 0, (LPARAM)lpMeasureItemStruct, &result))
    return;
  Default();
}

// TRUE means the message is done with, and its result is stored through pResult unless that is
// null. Commands, notifications, colour and owner-draw messages have routes of their own; the rest
// goes by the message map entry and its signature.
BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  LRESULT result = 0;
  if (message == WM_COMMAND) {
    // A control's notification goes back to the control first.
    if (lParam != 0 && ReflectToChild((HWND)lParam, message, wParam, lParam, &result)) {
      if (pResult) *pResult = 1;
      return TRUE;
    }
    // An unhandled command returns FALSE, so WindowProc gives it default processing.
    if (!OnCommand(wParam, lParam)) return FALSE;
    if (pResult) *pResult = 1;
    return TRUE;
  }
  if (message == WM_NOTIFY) {
    if (!OnNotify(wParam, lParam, &result)) return FALSE;
    if (pResult) *pResult = result;
    return TRUE;
  }
  if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) {
    CDC* dc = CDC::FromHandle((HDC)wParam);
    CWnd* control = FromHandle((HWND)lParam);
    const UINT kind = message - WM_CTLCOLORMSGBOX;
    // A map entry takes the place of the OnCtlColor member. Either way the message counts as
    // handled, so default colours come from OnCtlColor's call to Default, not from WindowProc.
    const AFX_MSGMAP_ENTRY* e = FindMessageEntry(WM_CTLCOLOR, 0, 0);
    HBRUSH brush = e ? (this->*reinterpret_cast<HBRUSH (CWnd::*)(CDC*, CWnd*, UINT)>(e->pfn))(dc, control, kind)
                     : OnCtlColor(dc, control, kind);
    if (pResult) *pResult = (LRESULT)brush;
    return TRUE;
  }
  if (message == WM_DRAWITEM || message == WM_MEASUREITEM) {
    // Called apart from the switch below, which has no case for these two handler types.
    const AFX_MSGMAP_ENTRY* e = FindMessageEntry(message, 0, 0);
    if (message == WM_DRAWITEM) {
      auto* item = (LPDRAWITEMSTRUCT)lParam;
      if (e) (this->*reinterpret_cast<void (CWnd::*)(int, LPDRAWITEMSTRUCT)>(e->pfn))((int)wParam, item);
      else OnDrawItem((int)wParam, item);
    } else {
      auto* item = (LPMEASUREITEMSTRUCT)lParam;
      if (e) (this->*reinterpret_cast<void (CWnd::*)(int, LPMEASUREITEMSTRUCT)>(e->pfn))((int)wParam, item);
      else OnMeasureItem((int)wParam, item);
    }
    if (pResult) *pResult = TRUE;
    return TRUE;
  }
  if (message == WM_DELETEITEM || message == WM_COMPAREITEM) {
    // The control's window is named in the structure, which differs between the two messages. If
    // the control declines, the search goes on in this window's message map.
    const HWND control = message == WM_DELETEITEM ? ((LPDELETEITEMSTRUCT)lParam)->hwndItem
                                                  : ((LPCOMPAREITEMSTRUCT)lParam)->hwndItem;
    if (ReflectToChild(control, message, wParam, lParam, &result)) {
      if (pResult) *pResult = result;
      return TRUE;
    }
  }
  const AFX_MSGMAP_ENTRY* e = FindMessageEntry(message, 0, 0);
  if (e == nullptr) return FALSE;
  // Entries with this nMessage get wParam and lParam unchanged, and their nSig is not consulted.
  if (e->nMessage == 0xC000) {
    result = (this->*reinterpret_cast<LRESULT (CWnd::*)(WPARAM, LPARAM)>(e->pfn))(wParam, lParam);
  } else {
    // nSig records the handler's real type, and pfn must be cast back to exactly that type before
    // the call. A new signature needs its own case here; an unknown one returns FALSE and gets
    // default processing. Handlers that return void leave the result at 0.
    switch (e->nSig) {
      case AfxSig_lwl:
        result = (this->*reinterpret_cast<LRESULT (CWnd::*)(WPARAM, LPARAM)>(e->pfn))(wParam, lParam);
        break;
      case AfxSig_is:
        result = (this->*reinterpret_cast<int (CWnd::*)(LPCREATESTRUCT)>(e->pfn))((LPCREATESTRUCT)lParam);
        break;
      case AfxSig_vv:
        (this->*reinterpret_cast<void (CWnd::*)()>(e->pfn))();
        break;
      case AfxSig_vtimer:
        (this->*reinterpret_cast<void (CWnd::*)(UINT_PTR)>(e->pfn))((UINT_PTR)wParam);
        break;
      // Both halves are taken as signed: 0xFFF6 arrives as -10, not 65526, while 0x01E00280 gives
      // 640 and 480.
      case AfxSig_vwii:
        (this->*reinterpret_cast<void (CWnd::*)(UINT, int, int)>(e->pfn))((UINT)wParam, (short)LOWORD(lParam),
                                                                           (short)HIWORD(lParam));
        break;
      case AfxSig_vbw:
        (this->*reinterpret_cast<void (CWnd::*)(BOOL, UINT)>(e->pfn))((BOOL)wParam, (UINT)lParam);
        break;
      case AfxSig_bwl:
        result = (this->*reinterpret_cast<BOOL (CWnd::*)(UINT, DWORD_PTR)>(e->pfn))((UINT)wParam, (DWORD_PTR)lParam);
        break;
      case AfxSig_bWCDS:
        // The sender may belong to another process; if it has no bound object here, the handler
        // gets null.
        result = (this->*reinterpret_cast<BOOL (CWnd::*)(CWnd*, COPYDATASTRUCT*)>(e->pfn))(
            CWnd::FromHandlePermanent((HWND)wParam), (COPYDATASTRUCT*)lParam);
        break;
      default:
        return FALSE;
    }
  }
  if (pResult) *pResult = result;
  return TRUE;
}

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

void CWnd::PostNcDestroy() {}

// These base handlers repeat the current message through Default. An override that calls its base
// thus gets default processing with the message's original parameters, not with the arguments it
// passes.
int CWnd::OnCreate(LPCREATESTRUCT) { return (int)Default(); }
void CWnd::OnDestroy() { Default(); }
void CWnd::OnClose() { Default(); }
void CWnd::OnPaint() { Default(); }
void CWnd::OnTimer(UINT_PTR) { Default(); }
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnShowWindow(BOOL, UINT) { Default(); }
BOOL CWnd::OnDeviceChange(UINT, DWORD_PTR) { return (BOOL)Default(); }
BOOL CWnd::OnCopyData(CWnd*, COPYDATASTRUCT*) { return (BOOL)Default(); }

// Passes m_hWnd on unchecked, as do many wrappers below, so a window must be bound first.
LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  return ::SendMessageW(m_hWnd, message, wParam, lParam);
}
BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  return ::PostMessageW(m_hWnd, message, wParam, lParam);
}
UINT_PTR CWnd::SetTimer(UINT_PTR nIDEvent, UINT nElapse, TIMERPROC lpfnTimer) {
  return ::SetTimer(m_hWnd, nIDEvent, nElapse, lpfnTimer);
}
BOOL CWnd::KillTimer(UINT_PTR nIDEvent) { return ::KillTimer(m_hWnd, nIDEvent); }
BOOL CWnd::ShowWindow(int nCmdShow) { return ::ShowWindow(m_hWnd, nCmdShow); }
BOOL CWnd::IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
BOOL CWnd::EnableWindow(BOOL bEnable) { return ::EnableWindow(m_hWnd, bEnable); }
BOOL CWnd::IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
void CWnd::SetWindowText(LPCTSTR lpszString) { ::SetWindowTextW(m_hWnd, lpszString); }
int CWnd::GetWindowText(LPTSTR lpszStringBuf, int nMaxCount) const {
  return ::GetWindowTextW(m_hWnd, lpszStringBuf, nMaxCount);
}
void CWnd::GetWindowText(CString& rString) const {
  const int length = ::GetWindowTextLengthW(m_hWnd);
  // One more for the terminator, so an empty title still has a one-character buffer.
  std::vector<WCHAR> buffer((size_t)length + 1);
  ::GetWindowTextW(m_hWnd, buffer.data(), length + 1);
  rString = buffer.data();
}
// May be a temporary wrapper, good until the thread's next idle time; null when there is no parent
// or owner.
CWnd* CWnd::GetParent() const { return FromHandle(::GetParent(m_hWnd)); }
CWnd* CWnd::GetDlgItem(int nID) const { return FromHandle(::GetDlgItem(m_hWnd, nID)); }
int CWnd::GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
void CWnd::MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint) {
  ::MoveWindow(m_hWnd, x, y, nWidth, nHeight, bRepaint);
}
BOOL CWnd::SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags) {
  // A null object gives handle 0, which is HWND_TOP, so the window is raised unless nFlags holds
  // SWP_NOZORDER.
  return ::SetWindowPos(m_hWnd, pWndInsertAfter ? pWndInsertAfter->m_hWnd : nullptr, x, y, cx, cy, nFlags);
}
void CWnd::GetWindowRect(LPRECT lpRect) const { ::GetWindowRect(m_hWnd, lpRect); }
void CWnd::GetClientRect(LPRECT lpRect) const { ::GetClientRect(m_hWnd, lpRect); }
void CWnd::Invalidate(BOOL bErase) { ::InvalidateRect(m_hWnd, nullptr, bErase); }
void CWnd::UpdateWindow() { ::UpdateWindow(m_hWnd); }
// Returns the window that had the focus before, or null.
CWnd* CWnd::SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }
CWnd* CWnd::GetFocus() { return FromHandle(::GetFocus()); }
void CWnd::SetFont(HFONT hFont, BOOL bRedraw) { ::SendMessageW(m_hWnd, WM_SETFONT, (WPARAM)hFont, bRedraw); }
HFONT CWnd::GetFont() const { return (HFONT)::SendMessageW(m_hWnd, WM_GETFONT, 0, 0); }
DWORD CWnd::GetStyle() const { return (DWORD)::GetWindowLongW(m_hWnd, GWL_STYLE); }
DWORD CWnd::GetExStyle() const { return (DWORD)::GetWindowLongW(m_hWnd, GWL_EXSTYLE); }
BOOL CWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags) {
  const DWORD old = GetStyle();
  // Removal comes first, so a bit named in both arguments ends up set. 0x5 with 0x4 removed and
  // 0x2 added gives 0x3.
  const DWORD style = (old & ~dwRemove) | dwAdd;
  if (style == old) return FALSE;
  ::SetWindowLongW(m_hWnd, GWL_STYLE, (LONG)style);
  // Windows caches frame data, so a change that affects the frame needs SWP_FRAMECHANGED in
  // nFlags; position, size and order are kept.
  if (nFlags) ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | nFlags);
  return TRUE;
}
BOOL CWnd::ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags) {
  const DWORD old = GetExStyle();
  const DWORD style = (old & ~dwRemove) | dwAdd;
  if (style == old) return FALSE;
  ::SetWindowLongW(m_hWnd, GWL_EXSTYLE, (LONG)style);
  if (nFlags) ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | nFlags);
  return TRUE;
}
// A RECT is laid out as two POINTs, left-top and right-bottom, so the corners are converted one
// after the other.
void CWnd::ScreenToClient(LPRECT lpRect) const {
  ::ScreenToClient(m_hWnd, (LPPOINT)lpRect);
  ::ScreenToClient(m_hWnd, ((LPPOINT)lpRect) + 1);
}
void CWnd::ClientToScreen(LPRECT lpRect) const {
  ::ClientToScreen(m_hWnd, (LPPOINT)lpRect);
  ::ClientToScreen(m_hWnd, ((LPPOINT)lpRect) + 1);
}
void CWnd::SetDlgItemText(int nID, LPCTSTR lpszString) { ::SetDlgItemTextW(m_hWnd, nID, lpszString); }
int CWnd::GetDlgItemText(int nID, CString& rString) const {
  // Emptied first, so a missing control gives an empty string and length 0.
  rString.Empty();
  HWND item = ::GetDlgItem(m_hWnd, nID);
  if (item != nullptr) FromHandle(item)->GetWindowText(rString);
  return rString.GetLength();
}
void CWnd::SetDlgItemInt(int nID, UINT nValue, BOOL bSigned) { ::SetDlgItemInt(m_hWnd, nID, nValue, bSigned); }
UINT CWnd::GetDlgItemInt(int nID, BOOL* lpTrans, BOOL bSigned) const {
  return ::GetDlgItemInt(m_hWnd, nID, lpTrans, bSigned);
}
void CWnd::CheckDlgButton(int nIDButton, UINT nCheck) { ::CheckDlgButton(m_hWnd, nIDButton, nCheck); }
UINT CWnd::IsDlgButtonChecked(int nIDButton) const { return ::IsDlgButtonChecked(m_hWnd, nIDButton); }
void CWnd::CheckRadioButton(int nIDFirstButton, int nIDLastButton, int nIDCheckButton) {
  ::CheckRadioButton(m_hWnd, nIDFirstButton, nIDLastButton, nIDCheckButton);
}
LRESULT CWnd::SendDlgItemMessage(int nID, UINT message, WPARAM wParam, LPARAM lParam) {
  return ::SendDlgItemMessageW(m_hWnd, nID, message, wParam, lParam);
}
CWnd* CWnd::GetNextDlgTabItem(CWnd* pWndCtl, BOOL bPrevious) const {
  return FromHandle(::GetNextDlgTabItem(m_hWnd, pWndCtl ? pWndCtl->m_hWnd : nullptr, bPrevious));
}
int CWnd::GetScrollPos(int nBar) const { return ::GetScrollPos(m_hWnd, nBar); }
int CWnd::SetScrollPos(int nBar, int nPos, BOOL bRedraw) { return ::SetScrollPos(m_hWnd, nBar, nPos, bRedraw); }
void CWnd::GetScrollRange(int nBar, LPINT lpMinPos, LPINT lpMaxPos) const {
  ::GetScrollRange(m_hWnd, nBar, lpMinPos, lpMaxPos);
}
void CWnd::SetScrollRange(int nBar, int nMinPos, int nMaxPos, BOOL bRedraw) {
  ::SetScrollRange(m_hWnd, nBar, nMinPos, nMaxPos, bRedraw);
}
BOOL CWnd::SetScrollInfo(int nBar, LPSCROLLINFO lpScrollInfo, BOOL bRedraw) {
  // The system checks cbSize, so it is filled in for the caller. The call below returns the scroll
  // position, which is no sign of success, hence the fixed TRUE.
  lpScrollInfo->cbSize = sizeof(SCROLLINFO);
  ::SetScrollInfo(m_hWnd, nBar, lpScrollInfo, bRedraw);
  return TRUE;
}
BOOL CWnd::GetScrollInfo(int nBar, LPSCROLLINFO lpScrollInfo, UINT nMask) {
  lpScrollInfo->cbSize = sizeof(SCROLLINFO);
  lpScrollInfo->fMask = nMask;
  return ::GetScrollInfo(m_hWnd, nBar, lpScrollInfo);
}
int CWnd::GetScrollLimit(int nBar) {
  SCROLLINFO info{sizeof info, SIF_RANGE | SIF_PAGE};
  if (!::GetScrollInfo(m_hWnd, nBar, &info)) return 0;
  // The highest position the thumb can reach: a range up to 99 with a page of 10 gives 99 - 9 =
  // 90. A page of 0 gives nMax itself.
  return info.nMax - (info.nPage ? (int)info.nPage - 1 : 0);
}
void CWnd::ShowScrollBar(UINT nBar, BOOL bShow) { ::ShowScrollBar(m_hWnd, (int)nBar, bShow); }
int CWnd::MessageBox(LPCTSTR lpszText, LPCTSTR lpszCaption, UINT nType) {
  // A null caption becomes the application's name; if that is not set either, the system's default
  // title appears.
  if (lpszCaption == nullptr && AfxGetApp() != nullptr) lpszCaption = AfxGetApp()->m_pszAppName;
  return ::MessageBoxW(m_hWnd, lpszText, lpszCaption, nType);
}
