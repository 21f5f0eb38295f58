// CDC and the DCs of windows: CPaintDC (a paint cycle), CClientDC and
// CWindowDC (a window's client area or whole window; the screen for NULL).
#pragma once

#include "display/paint.h"
#include "mfc/cstring.h"
#include "mfc/gdiobj.h"

// A forward declaration is enough, as the constructors here only take a pointer.
class CWnd;

// Wraps one device context handle and forwards drawing to the GDI function of the same purpose. An
// object that was filled by Attach or CreateCompatibleDC deletes its DC on destruction; wrappers
// from FromHandle and the window DC classes give up the handle before that point. Errors are
// mostly passed on as GDI's own return value, not thrown.
class PELKO_API CDC : public CObject {
  DECLARE_DYNCREATE(CDC)
 public:
  CDC() : m_hDC(nullptr), m_hAttribDC(nullptr) {}
  // A DC this object made or attached is deleted with it.
  ~CDC() override;

  // The handle the methods pass to GDI; null while nothing is attached.
  HDC m_hDC;
  // Set and cleared together with m_hDC. Drawing and queries in this class both use m_hDC, so code
  // that changes one field directly should keep the other in step.
  HDC m_hAttribDC;
  // Lends the handle to GDI calls; ownership stays with this object.
  operator HDC() const { return m_hDC; }
  HDC GetSafeHdc() const { return m_hDC; }

  // The calling thread's wrapper of a DC it does not own (see CGdiObject::FromHandle).
  static CDC* FromHandle(HDC hDC);
  // Frees the calling thread's wrappers without deleting their DCs. Pointers obtained earlier from
  // FromHandle are invalid afterwards.
  static void DeleteTempMap();
  // Takes ownership. Answers FALSE for a null handle or when a DC is already held.
  BOOL Attach(HDC hDC);
  // Gives up ownership: the caller must now delete or release the handle. Answers null if none was
  // held.
  HDC Detach();

  // A memory DC; pDC NULL means compatible with the screen.
  BOOL CreateCompatibleDC(CDC* pDC);
  // Deletes the DC ahead of the destructor; FALSE if none is held. The object can then be attached
  // again.
  BOOL DeleteDC();
  int SaveDC() { return ::SaveDC(m_hDC); }
  // Takes the number SaveDC answered, or a negative count back from the latest save: -1 restores
  // the most recent one.
  BOOL RestoreDC(int nSavedDC) { return ::RestoreDC(m_hDC, nSavedDC); }
  int GetDeviceCaps(int nIndex) const { return ::GetDeviceCaps(m_hDC, nIndex); }

  // Selection answers the object it replaced (a temporary wrapper).
  CPen* SelectObject(CPen* pPen) { return static_cast<CPen*>(SelectGdiObject(pPen)); }
  // GDI answers the replaced object of the same kind, a brush for a brush, which is what the cast
  // relies on. A null pointer selects nothing and answers null.
  CBrush* SelectObject(CBrush* pBrush) { return static_cast<CBrush*>(SelectGdiObject(pBrush)); }
  CFont* SelectObject(CFont* pFont) { return static_cast<CFont*>(SelectGdiObject(pFont)); }
  CBitmap* SelectObject(CBitmap* pBitmap) { return static_cast<CBitmap*>(SelectGdiObject(pBitmap)); }
  // A region becomes the clip region: the answer is its complexity.
  int SelectObject(CRgn* pRgn) { return SelectClipRgn(pRgn); }
  CGdiObject* SelectObject(CGdiObject* pObject) { return SelectGdiObject(pObject); }
  // Works on raw handles, so no wrapper is looked up or made for the replaced object.
  HGDIOBJ SelectObject(HGDIOBJ hObject) { return ::SelectObject(m_hDC, hObject); }
  // Answers the object that was replaced, not the stock object now selected.
  CGdiObject* SelectStockObject(int nIndex) { return CGdiObject::FromHandle(::SelectObject(m_hDC, ::GetStockObject(nIndex))); }
  // The four GetCurrent methods look up what is selected without changing it and answer a wrapper
  // through FromHandle; the selected object itself is not handed over.
  CPen* GetCurrentPen() const { return CPen::FromHandle(static_cast<HPEN>(::GetCurrentObject(m_hDC, OBJ_PEN))); }
  CBrush* GetCurrentBrush() const { return CBrush::FromHandle(static_cast<HBRUSH>(::GetCurrentObject(m_hDC, OBJ_BRUSH))); }
  CFont* GetCurrentFont() const { return CFont::FromHandle(static_cast<HFONT>(::GetCurrentObject(m_hDC, OBJ_FONT))); }
  CBitmap* GetCurrentBitmap() const {
    return CBitmap::FromHandle(static_cast<HBITMAP>(::GetCurrentObject(m_hDC, OBJ_BITMAP)));
  }

  // The attribute setters from here on answer the previous setting, so a caller can put it back
  // after drawing.
  COLORREF SetTextColor(COLORREF crColor) { return ::SetTextColor(m_hDC, crColor); }
  COLORREF GetTextColor() const { return ::GetTextColor(m_hDC); }
  COLORREF SetBkColor(COLORREF crColor) { return ::SetBkColor(m_hDC, crColor); }
  COLORREF GetBkColor() const { return ::GetBkColor(m_hDC); }
  int SetBkMode(int nBkMode) { return ::SetBkMode(m_hDC, nBkMode); }
  int GetBkMode() const { return ::GetBkMode(m_hDC); }
  int SetROP2(int nDrawMode) { return ::SetROP2(m_hDC, nDrawMode); }
  int GetROP2() const { return ::GetROP2(m_hDC); }
  int SetStretchBltMode(int nStretchMode) { return ::SetStretchBltMode(m_hDC, nStretchMode); }
  int GetStretchBltMode() const { return ::GetStretchBltMode(m_hDC); }
  int SetPolyFillMode(int nPolyFillMode) { return ::SetPolyFillMode(m_hDC, nPolyFillMode); }
  // The mapping mode decides how the logical coordinates given to the drawing methods become
  // device units.
  int SetMapMode(int nMapMode) { return ::SetMapMode(m_hDC, nMapMode); }
  int GetMapMode() const { return ::GetMapMode(m_hDC); }
  // Also decides which point of the text the x and y of TextOut refer to.
  UINT SetTextAlign(UINT nFlags) { return ::SetTextAlign(m_hDC, nFlags); }
  UINT GetTextAlign() const { return ::GetTextAlign(m_hDC); }
  int SetTextCharacterExtra(int nCharExtra) { return ::SetTextCharacterExtra(m_hDC, nCharExtra); }
  int GetTextCharacterExtra() const { return ::GetTextCharacterExtra(m_hDC); }
  // Answers the previous origin, which can be passed to the POINT overload to restore it.
  CPoint SetViewportOrg(int x, int y);
  CPoint SetViewportOrg(POINT point) { return SetViewportOrg(point.x, point.y); }
  // Moves the origin relative to where it is: from 10, 10 an offset of 5, -2 gives 15, 8. Answers
  // the origin before the move.
  CPoint OffsetViewportOrg(int nWidth, int nHeight);
  CPoint GetViewportOrg() const;
  // Sets where brush patterns start, so that neighbouring areas filled separately can line up.
  // Answers the previous origin.
  CPoint SetBrushOrg(int x, int y);
  CPoint SetBrushOrg(POINT point) { return SetBrushOrg(point.x, point.y); }

  // pSrcDC may be null for raster operations that use no source, such as BLACKNESS.
  BOOL BitBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, DWORD dwRop) {
    return ::BitBlt(m_hDC, x, y, nWidth, nHeight, pSrcDC ? pSrcDC->m_hDC : nullptr, xSrc, ySrc, dwRop);
  }
  // Scales when the two sizes differ, in the way set by SetStretchBltMode on this DC.
  BOOL StretchBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, int nSrcWidth,
                  int nSrcHeight, DWORD dwRop) {
    return ::StretchBlt(m_hDC, x, y, nWidth, nHeight, pSrcDC ? pSrcDC->m_hDC : nullptr, xSrc, ySrc, nSrcWidth,
                        nSrcHeight, dwRop);
  }
  // Source pixels of the colour clrTransparent are not copied.
  BOOL TransparentBlt(int xDest, int yDest, int nDestWidth, int nDestHeight, CDC* pSrcDC, int xSrc, int ySrc,
                      int nSrcWidth, int nSrcHeight, UINT clrTransparent) {
    return ::TransparentBlt(m_hDC, xDest, yDest, nDestWidth, nDestHeight, pSrcDC ? pSrcDC->m_hDC : nullptr, xSrc,
                            ySrc, nSrcWidth, nSrcHeight, clrTransparent);
  }
  // The blend argument holds the overall opacity and says whether the source bitmap's own alpha is
  // used.
  BOOL AlphaBlend(int xDest, int yDest, int nDestWidth, int nDestHeight, CDC* pSrcDC, int xSrc, int ySrc,
                  int nSrcWidth, int nSrcHeight, BLENDFUNCTION blend) {
    return ::AlphaBlend(m_hDC, xDest, yDest, nDestWidth, nDestHeight, pSrcDC ? pSrcDC->m_hDC : nullptr, xSrc, ySrc,
                        nSrcWidth, nSrcHeight, blend);
  }
  BOOL PatBlt(int x, int y, int nWidth, int nHeight, DWORD dwRop) { return ::PatBlt(m_hDC, x, y, nWidth, nHeight, dwRop); }

  // The right and bottom edges are not filled. The result of the GDI call is dropped, so a failure
  // goes unnoticed by the caller.
  void FillRect(const RECT* lpRect, CBrush* pBrush) { ::FillRect(m_hDC, lpRect, pBrush ? static_cast<HBRUSH>(*pBrush) : nullptr); }
  // Draws the border in the brush, not the current pen, and leaves the inside alone.
  void FrameRect(const RECT* lpRect, CBrush* pBrush) { ::FrameRect(m_hDC, lpRect, pBrush ? static_cast<HBRUSH>(*pBrush) : nullptr); }
  // Inverting the same rectangle twice brings the old pixels back.
  void InvertRect(const RECT* lpRect) { ::InvertRect(m_hDC, lpRect); }
  // Fills with a colour; the DC's background colour becomes that colour.
  void FillSolidRect(const RECT* lpRect, COLORREF clr);
  // Takes a size, not a second corner, and turns it into edges for the RECT overload.
  void FillSolidRect(int x, int y, int cx, int cy, COLORREF clr);
  // A one-pixel frame: top and left edges in one colour, bottom and right in the other.
  void Draw3dRect(const RECT* lpRect, COLORREF clrTopLeft, COLORREF clrBottomRight);
  // The frame lies wholly inside the cx by cy area. It is drawn with FillSolidRect, so the DC's
  // background colour ends up as clrBottomRight.
  void Draw3dRect(int x, int y, int cx, int cy, COLORREF clrTopLeft, COLORREF clrBottomRight);
  // Drawn by XOR, so a second call with the same rectangle erases it.
  void DrawFocusRect(const RECT* lpRect) { ::DrawFocusRect(m_hDC, lpRect); }
  // The region and brush are dereferenced here and in FrameRgn, so neither may be null, unlike the
  // brush of FillRect.
  BOOL FillRgn(CRgn* pRgn, CBrush* pBrush) { return ::FillRgn(m_hDC, *pRgn, *pBrush); }
  BOOL FrameRgn(CRgn* pRgn, CBrush* pBrush, int nWidth, int nHeight) {
    return ::FrameRgn(m_hDC, *pRgn, *pBrush, nWidth, nHeight);
  }
  // Fills with the brush currently selected.
  BOOL PaintRgn(CRgn* pRgn) { return ::PaintRgn(m_hDC, *pRgn); }

  // Outlined with the selected pen and filled with the selected brush, as are RoundRect, Ellipse
  // and Polygon.
  BOOL Rectangle(int x1, int y1, int x2, int y2) { return ::Rectangle(m_hDC, x1, y1, x2, y2); }
  BOOL Rectangle(const RECT* lpRect) { return Rectangle(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom); }
  BOOL RoundRect(int x1, int y1, int x2, int y2, int x3, int y3) { return ::RoundRect(m_hDC, x1, y1, x2, y2, x3, y3); }
  // The point is the width and height of the ellipse that rounds the corners, not a position.
  BOOL RoundRect(const RECT* lpRect, POINT point) {
    return RoundRect(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom, point.x, point.y);
  }
  BOOL Ellipse(int x1, int y1, int x2, int y2) { return ::Ellipse(m_hDC, x1, y1, x2, y2); }
  BOOL Ellipse(const RECT* lpRect) { return Ellipse(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom); }
  // Joins the last point to the first by itself; Polyline does not and fills nothing.
  BOOL Polygon(const POINT* lpPoints, int nCount) { return ::Polygon(m_hDC, lpPoints, nCount); }
  BOOL Polyline(const POINT* lpPoints, int nCount) { return ::Polyline(m_hDC, lpPoints, nCount); }
  // Sets the start for LineTo and answers the previous position.
  CPoint MoveTo(int x, int y);
  CPoint MoveTo(POINT point) { return MoveTo(point.x, point.y); }
  // Draws from the current position up to, but not including, the end point, which becomes the new
  // current position.
  BOOL LineTo(int x, int y) { return ::LineTo(m_hDC, x, y); }
  BOOL LineTo(POINT point) { return LineTo(point.x, point.y); }
  CPoint GetCurrentPosition() const;
  // Answers CLR_INVALID for a point outside the clip region.
  COLORREF GetPixel(int x, int y) const { return ::GetPixel(m_hDC, x, y); }
  COLORREF GetPixel(POINT point) const { return GetPixel(point.x, point.y); }
  COLORREF SetPixel(int x, int y, COLORREF crColor) { return ::SetPixel(m_hDC, x, y, crColor); }
  COLORREF SetPixel(POINT point, COLORREF crColor) { return SetPixel(point.x, point.y, crColor); }

  BOOL TextOut(int x, int y, LPCTSTR lpszString, int nCount) { return ::TextOutW(m_hDC, x, y, lpszString, nCount); }
  // Passes the stored length, so a NUL inside the string does not cut the text short. The other
  // CString overloads do the same.
  BOOL TextOut(int x, int y, const CString& str) { return TextOut(x, y, str, str.GetLength()); }
  BOOL ExtTextOut(int x, int y, UINT nOptions, const RECT* lpRect, LPCTSTR lpszString, UINT nCount,
                  LPINT lpDxWidths) {
    return ::ExtTextOutW(m_hDC, x, y, nOptions, lpRect, lpszString, nCount, lpDxWidths);
  }
  // The length is cast because ExtTextOut counts in UINT where GetLength answers int.
  BOOL ExtTextOut(int x, int y, UINT nOptions, const RECT* lpRect, const CString& str, LPINT lpDxWidths) {
    return ExtTextOut(x, y, nOptions, lpRect, str, static_cast<UINT>(str.GetLength()), lpDxWidths);
  }
  // With DT_CALCRECT the rectangle is resized to fit and nothing is drawn, so lpRect must be
  // writable.
  int DrawText(LPCTSTR lpszString, int nCount, LPRECT lpRect, UINT nFormat) {
    return ::DrawTextW(m_hDC, lpszString, nCount, lpRect, nFormat);
  }
  int DrawText(const CString& str, LPRECT lpRect, UINT nFormat) { return DrawText(str, str.GetLength(), lpRect, nFormat); }
  int DrawTextEx(LPTSTR lpszString, int nCount, LPRECT lpRect, UINT nFormat, LPDRAWTEXTPARAMS lpDTParams) {
    return ::DrawTextExW(m_hDC, lpszString, nCount, lpRect, nFormat, lpDTParams);
  }
  int DrawTextEx(const CString& str, LPRECT lpRect, UINT nFormat, LPDRAWTEXTPARAMS lpDTParams) {
    return DrawTextEx(const_cast<LPTSTR>(static_cast<LPCTSTR>(str)), str.GetLength(), lpRect, nFormat, lpDTParams);
  }
  // Width and height of the text; 0 x 0 when it cannot be measured.
  CSize GetTextExtent(LPCTSTR lpszString, int nCount) const;
  // Measures with the font now selected, so select the font before asking.
  CSize GetTextExtent(const CString& str) const { return GetTextExtent(str, str.GetLength()); }
  BOOL GetTextMetrics(LPTEXTMETRIC lpMetrics) const { return ::GetTextMetricsW(m_hDC, lpMetrics); }
  int GetTextFace(int nCount, LPTSTR lpszFacename) const { return ::GetTextFaceW(m_hDC, nCount, lpszFacename); }

  // pRgn NULL removes the clip region.
  int SelectClipRgn(CRgn* pRgn) { return ::SelectClipRgn(m_hDC, pRgn ? static_cast<HRGN>(*pRgn) : nullptr); }
  // Combines the region with the current clip region as nMode says. A null region is meaningful
  // only with RGN_COPY, where it removes the clipping.
  int SelectClipRgn(CRgn* pRgn, int nMode) {
    return ::ExtSelectClipRgn(m_hDC, pRgn ? static_cast<HRGN>(*pRgn) : nullptr, nMode);
  }
  // Can only shrink the clip region; wrap it in SaveDC and RestoreDC to get the old one back.
  int IntersectClipRect(int x1, int y1, int x2, int y2) { return ::IntersectClipRect(m_hDC, x1, y1, x2, y2); }
  int IntersectClipRect(const RECT* lpRect) {
    return IntersectClipRect(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom);
  }
  int ExcludeClipRect(int x1, int y1, int x2, int y2) { return ::ExcludeClipRect(m_hDC, x1, y1, x2, y2); }
  int ExcludeClipRect(const RECT* lpRect) {
    return ExcludeClipRect(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom);
  }
  // Fills lpRect with the bounds of the visible area and answers its complexity, NULLREGION when
  // nothing can be drawn.
  int GetClipBox(LPRECT lpRect) const { return ::GetClipBox(m_hDC, lpRect); }
  BOOL PtVisible(int x, int y) const { return ::PtVisible(m_hDC, x, y); }

  // Drawing calls between BeginPath and EndPath are recorded, not painted. CloseFigure belongs
  // inside that bracket; AbortPath drops the path.
  BOOL BeginPath() { return ::BeginPath(m_hDC); }
  BOOL EndPath() { return ::EndPath(m_hDC); }
  BOOL AbortPath() { return ::AbortPath(m_hDC); }
  BOOL CloseFigure() { return ::CloseFigure(m_hDC); }
  // Needs a path finished by EndPath. An nCount of 0 asks for the number of points, so the arrays
  // can be sized first.
  int GetPath(LPPOINT lpPoints, LPBYTE lpTypes, int nCount) const { return ::GetPath(m_hDC, lpPoints, lpTypes, nCount); }

 private:
  // Shared by the typed SelectObject overloads; regions go to SelectClipRgn instead.
  CGdiObject* SelectGdiObject(CGdiObject* pObject);
};

// BeginPaint in the constructor, EndPaint in the destructor.
class PELKO_API CPaintDC : public CDC {
  DECLARE_DYNAMIC(CPaintDC)
 public:
  // Throws CResourceException when the window cannot be painted.
  explicit CPaintDC(CWnd* pWnd);
  ~CPaintDC() override;
  // Filled by BeginPaint and handed back to EndPaint, so it must stay intact. Its rcPaint is the
  // area that needs painting.
  PAINTSTRUCT m_ps;

 protected:
  // Kept for EndPaint, which needs the window that BeginPaint was given.
  HWND m_hWnd;
};

// GetDC in the constructor (the screen for NULL), ReleaseDC in the destructor.
class PELKO_API CClientDC : public CDC {
  DECLARE_DYNAMIC(CClientDC)
 public:
  // Throws CResourceException when no DC can be had, so a constructed object holds a valid one.
  explicit CClientDC(CWnd* pWnd);
  ~CClientDC() override;

 protected:
  // Null stands for the screen and is passed as such to both GetDC and ReleaseDC.
  HWND m_hWnd;
};

// GetWindowDC in the constructor (the screen for NULL), ReleaseDC in the destructor.
class PELKO_API CWindowDC : public CDC {
  DECLARE_DYNAMIC(CWindowDC)
 public:
  // Coordinates start at the corner of the whole window, title bar and borders included, not at
  // its client area.
  explicit CWindowDC(CWnd* pWnd);
  ~CWindowDC() override;

 protected:
  HWND m_hWnd;
};
