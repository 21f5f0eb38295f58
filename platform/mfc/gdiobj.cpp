// CGdiObject and its kinds; the per-thread wrappers of FromHandle.
#include "mfc/gdiobj.h"

#include <map>
#include <memory>

#include "mfc/dc.h"
#include "mfc/exception.h"

IMPLEMENT_DYNCREATE(CGdiObject, CObject)
IMPLEMENT_DYNAMIC(CPen, CGdiObject)
IMPLEMENT_DYNAMIC(CBrush, CGdiObject)
IMPLEMENT_DYNAMIC(CFont, CGdiObject)
IMPLEMENT_DYNAMIC(CBitmap, CGdiObject)
IMPLEMENT_DYNAMIC(CRgn, CGdiObject)

namespace {

// Wrappers made by FromHandle; they never own their handles.
struct TemporaryObjects {
  std::map<HGDIOBJ, std::unique_ptr<CGdiObject>> objects;
  // The destructor of CGdiObject deletes a handle still held, so each wrapper is emptied first;
  // otherwise the thread's end would delete handles that belong to others.
  ~TemporaryObjects() {
    for (auto& [handle, object] : objects) object->m_hObject = nullptr;
  }
};
thread_local TemporaryObjects t_temporary;

// Handles are never reused, so the wrappers of deleted objects are dropped
// once the map grows, and a program that never idles still stays small.
constexpr size_t kPruneAbove = 256;

// The wrapper's class follows the type GDI reports, which the static casts in the FromHandle of
// CPen, CBrush and the other kinds rely on. A type not listed gets a plain CGdiObject.
std::unique_ptr<CGdiObject> NewWrapperFor(HGDIOBJ handle) {
  switch (::GetObjectType(handle)) {
    case OBJ_PEN: return std::make_unique<CPen>();
    case OBJ_BRUSH: return std::make_unique<CBrush>();
    case OBJ_FONT: return std::make_unique<CFont>();
    case OBJ_BITMAP: return std::make_unique<CBitmap>();
    case OBJ_REGION: return std::make_unique<CRgn>();
    default: return std::make_unique<CGdiObject>();
  }
}

}  // namespace

CGdiObject::~CGdiObject() { DeleteObject(); }

CGdiObject* CGdiObject::FromHandle(HGDIOBJ hObject) {
  if (hObject == nullptr) return nullptr;
  auto& objects = t_temporary.objects;
  auto found = objects.find(hObject);
  if (found != objects.end()) return found->second.get();
  // Pruning runs on a miss with at least 257 wrappers held. It drops those whose handle GDI no
  // longer knows, so a pointer got earlier for a deleted handle may die here; wrappers of live
  // handles stay.
  if (objects.size() > kPruneAbove) {
    for (auto it = objects.begin(); it != objects.end();) {
      if (::GetObjectType(it->first) == 0) {
        it->second->m_hObject = nullptr;
        // erase hands back the next position, as the iterator of the erased entry is no longer
        // valid.
        it = objects.erase(it);
      } else {
        ++it;
      }
    }
  }
  std::unique_ptr<CGdiObject> wrapper = NewWrapperFor(hObject);
  wrapper->m_hObject = hObject;
  return (objects[hObject] = std::move(wrapper)).get();
}

// Pointers that FromHandle gave this thread dangle after this call; the handles themselves stay
// alive.
void CGdiObject::DeleteTempMap() {
  for (auto& [handle, object] : t_temporary.objects) object->m_hObject = nullptr;
  t_temporary.objects.clear();
}

BOOL CGdiObject::Attach(HGDIOBJ hObject) {
  if (hObject == nullptr || m_hObject != nullptr) return FALSE;
  m_hObject = hObject;
  return TRUE;
}

HGDIOBJ CGdiObject::Detach() {
  HGDIOBJ handle = m_hObject;
  m_hObject = nullptr;
  return handle;
}

BOOL CGdiObject::DeleteObject() {
  if (m_hObject == nullptr) return FALSE;
  // Detach clears m_hObject before GDI is called, so a second DeleteObject or the destructor finds
  // null, even when GDI refuses the delete.
  return ::DeleteObject(Detach());
}

BOOL CGdiObject::CreateStockObject(int nIndex) { return Attach(::GetStockObject(nIndex)); }

int CGdiObject::GetObject(int nCount, LPVOID lpObject) const { return ::GetObjectW(m_hObject, nCount, lpObject); }

UINT CGdiObject::GetObjectType() const { return ::GetObjectType(m_hObject); }

CPen::CPen(int nPenStyle, int nWidth, COLORREF crColor) {
  if (!CreatePen(nPenStyle, nWidth, crColor)) AfxThrowResourceException();
}

CBrush::CBrush(COLORREF crColor) {
  if (!CreateSolidBrush(crColor)) AfxThrowResourceException();
}

BOOL CFont::CreatePointFont(int nPointSize, LPCTSTR lpszFaceName, CDC* pDC) {
  LOGFONT log{};
  log.lfCharSet = DEFAULT_CHARSET;
  log.lfHeight = nPointSize;
  // Copies at most LF_FACESIZE - 1 characters; the zeroed log supplies the terminator, and a null
  // name stays empty.
  for (int i = 0; lpszFaceName && lpszFaceName[i] && i < LF_FACESIZE - 1; ++i) log.lfFaceName[i] = lpszFaceName[i];
  return CreatePointFontIndirect(&log, pDC);
}

BOOL CFont::CreatePointFontIndirect(const LOGFONT* lpLogFont, CDC* pDC) {
  // lfHeight holds tenths of a point: pixels = points * dpi / 72, as a cell
  // height given as the em size (negative).
  LOGFONT log = *lpLogFont;
  const int dpi = pDC ? pDC->GetDeviceCaps(LOGPIXELSY) : 96;
  // 720 is 72 points times ten, and adding 360, half of it, rounds to the nearest pixel for
  // heights from zero up. 80 tenths at 96 dpi: (7680 + 360) / 720 = 11, so lfHeight becomes -11.
  log.lfHeight = -((lpLogFont->lfHeight * dpi + 360) / 720);
  return CreateFontIndirect(&log);
}

BOOL CBitmap::CreateBitmapIndirect(LPBITMAP lpBitmap) {
  return CreateBitmap(lpBitmap->bmWidth, lpBitmap->bmHeight, lpBitmap->bmPlanes, lpBitmap->bmBitsPixel,
                      lpBitmap->bmBits);
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* pDC, int nWidth, int nHeight) {
  return Attach(::CreateCompatibleBitmap(pDC ? pDC->GetSafeHdc() : nullptr, nWidth, nHeight));
}

CSize CBitmap::GetBitmapDimension() const {
  SIZE size{0, 0};
  ::GetBitmapDimensionEx(static_cast<HBITMAP>(m_hObject), &size);
  return CSize(size);
}
