// CDC, CPaintDC, CClientDC and CWindowDC.
#include "mfc/dc.h"

#include <map>
#include <memory>

#include "mfc/exception.h"
#include "mfc/wnd.h"

// Only CDC can be created through its runtime class; the three window DCs need a window to
// construct.
IMPLEMENT_DYNCREATE(CDC, CObject)
IMPLEMENT_DYNAMIC(CPaintDC, CDC)
IMPLEMENT_DYNAMIC(CClientDC, CDC)
IMPLEMENT_DYNAMIC(CWindowDC, CDC)

namespace {

// Wrappers made by FromHandle; they never own their DCs.
struct TemporaryDCs {
  std::map<HDC, std::unique_ptr<CDC>> dcs;
  ~TemporaryDCs() {
    // Cleared before the map frees the wrappers; otherwise ~CDC would delete DCs that belong to
    // others.
    for (auto& [handle, dc] : dcs) dc->m_hDC = dc->m_hAttribDC = nullptr;
  }
};
thread_local TemporaryDCs t_temporary;

// DC handles are never reused: once the map grows, the wrappers of deleted
// DCs (a paint cycle's, say) are dropped.
constexpr size_t kPruneAbove = 64;

}  // namespace

CDC::~CDC() {
  // The window DC classes detach in their own destructors, which run first, so a DC from
  // BeginPaint or GetDC never reaches DeleteDC here.
  if (m_hDC != nullptr) ::DeleteDC(Detach());
}

CDC* CDC::FromHandle(HDC hDC) {
  if (hDC == nullptr) return nullptr;
  auto& dcs = t_temporary.dcs;
  auto found = dcs.find(hDC);
  if (found != dcs.end()) return found->second.get();
  // Looked at only when a new wrapper is needed and more than 64 are held. Wrappers of live DCs
  // stay, so the map can remain above the limit; pointers to dropped wrappers become invalid.
  if (dcs.size() > kPruneAbove) {
    for (auto it = dcs.begin(); it != dcs.end();) {
      if (::GetObjectType(it->first) == 0) {
        it->second->m_hDC = it->second->m_hAttribDC = nullptr;
        it = dcs.erase(it);
      } else {
        ++it;
      }
    }
  }
  auto wrapper = std::make_unique<CDC>();
  wrapper->m_hDC = wrapper->m_hAttribDC = hDC;
  return (dcs[hDC] = std::move(wrapper)).get();
}

void CDC::DeleteTempMap() {
  for (auto& [handle, dc] : t_temporary.dcs) dc->m_hDC = dc->m_hAttribDC = nullptr;
  t_temporary.dcs.clear();
}

BOOL CDC::Attach(HDC hDC) {
  // A held handle is not overwritten. The window DC constructors also rely on FALSE for a null
  // handle to notice that BeginPaint or GetDC failed.
  if (hDC == nullptr || m_hDC != nullptr) return FALSE;
  m_hDC = m_hAttribDC = hDC;
  return TRUE;
}

HDC CDC::Detach() {
  HDC handle = m_hDC;
  m_hDC = m_hAttribDC = nullptr;
  return handle;
}

BOOL CDC::CreateCompatibleDC(CDC* pDC) { return Attach(::CreateCompatibleDC(pDC ? pDC->m_hDC : nullptr)); }

BOOL CDC::DeleteDC() {
  if (m_hDC == nullptr) return FALSE;
  // Detaching first leaves nothing for the destructor to delete a second time.
  return ::DeleteDC(Detach());
}

CGdiObject* CDC::SelectGdiObject(CGdiObject* pObject) {
  if (pObject == nullptr) return nullptr;
  return CGdiObject::FromHandle(::SelectObject(m_hDC, pObject->m_hObject));
}

CPoint CDC::SetViewportOrg(int x, int y) {
  // Stays 0, 0 if the call fails, so the answer alone does not tell failure from an origin at 0,
  // 0.
  POINT previous{0, 0};
  ::SetViewportOrgEx(m_hDC, x, y, &previous);
  return CPoint(previous);
}

CPoint CDC::OffsetViewportOrg(int nWidth, int nHeight) {
  POINT previous{0, 0};
  ::OffsetViewportOrgEx(m_hDC, nWidth, nHeight, &previous);
  return CPoint(previous);
}

CPoint CDC::GetViewportOrg() const {
  POINT origin{0, 0};
  ::GetViewportOrgEx(m_hDC, &origin);
  return CPoint(origin);
}

CPoint CDC::SetBrushOrg(int x, int y) {
  POINT previous{0, 0};
  ::SetBrushOrgEx(m_hDC, x, y, &previous);
  return CPoint(previous);
}

void CDC::FillSolidRect(const RECT* lpRect, COLORREF clr) {
  // MFC fills through an opaque ExtTextOut, which leaves the colour as the
  // DC's background colour; callers rely on that.
  ::SetBkColor(m_hDC, clr);
  ::ExtTextOutW(m_hDC, 0, 0, ETO_OPAQUE, lpRect, nullptr, 0, nullptr);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF clr) {
  // Right and bottom lie just outside the fill: x 10 with cx 5 covers columns 10 to 14.
  const RECT rect{x, y, x + cx, y + cy};
  FillSolidRect(&rect, clr);
}

void CDC::Draw3dRect(const RECT* lpRect, COLORREF clrTopLeft, COLORREF clrBottomRight) {
  Draw3dRect(lpRect->left, lpRect->top, lpRect->right - lpRect->left, lpRect->bottom - lpRect->top, clrTopLeft,
             clrBottomRight);
}

void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF clrTopLeft, COLORREF clrBottomRight) {
  // The first two strips stop one pixel short, so the top-right and bottom-left corners take
  // clrBottomRight. For a 10 x 5 frame at 0, 0 the top edge covers columns 0 to 8 and the right
  // edge is column 9, rows 0 to 4.
  FillSolidRect(x, y, cx - 1, 1, clrTopLeft);
  FillSolidRect(x, y, 1, cy - 1, clrTopLeft);
  FillSolidRect(x + cx - 1, y, 1, cy, clrBottomRight);
  FillSolidRect(x, y + cy - 1, cx, 1, clrBottomRight);
}

CPoint CDC::MoveTo(int x, int y) {
  POINT previous{0, 0};
  ::MoveToEx(m_hDC, x, y, &previous);
  return CPoint(previous);
}

CPoint CDC::GetCurrentPosition() const {
  POINT position{0, 0};
  ::GetCurrentPositionEx(m_hDC, &position);
  return CPoint(position);
}

CSize CDC::GetTextExtent(LPCTSTR lpszString, int nCount) const {
  SIZE size{0, 0};
  if (!::GetTextExtentPoint32W(m_hDC, lpszString, nCount, &size)) return CSize(0, 0);
  return CSize(size);
}

CPaintDC::CPaintDC(CWnd* pWnd) : m_ps{}, m_hWnd(pWnd ? pWnd->GetSafeHwnd() : nullptr) {
  // If this throws, ~CPaintDC does not run, so EndPaint is not called for a paint cycle that never
  // began.
  if (!Attach(::BeginPaint(m_hWnd, &m_ps))) AfxThrowResourceException();
}

CPaintDC::~CPaintDC() {
  // EndPaint gives the DC back, so ~CDC must find no handle left to delete.
  Detach();
  ::EndPaint(m_hWnd, &m_ps);
}

CClientDC::CClientDC(CWnd* pWnd) : m_hWnd(pWnd ? pWnd->GetSafeHwnd() : nullptr) {
  // The destructor must release the DC against this same window, which is why m_hWnd is stored
  // before the call.
  if (!Attach(::GetDC(m_hWnd))) AfxThrowResourceException();
}

CClientDC::~CClientDC() { ::ReleaseDC(m_hWnd, Detach()); }

CWindowDC::CWindowDC(CWnd* pWnd) : m_hWnd(pWnd ? pWnd->GetSafeHwnd() : nullptr) {
  if (!Attach(::GetWindowDC(m_hWnd))) AfxThrowResourceException();
}

CWindowDC::~CWindowDC() { ::ReleaseDC(m_hWnd, Detach()); }
