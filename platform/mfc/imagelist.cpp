/*
 * Wraps an image list handle that is destroyed with its holder unless it is detached first. Both
 * Create forms pass their new handle through Attach, which accepts it only while the object is
 * empty. Destruction goes through DeleteImageList.
 */
#include "mfc/imagelist.h"

#include <utility>

#include "mfc/winapp.h"
#include "resources/loadimage.h"

IMPLEMENT_DYNCREATE(CImageList, CObject)

CImageList::~CImageList() { DeleteImageList(); }

BOOL CImageList::Create(int cx, int cy, UINT nFlags, int nInitial, int nGrow) {
  return Attach(ImageList_Create(cx, cy, nFlags, nInitial, nGrow));
}

BOOL CImageList::Create(UINT nBitmapID, int cx, int nGrow, COLORREF crMask) {
  HINSTANCE instance = AfxGetApp() ? AfxGetApp()->m_hInstance : nullptr;
  return Attach(ImageList_LoadImageW(instance, MAKEINTRESOURCEW(nBitmapID), cx, nGrow, crMask, IMAGE_BITMAP, 0));
}

BOOL CImageList::Attach(HIMAGELIST hImageList) {
  // Null here usually means the creation failed. A list already held is kept rather than replaced.
  if (hImageList == nullptr || m_hImageList != nullptr) return FALSE;
  m_hImageList = hImageList;
  return TRUE;
}

HIMAGELIST CImageList::Detach() { return std::exchange(m_hImageList, nullptr); }

BOOL CImageList::DeleteImageList() {
  if (m_hImageList == nullptr) return FALSE;
  // Detach clears the member before the list is destroyed, so a second call finds null and returns
  // FALSE.
  return ImageList_Destroy(Detach());
}

int CImageList::Add(CBitmap* pbmImage, CBitmap* pbmMask) {
  if (pbmImage == nullptr) return -1;
  return ImageList_Add(m_hImageList, (HBITMAP)pbmImage->GetSafeHandle(),
                       pbmMask ? (HBITMAP)pbmMask->GetSafeHandle() : nullptr);
}

int CImageList::Add(CBitmap* pbmImage, COLORREF crMask) {
  if (pbmImage == nullptr) return -1;
  return ImageList_AddMasked(m_hImageList, (HBITMAP)pbmImage->GetSafeHandle(), crMask);
}

BOOL CImageList::Draw(CDC* pDC, int nImage, POINT pt, UINT nStyle) {
  if (pDC == nullptr) return FALSE;
  return ImageList_Draw(m_hImageList, nImage, pDC->m_hDC, pt.x, pt.y, nStyle);
}
