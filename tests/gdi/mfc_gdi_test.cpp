// The MFC drawing wrappers: rectangle arithmetic, GDI objects that own their
// handles, CDC over memory and window DCs, and the paint cycle's CPaintDC.
#include <gtest/gtest.h>

#include <afxwin.h>

#include "canvas.h"

namespace {

// Ownership is tested with raw handles: a test keeps the handle, lets the wrapper go and asks
// GetObjectType, where 0 means the object no longer exists. Wrappers built directly delete what
// they hold, while those from FromHandle own nothing and last until DeleteTempMap or
// AfxDeleteTempWindows. Drawing is read back through GetPixel, Canvas memory or
// PelkoFramebufferPixel. The rectangle cases need no DC and run on plain values.
TEST(MfcGeometry, RectArithmetic) {
  CRect r(10, 20, 50, 60);
  EXPECT_EQ(r.Width(), 40);
  EXPECT_EQ(r.Height(), 40);
  EXPECT_EQ(r.CenterPoint(), CPoint(30, 40));
  EXPECT_TRUE(r.PtInRect(CPoint(10, 20)));
  EXPECT_FALSE(r.PtInRect(CPoint(50, 40)));  // right and bottom edges are outside
  EXPECT_FALSE(r.PtInRect(CPoint(30, 60)));

  // Only left and top change, so the rectangle grows to 50 by 60 instead of moving.
  r.TopLeft() = CPoint(0, 0);  // references into the rectangle
  EXPECT_EQ(r, CRect(0, 0, 50, 60));
  r.DeflateRect(1, 2);
  EXPECT_EQ(r, CRect(1, 2, 49, 58));
  // Each side moves outwards by its own amount: 1 - 1, 2 - 2, 49 + 3, 58 + 4.
  r.InflateRect(1, 2, 3, 4);
  EXPECT_EQ(r, CRect(0, 0, 52, 62));
  r.OffsetRect(CPoint(5, -5));
  EXPECT_EQ(r, CRect(5, -5, 57, 57));
  r.MoveToXY(0, 0);
  EXPECT_EQ(r, CRect(0, 0, 52, 62));

  struct Case {
    RECT a, b, intersection, united, subtracted;
    BOOL overlaps;
  };
  // Subtraction must leave a rectangle, so it cuts only where b spans a completely in one
  // direction. The corner overlap in the first row leaves a whole; in the third, b covers the full
  // width down to 4, leaving {0, 4, 10, 10}.
  const Case cases[] = {
      {{0, 0, 10, 10}, {5, 5, 15, 15}, {5, 5, 10, 10}, {0, 0, 15, 15}, {0, 0, 10, 10}, TRUE},
      {{0, 0, 10, 10}, {20, 20, 30, 30}, {0, 0, 0, 0}, {0, 0, 30, 30}, {0, 0, 10, 10}, FALSE},
      {{0, 0, 10, 10}, {0, 0, 10, 4}, {0, 0, 10, 4}, {0, 0, 10, 10}, {0, 4, 10, 10}, TRUE},   // top strip cut off
      {{0, 0, 10, 10}, {6, -5, 20, 20}, {6, 0, 10, 10}, {0, -5, 20, 20}, {0, 0, 6, 10}, TRUE},  // right side cut off
      {{0, 0, 10, 10}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 10, 10}, {0, 0, 10, 10}, FALSE},     // empty side left out
  };
  for (const Case& c : cases) {
    CRect out;
    EXPECT_EQ(out.IntersectRect(&c.a, &c.b), c.overlaps);
    EXPECT_EQ(out, CRect(c.intersection));
    EXPECT_EQ(CRect(c.a) & c.b, CRect(c.intersection));
    EXPECT_EQ(CRect(c.a) | c.b, CRect(c.united));
    out.SubtractRect(&c.a, &c.b);
    EXPECT_EQ(out, CRect(c.subtracted));
  }

  CRect inverted(10, 10, 0, 0);
  // A negative width or height counts as empty until NormalizeRect swaps the sides.
  EXPECT_TRUE(inverted.IsRectEmpty());
  inverted.NormalizeRect();
  EXPECT_EQ(inverted, CRect(0, 0, 10, 10));
  EXPECT_EQ(CPoint(7, 9) - CPoint(2, 3), CSize(5, 6));
  EXPECT_EQ(CPoint(1, 1) + CSize(2, 3), CPoint(3, 4));
  // The two halves are read as signed 16-bit values, low half first, so -3 survives the packing.
  EXPECT_EQ(CPoint(MAKELPARAM(-3, 4)), CPoint(-3, 4));
  // CRect adds no data of its own, so its address can stand in for a RECT pointer.
  EXPECT_EQ(sizeof(CRect), sizeof(RECT));
}

TEST(MfcGdiObjects, OwnTheirHandlesAndWrapOthers) {
  HGDIOBJ handle;
  {
    CBrush brush(RGB(1, 2, 3));
    handle = brush.GetSafeHandle();
    ASSERT_NE(handle, nullptr);
    EXPECT_FALSE(brush.CreateSolidBrush(RGB(0, 0, 0)));  // already holds one
    LOGBRUSH log{};
    EXPECT_EQ(brush.GetLogBrush(&log), static_cast<int>(sizeof(log)));
    EXPECT_EQ(log.lbColor, RGB(1, 2, 3));
  }
  EXPECT_EQ(GetObjectType(handle), 0u);  // deleted with its owner

  CPen pen;
  ASSERT_TRUE(pen.CreatePen(PS_SOLID, 1, RGB(9, 9, 9)));
  // After this the CPen deletes nothing, and the test has to delete the pen itself further down.
  HPEN raw = static_cast<HPEN>(pen.Detach());
  EXPECT_EQ(GetObjectType(raw), static_cast<DWORD>(OBJ_PEN));  // detached: still alive

  // FromHandle: one wrapper per handle, of the handle's own kind, owning nothing.
  CGdiObject* wrapper = CGdiObject::FromHandle(raw);
  ASSERT_NE(wrapper, nullptr);
  EXPECT_EQ(wrapper, CPen::FromHandle(raw));
  EXPECT_TRUE(wrapper->IsKindOf(RUNTIME_CLASS(CPen)));
  EXPECT_TRUE(CGdiObject::FromHandle(GetStockObject(DEFAULT_GUI_FONT))->IsKindOf(RUNTIME_CLASS(CFont)));
  EXPECT_EQ(CGdiObject::FromHandle(nullptr), nullptr);
  // Deletes the wrapper objects only. The wrapper pointer must not be used after this, while the
  // pen itself lives on.
  CGdiObject::DeleteTempMap();
  EXPECT_EQ(GetObjectType(raw), static_cast<DWORD>(OBJ_PEN));
  DeleteObject(raw);

  CFont font;
  ASSERT_TRUE(font.CreatePointFont(90, u"MS UI Gothic"));
  LOGFONT log{};
  font.GetLogFont(&log);
  // The size is in tenths of a point: 9 * 96 / 72 = 12, negative because it gives the character
  // height and not the cell height.
  EXPECT_EQ(log.lfHeight, -12);  // 9 pt at 96 dpi

  CRgn a, b, both;
  ASSERT_TRUE(a.CreateRectRgn(0, 0, 10, 10));
  ASSERT_TRUE(b.CreateRectRgn(20, 0, 30, 10));
  // CombineRgn writes into an existing region, so the target is created first, empty.
  ASSERT_TRUE(both.CreateRectRgn(0, 0, 0, 0));
  EXPECT_EQ(both.CombineRgn(&a, &b, RGN_OR), COMPLEXREGION);
  EXPECT_TRUE(both.PtInRegion(25, 5));
  EXPECT_FALSE(both.PtInRegion(15, 5));
  CRect box;
  both.GetRgnBox(&box);
  // The bounding box spans the gap between the parts, although (15, 5) in that gap is not in the
  // region.
  EXPECT_EQ(box, CRect(0, 0, 30, 10));

  CBitmap bitmap;
  EXPECT_FALSE(bitmap.LoadBitmap(60000));  // no such resource
  ASSERT_TRUE(bitmap.CreateBitmap(5, 3, 1, 32, nullptr));
  BITMAP bm{};
  bitmap.GetBitmap(&bm);
  EXPECT_EQ(bm.bmWidth, 5);
  EXPECT_EQ(bm.bmHeight, 3);
}

TEST(MfcDC, DrawsOnAMemoryDCAndRestoresWhatItReplaced) {
  CDC screen;
  ASSERT_TRUE(screen.CreateCompatibleDC(nullptr));
  CBitmap bitmap;
  // A compatible bitmap of a fresh memory DC would be monochrome; the screen's is 32 bpp.
  CClientDC desktop(nullptr);
  ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&desktop, 6, 5));
  CBitmap* old = screen.SelectObject(&bitmap);
  ASSERT_NE(old, nullptr);
  EXPECT_TRUE(old->IsKindOf(RUNTIME_CLASS(CBitmap)));

  screen.FillSolidRect(0, 0, 6, 5, RGB(0, 0, 0));
  // The white strips stop one pixel short, so the top-right and bottom-left corners are grey.
  screen.Draw3dRect(CRect(0, 0, 6, 5), RGB(255, 255, 255), RGB(128, 128, 128));
  EXPECT_EQ(screen.GetBkColor(), RGB(128, 128, 128));  // FillSolidRect leaves its colour
  // Top-left edges white, bottom-right edges grey, corners as GDI paints them.
  const char* expected[] = {
      "WWWWWG",
      "W....G",
      "W....G",
      "W....G",
      "GGGGGG",
  };
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 6; ++x) {
      const COLORREF c = screen.GetPixel(x, y);
      // Any other colour becomes '?', which matches no expected character.
      const char seen = c == RGB(255, 255, 255) ? 'W' : c == RGB(128, 128, 128) ? 'G' : c == 0 ? '.' : '?';
      EXPECT_EQ(seen, expected[y][x]) << x << "," << y;
    }

  CPen pen(PS_SOLID, 1, RGB(255, 0, 0));
  CPen* oldPen = screen.SelectObject(&pen);
  screen.MoveTo(1, 2);
  // MoveTo returns the position before the move; the first call only makes that position known.
  EXPECT_EQ(screen.MoveTo(1, 2), CPoint(1, 2));
  screen.LineTo(4, 2);
  EXPECT_EQ(screen.GetPixel(3, 2), RGB(255, 0, 0));
  EXPECT_EQ(screen.GetPixel(4, 2), 0u);  // end point excluded
  EXPECT_EQ(screen.GetCurrentPosition(), CPoint(4, 2));
  // The old pen goes back because the local pen is destroyed before the DC, and must not be
  // selected then.
  screen.SelectObject(oldPen);

  // Even an empty string has the height of a line.
  EXPECT_EQ(screen.GetTextExtent(CString(u"")), CSize(0, screen.GetTextExtent(u"x", 1).cy));
  EXPECT_GT(screen.GetTextExtent(CString(u"字幕")).cx, 0);

  screen.SelectObject(old);
  HDC handle = screen.GetSafeHdc();
  EXPECT_EQ(CDC::FromHandle(handle), CDC::FromHandle(handle));
  CDC::DeleteTempMap();  // temporary wrappers never delete their DC
  EXPECT_EQ(GetObjectType(handle), static_cast<DWORD>(OBJ_MEMDC));
  EXPECT_TRUE(screen.DeleteDC());
  EXPECT_EQ(GetObjectType(handle), 0u);
  // The first call left the wrapper without a handle, so there is nothing to delete.
  EXPECT_FALSE(screen.DeleteDC());
}

TEST(MfcDC, BlitsBetweenWrappedDCs) {
  Canvas source(4, 4), target(4, 4);
  source.Fill(0x11223344);
  target.Fill(0);
  // These wrappers own nothing, so the canvases still delete their own DCs.
  CDC* src = CDC::FromHandle(source.dc());
  CDC* dst = CDC::FromHandle(target.dc());
  ASSERT_TRUE(dst->BitBlt(1, 1, 2, 2, src, 0, 0, SRCCOPY));
  EXPECT_EQ(target.At(1, 1), 0x11223344u);  // all four bytes between 32 bpp surfaces
  EXPECT_EQ(target.At(0, 0), 0u);
  EXPECT_EQ(target.At(3, 3), 0u);
  // A single source pixel is spread over the whole target, so the corner that stayed 0 above now
  // changes.
  ASSERT_TRUE(dst->StretchBlt(0, 0, 4, 4, src, 0, 0, 1, 1, SRCCOPY));
  EXPECT_EQ(target.At(3, 3), 0x11223344u);
}

LRESULT CALLBACK PaintingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) {
    // The constructor begins the paint and the destructor ends it, which validates the window.
    // Without that, WM_PAINT would keep coming back.
    CPaintDC dc(CWnd::FromHandle(hwnd));
    CRect client;
    GetClientRect(hwnd, &client);
    CBrush green(RGB(0, 255, 0));
    dc.FillRect(&client, &green);
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

TEST(MfcDC, PaintAndClientDCsDrawIntoTheWindow) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = PaintingProc;
  wc.lpszClassName = u"PelkoMfcPainting";
  RegisterClassW(&wc);
  HWND hwnd = CreateWindowExW(0, u"PelkoMfcPainting", u"", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr,
                              nullptr, nullptr);
  ASSERT_NE(hwnd, nullptr);
  // Delivers WM_PAINT directly to the window procedure, so no message loop is needed before the
  // pixel is read.
  UpdateWindow(hwnd);
  DWORD pixel = 0;
  ASSERT_TRUE(PelkoFramebufferPixel(hwnd, 5, 5, &pixel));
  EXPECT_EQ(pixel & 0xFFFFFF, 0x00FF00u);
  RECT update;
  EXPECT_FALSE(GetUpdateRect(hwnd, &update, FALSE));  // the destructor ended the paint

  {
    // The block ends the DC's life, and so releases it, before the pixel is read.
    CClientDC dc(CWnd::FromHandle(hwnd));
    dc.FillSolidRect(2, 2, 1, 1, RGB(0, 0, 255));
  }
  ASSERT_TRUE(PelkoFramebufferPixel(hwnd, 2, 2, &pixel));
  EXPECT_EQ(pixel & 0xFFFFFF, 0x0000FFu);
  DestroyWindow(hwnd);
  AfxDeleteTempWindows();

  EXPECT_THROW(
      {
        try {
          // The window is destroyed, so no DC can be had and the constructor throws. MFC
          // exceptions are thrown as pointers: the handler frees the object, then throws an int
          // for EXPECT_THROW to match.
          CClientDC gone(CWnd::FromHandle(hwnd));
        } catch (CResourceException* e) {
          e->Delete();
          throw 1;
        }
      },
      int);
  AfxDeleteTempWindows();
}

}  // namespace
