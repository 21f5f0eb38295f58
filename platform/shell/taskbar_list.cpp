/*
 * Implements ITaskbarList as a built-in COM class: AddTab and DeleteTab both run through SetTab,
 * which checks the window and passes the wanted state on to PelkoSetTaskbarTab.
 */
#include "shell/taskbar_list.h"

#include "com/builtin.h"
#include "display/taskbar_tabs.h"
#include "user/window.h"

namespace {

class CTaskbarList : public CUnknown, public ITaskbarList {
 public:
  explicit CTaskbarList(LPUNKNOWN outer) : CUnknown(u"Task-bar list", outer) {}
  // A failed allocation gives null here, not an exception, which must not cross a COM call.
  static CUnknown* CreateInstance(LPUNKNOWN outer, HRESULT*) { return new (std::nothrow) CTaskbarList(outer); }

  DECLARE_IUNKNOWN
  STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override {
    if (riid == IID_ITaskbarList) return GetInterface(static_cast<ITaskbarList*>(this), ppv);
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
  }

  STDMETHODIMP HrInit() override { return S_OK; }
  STDMETHODIMP AddTab(HWND window) override { return SetTab(window, true); }
  STDMETHODIMP DeleteTab(HWND window) override { return SetTab(window, false); }

 private:
  static HRESULT SetTab(HWND window, bool tab) {
    // A stale or null handle is refused here, before the tab state is touched.
    if (!IsWindow(window)) return E_INVALIDARG;
    PelkoSetTaskbarTab(window, tab);
    return S_OK;
  }
};

PelkoBuiltinClass g_taskbarListClass(CLSID_TaskbarList, &CTaskbarList::CreateInstance);

}  // namespace
