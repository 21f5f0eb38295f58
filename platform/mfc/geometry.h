// CPoint, CSize and CRect: POINT, SIZE and RECT with MFC's arithmetic. They
// add no members, so an array of them is an array of the Win32 structures.
#pragma once

#include "gdi/rectangles.h"

// Named ahead because CPoint's operators return them; the bodies that build a CSize or CRect
// follow at the end of the header, where all three classes are complete.
class CSize;
class CRect;

// The result type tells the meaning: a point minus a point is a CSize, the distance, while a point
// plus or minus a size is another CPoint.
class CPoint : public tagPOINT {
 public:
  CPoint() : tagPOINT{0, 0} {}
  CPoint(int initX, int initY) : tagPOINT{initX, initY} {}
  CPoint(POINT initPt) : tagPOINT(initPt) {}
  inline CPoint(SIZE initSize);
  // MAKELPARAM order: x in the low word, y in the high word, each signed.
  explicit CPoint(LPARAM dwPoint) : tagPOINT{(short)(dwPoint & 0xFFFF), (short)((dwPoint >> 16) & 0xFFFF)} {}

  void Offset(int xOffset, int yOffset) { x += xOffset; y += yOffset; }
  void Offset(POINT point) { Offset(point.x, point.y); }
  inline void Offset(SIZE size);
  void SetPoint(int X, int Y) { x = X; y = Y; }

  bool operator==(POINT point) const { return x == point.x && y == point.y; }
  bool operator!=(POINT point) const { return !(*this == point); }
  void operator+=(POINT point) { Offset(point); }
  void operator-=(POINT point) { Offset(-point.x, -point.y); }
  inline void operator+=(SIZE size);
  inline void operator-=(SIZE size);
  CPoint operator-() const { return CPoint(-x, -y); }
  CPoint operator+(POINT point) const { return CPoint(x + point.x, y + point.y); }
  // (10, 20) - (4, 5) gives the size (6, 15).
  inline CSize operator-(POINT point) const;
  inline CPoint operator+(SIZE size) const;
  inline CPoint operator-(SIZE size) const;
  inline CRect operator+(const RECT* lpRect) const;
  // Despite the order of the operands, this moves the rectangle back by the point: (1, 2) - (5, 5,
  // 9, 9) gives (4, 3, 8, 7).
  inline CRect operator-(const RECT* lpRect) const;
};

class CSize : public tagSIZE {
 public:
  CSize() : tagSIZE{0, 0} {}
  CSize(int initCX, int initCY) : tagSIZE{initCX, initCY} {}
  CSize(SIZE initSize) : tagSIZE(initSize) {}
  CSize(POINT initPt) : tagSIZE{initPt.x, initPt.y} {}
  // Low word to cx, high word to cy, each taken as signed: 0xFFFF0005 gives cx 5 and cy -1.
  explicit CSize(DWORD dwSize) : tagSIZE{(short)(dwSize & 0xFFFF), (short)((dwSize >> 16) & 0xFFFF)} {}

  void SetSize(int CX, int CY) { cx = CX; cy = CY; }
  bool operator==(SIZE size) const { return cx == size.cx && cy == size.cy; }
  bool operator!=(SIZE size) const { return !(*this == size); }
  void operator+=(SIZE size) { cx += size.cx; cy += size.cy; }
  void operator-=(SIZE size) { cx -= size.cx; cy -= size.cy; }
  CSize operator+(SIZE size) const { return CSize(cx + size.cx, cy + size.cy); }
  CSize operator-(SIZE size) const { return CSize(cx - size.cx, cy - size.cy); }
  CSize operator-() const { return CSize(-cx, -cy); }
  // Adding a POINT to a size gives a position, so the result is a CPoint, unlike the SIZE overload
  // above.
  CPoint operator+(POINT point) const { return CPoint(cx + point.x, cy + point.y); }
  CPoint operator-(POINT point) const { return CPoint(cx - point.x, cy - point.y); }
};

// Nothing keeps left below right or top below bottom; constructors and edge arithmetic store what
// they are given. Right and bottom are exclusive, so Width is right - left with no 1 added.
class CRect : public tagRECT {
 public:
  CRect() : tagRECT{0, 0, 0, 0} {}
  CRect(int l, int t, int r, int b) : tagRECT{l, t, r, b} {}
  CRect(const RECT& srcRect) : tagRECT(srcRect) {}
  // lpSrcRect is dereferenced at once and must not be null.
  CRect(const RECT* lpSrcRect) : tagRECT(*lpSrcRect) {}
  CRect(POINT point, SIZE size) : tagRECT{point.x, point.y, point.x + size.cx, point.y + size.cy} {}
  CRect(POINT topLeft, POINT bottomRight) : tagRECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y} {}

  // Negative for an inverted rectangle: left 10 and right 4 give -6.
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  CSize Size() const { return CSize(Width(), Height()); }
  // References into the rectangle, as MFC gives them.
  CPoint& TopLeft() { return *reinterpret_cast<CPoint*>(this); }
  // Views left, top, right, bottom as two CPoints in a row, so the second one is right and bottom.
  // This needs CPoint to be exactly as large as POINT; a data member or virtual method added there
  // would break it. Writing through the reference moves the edges.
  CPoint& BottomRight() { return *(reinterpret_cast<CPoint*>(this) + 1); }
  const CPoint& TopLeft() const { return *reinterpret_cast<const CPoint*>(this); }
  const CPoint& BottomRight() const { return *(reinterpret_cast<const CPoint*>(this) + 1); }
  // Integer division drops the half toward zero: edges 0 and 5 give 2, edges -5 and 0 give -2.
  CPoint CenterPoint() const { return CPoint((left + right) / 2, (top + bottom) / 2); }

  operator LPRECT() { return this; }
  operator const RECT*() const { return this; }

  // True for any rectangle without area, inverted ones included, whereas IsRectNull wants all four
  // edges zero: (5, 5, 5, 9) is empty but not null.
  BOOL IsRectEmpty() const { return ::IsRectEmpty(this); }
  BOOL IsRectNull() const { return left == 0 && right == 0 && top == 0 && bottom == 0; }
  // Left and top count as inside, right and bottom do not: (0, 0, 10, 10) holds (9, 9) but not
  // (10, 10).
  BOOL PtInRect(POINT point) const { return ::PtInRect(this, point); }
  void SetRect(int x1, int y1, int x2, int y2) { ::SetRect(this, x1, y1, x2, y2); }
  void SetRect(POINT topLeft, POINT bottomRight) { SetRect(topLeft.x, topLeft.y, bottomRight.x, bottomRight.y); }
  void SetRectEmpty() { ::SetRectEmpty(this); }
  void CopyRect(const RECT* lpSrcRect) { ::CopyRect(this, lpSrcRect); }
  BOOL EqualRect(const RECT* lpRect) const { return ::EqualRect(this, lpRect); }

  // Moves both opposite edges, so the width grows by 2 * x: (10, 10, 20, 20) by (2, 3) becomes (8,
  // 7, 22, 23).
  void InflateRect(int x, int y) { ::InflateRect(this, x, y); }
  void InflateRect(SIZE size) { InflateRect(size.cx, size.cy); }
  // The members of lpRect are four separate distances, one for each edge, not a position.
  void InflateRect(const RECT* lpRect) {
    left -= lpRect->left; top -= lpRect->top; right += lpRect->right; bottom += lpRect->bottom;
  }
  void InflateRect(int l, int t, int r, int b) { left -= l; top -= t; right += r; bottom += b; }
  void DeflateRect(int x, int y) { ::InflateRect(this, -x, -y); }
  void DeflateRect(SIZE size) { DeflateRect(size.cx, size.cy); }
  void DeflateRect(const RECT* lpRect) {
    left += lpRect->left; top += lpRect->top; right -= lpRect->right; bottom -= lpRect->bottom;
  }
  // Not clamped: (0, 0, 4, 4) with 3 on each side becomes (3, 3, 1, 1), which is inverted.
  void DeflateRect(int l, int t, int r, int b) { left += l; top += t; right -= r; bottom -= b; }
  void OffsetRect(int x, int y) { ::OffsetRect(this, x, y); }
  void OffsetRect(POINT point) { OffsetRect(point.x, point.y); }
  void OffsetRect(SIZE size) { OffsetRect(size.cx, size.cy); }
  // right must be set first, since Width() still reads the old left. Edges 10 and 30 moved to 5:
  // the width is 20, so right becomes 25, then left 5.
  void MoveToX(int x) { right = Width() + x; left = x; }
  void MoveToY(int y) { bottom = Height() + y; top = y; }
  void MoveToXY(int x, int y) { MoveToX(x); MoveToY(y); }
  void MoveToXY(POINT point) { MoveToXY(point.x, point.y); }
  // Swaps the edges of an inverted rectangle.
  void NormalizeRect() {
    // Each axis is handled alone: (10, 0, 4, 8) becomes (4, 0, 10, 8). Run this before PtInRect or
    // IntersectRect, which treat an inverted rectangle as empty.
    if (left > right) { const LONG t = left; left = right; right = t; }
    if (top > bottom) { const LONG t = top; top = bottom; bottom = t; }
  }
  // FALSE, with this rectangle set to zeros, when a and b do not overlap.
  BOOL IntersectRect(const RECT* a, const RECT* b) { return ::IntersectRect(this, a, b); }
  // The smallest rectangle around both, gap included: (0, 0, 2, 2) and (8, 8, 10, 10) give (0, 0,
  // 10, 10). An empty operand is ignored.
  BOOL UnionRect(const RECT* a, const RECT* b) { return ::UnionRect(this, a, b); }
  // Cuts only where b spans a fully in one direction, so that the rest is still a rectangle. (0,
  // 0, 10, 10) minus (6, 0, 10, 10) leaves (0, 0, 6, 10); minus the corner (6, 6, 10, 10) it stays
  // whole.
  BOOL SubtractRect(const RECT* a, const RECT* b) { return ::SubtractRect(this, a, b); }

  // Returns void, so assignments cannot be chained.
  void operator=(const RECT& srcRect) { ::CopyRect(this, &srcRect); }
  bool operator==(const RECT& rect) const { return ::EqualRect(this, &rect); }
  bool operator!=(const RECT& rect) const { return !::EqualRect(this, &rect); }
  void operator+=(POINT point) { OffsetRect(point); }
  void operator+=(SIZE size) { OffsetRect(size); }
  // A RECT pointer grows the rectangle edge by edge, while the POINT and SIZE overloads above move
  // it without changing its size.
  void operator+=(const RECT* lpRect) { InflateRect(lpRect); }
  void operator-=(POINT point) { OffsetRect(-point.x, -point.y); }
  void operator-=(SIZE size) { OffsetRect(-size.cx, -size.cy); }
  void operator-=(const RECT* lpRect) { DeflateRect(lpRect); }
  // The rectangle is both source and destination; with no overlap it ends up all zeros.
  void operator&=(const RECT& rect) { ::IntersectRect(this, this, &rect); }
  void operator|=(const RECT& rect) { ::UnionRect(this, this, &rect); }
  CRect operator+(POINT point) const { CRect r(*this); r.OffsetRect(point); return r; }
  CRect operator-(POINT point) const { CRect r(*this); r.OffsetRect(-point.x, -point.y); return r; }
  CRect operator+(SIZE size) const { CRect r(*this); r.OffsetRect(size); return r; }
  CRect operator-(SIZE size) const { CRect r(*this); r.OffsetRect(-size.cx, -size.cy); return r; }
  CRect operator+(const RECT* lpRect) const { CRect r(*this); r.InflateRect(lpRect); return r; }
  CRect operator-(const RECT* lpRect) const { CRect r(*this); r.DeflateRect(lpRect); return r; }
  CRect operator&(const RECT& rect) const { CRect r; ::IntersectRect(&r, this, &rect); return r; }
  CRect operator|(const RECT& rect) const { CRect r; ::UnionRect(&r, this, &rect); return r; }
};

inline CPoint::CPoint(SIZE initSize) : tagPOINT{initSize.cx, initSize.cy} {}
inline void CPoint::Offset(SIZE size) { Offset(size.cx, size.cy); }
inline void CPoint::operator+=(SIZE size) { Offset(size); }
inline void CPoint::operator-=(SIZE size) { Offset(-size.cx, -size.cy); }
inline CSize CPoint::operator-(POINT point) const { return CSize(x - point.x, y - point.y); }
inline CPoint CPoint::operator+(SIZE size) const { return CPoint(x + size.cx, y + size.cy); }
inline CPoint CPoint::operator-(SIZE size) const { return CPoint(x - size.cx, y - size.cy); }
// Wraps lpRect in a CRect copy and uses its POINT operator, so the caller's rectangle is not
// moved; the pointer must not be null.
inline CRect CPoint::operator+(const RECT* lpRect) const { return CRect(lpRect) + *this; }
inline CRect CPoint::operator-(const RECT* lpRect) const { return CRect(lpRect) - *this; }
