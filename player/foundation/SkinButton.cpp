/*
 * Shows a button as one frame of a bitmap strip. SetSkinBitmap stores the strip and fits the
 * window to it; the mouse handlers keep the hover flag and ask for repainting; DrawItem turns
 * flags and item state into a frame. The button needs the owner-draw style, as DrawItem is not
 * called otherwise.
 */
#include "SkinButton.h"

#include "PaintIntoParent.h"
#include "SkinButtonFrames.h"
#include "SkinRegions.h"

namespace {

// The pointer must rest this long for the hover frame.
constexpr DWORD kHoverTimeMs = 1;

}  // namespace

BEGIN_MESSAGE_MAP(CSkinButton, CButton)
  ON_MESSAGE(WM_MOUSEMOVE, OnMouseMove)
  ON_MESSAGE(WM_MOUSEHOVER, OnMouseHover)
  ON_MESSAGE(WM_MOUSELEAVE, OnMouseLeave)
  ON_MESSAGE(WM_ERASEBKGND, OnEraseBkgnd)
END_MESSAGE_MAP()

CSkinButton::CSkinButton() = default;

CSkinButton::CSkinButton(UINT, COLORREF, int nFrames) : m_nFrames(nFrames) {}

CSkinButton::~CSkinButton() {
  // The window goes first: a region it took is its own.
  if (m_hWnd != nullptr) DestroyWindow();
}

bool CSkinButton::SetSkinBitmap(HBITMAP hBitmap, COLORREF crTransparent) {
  m_skin.Reset();
  m_region.Reset();
  m_crTransparent = crTransparent;
  m_skin.Reset(hBitmap);
  BITMAP info{};
  if (hBitmap != nullptr) GetObjectW(hBitmap, sizeof info, &info);
  if (m_nFrames == 0) m_nFrames = 1;
  m_nFrameWidth = info.bmWidth / m_nFrames;
  m_nFrameHeight = info.bmHeight;
  // A null bitmap has by now cleared the old skin and set the frame size to 0; the window keeps
  // its shape and size.
  if (hBitmap == nullptr) return false;

  m_region.Reset(crTransparent != 0 ? BitmapToRegion(hBitmap, crTransparent, m_nFrames, TRUE)
                                    : CreateBitmapRectRegion(hBitmap));
  // Once SetWindowRgn succeeds the system owns the region, so it is released here without being
  // deleted. After a failure, or without a window, m_region still owns it.
  if (m_region && m_hWnd != nullptr && ::SetWindowRgn(m_hWnd, m_region.Get(), TRUE)) m_region.Release();
  if (m_hWnd != nullptr) ::SetWindowPos(m_hWnd, HWND_TOP, 0, 0, m_nFrameWidth, m_nFrameHeight, SWP_NOMOVE);
  return true;
}

void CSkinButton::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) {
  if (!m_skin || lpDrawItemStruct == nullptr) return;
  const UINT state = lpDrawItemStruct->itemState;
  const int index = SkinButtonFrameIndex(state & ODS_SELECTED, state & ODS_DISABLED, m_bLatched, m_bHover, m_nFrames);
  DrawSkinButtonFrame(lpDrawItemStruct->hDC, m_skin.Get(), m_nFrames, index, m_crTransparent);
}

void CSkinButton::PaintToParentDC(CDC* pDC) {
  if (!m_skin || pDC == nullptr || m_hWnd == nullptr) return;
  PaintIntoParent(*this, *pDC, 0, [&](CDC& memory, const CRect& place) {
    // Cut-away pixels keep what the parent painted there.
    if (m_crTransparent != 0) memory.BitBlt(0, 0, place.Width(), place.Height(), pDC, place.left, place.top, SRCCOPY);
    // The memory DC travels in wParam, so that the button paints there instead of on the screen.
    DefWindowProc(WM_PAINT, reinterpret_cast<WPARAM>(memory.GetSafeHdc()), 0);
  });
}

LRESULT CSkinButton::OnMouseMove(WPARAM, LPARAM) {
  // One request lasts until the pointer leaves. Asking again on each move would restart the hover
  // time.
  if (!m_bTracking) {
    TRACKMOUSEEVENT track{sizeof track, TME_HOVER | TME_LEAVE, m_hWnd, kHoverTimeMs};
    m_bTracking = ::TrackMouseEvent(&track);
  }
  return Default();
}

LRESULT CSkinButton::OnMouseHover(WPARAM, LPARAM) {
  m_bHover = TRUE;
  Invalidate(TRUE);
  return 1;
}

LRESULT CSkinButton::OnMouseLeave(WPARAM, LPARAM) {
  // The leave message ends the tracking, so the next move must request it anew.
  m_bTracking = FALSE;
  m_bHover = FALSE;
  Invalidate(TRUE);
  return 0;
}

// Claims the background as erased, which avoids a flash before the frame is drawn.
LRESULT CSkinButton::OnEraseBkgnd(WPARAM, LPARAM) { return TRUE; }
