/*
 * Builds a window region from a bitmap by scanning its pixels row by row and gathering each run of
 * wanted pixels as a rectangle one pixel high. BitmapToRegion copies the frame into a 32-bit DIB
 * to read it, and RectangleBatch collects the runs and turns them into regions piece by piece.
 * CreateSkinRegion chooses between this scan and the plain bitmap rectangle.
 */
#include "SkinRegions.h"

#include <cstring>

namespace {

constexpr DWORD kRectsPerStep = 100;
// ExtCreateRegion is given at most this many rectangles at once.
constexpr DWORD kRectsPerRegion = 2000;

// Rectangles gathered in a movable global block behind an RGNDATAHEADER.
class RectangleBatch {
 public:
  RectangleBatch() {
    // When this allocation fails the capacity stays 0, and Valid must be asked before Add or
    // FlushInto is called.
    m_memory = GlobalAlloc(GMEM_MOVEABLE, sizeof(RGNDATAHEADER) + kRectsPerStep * sizeof(RECT));
    if (m_memory != nullptr) m_capacity = kRectsPerStep;
    Restart();
  }
  ~RectangleBatch() {
    if (m_memory != nullptr) GlobalFree(m_memory);
  }
  RectangleBatch(const RectangleBatch&) = delete;
  RectangleBatch& operator=(const RectangleBatch&) = delete;

  bool Valid() const { return m_memory != nullptr; }
  DWORD Count() const { return m_header.nCount; }

  bool Add(int left, int top, int right, int bottom) {
    if (m_header.nCount == m_capacity) {
      HGLOBAL grown = GlobalReAlloc(m_memory, sizeof(RGNDATAHEADER) + (m_capacity + kRectsPerStep) * sizeof(RECT),
                                    GMEM_MOVEABLE);
      // A failed GlobalReAlloc leaves the old block in place, so m_memory is replaced only on
      // success and the destructor still frees the right one.
      if (grown == nullptr) return false;
      m_memory = grown;
      m_capacity += kRectsPerStep;
    }
    // The block is locked only while it is written, since a movable block has to be unlocked for
    // GlobalReAlloc to move it. No pointer into it may be kept between calls.
    auto* data = static_cast<RGNDATA*>(GlobalLock(m_memory));
    RECT* rects = reinterpret_cast<RECT*>(data->Buffer);
    rects[m_header.nCount++] = RECT{left, top, right, bottom};
    GlobalUnlock(m_memory);
    RECT& bound = m_header.rcBound;
    if (left < bound.left) bound.left = left;
    if (top < bound.top) bound.top = top;
    if (right > bound.right) bound.right = right;
    if (bottom > bound.bottom) bound.bottom = bottom;
    return true;
  }

  // ORs the gathered rectangles into result (or makes them the result) and
  // starts a new batch.
  bool FlushInto(HRGN& result) {
    auto* data = static_cast<RGNDATA*>(GlobalLock(m_memory));
    // The header is kept in the member while rectangles are added and reaches the block only here,
    // with the final count and bounds.
    data->rdh = m_header;
    HRGN part = ExtCreateRegion(nullptr, sizeof(RGNDATAHEADER) + m_capacity * sizeof(RECT), data);
    GlobalUnlock(m_memory);
    Restart();
    if (part == nullptr) return false;
    if (result == nullptr) {
      result = part;
      return true;
    }
    // CombineRgn copies the rectangles, so part is freed afterwards. The first part is instead
    // handed over as the result and must not be freed.
    CombineRgn(result, result, part, RGN_OR);
    DeleteObject(part);
    return true;
  }

 private:
  void Restart() {
    // The bounds start inside out, left and top at the largest value and right and bottom at 0, so
    // the first rectangle added sets all four.
    m_header = RGNDATAHEADER{sizeof(RGNDATAHEADER), RDH_RECTANGLES, 0, 0, {0x7FFFFFFF, 0x7FFFFFFF, 0, 0}};
  }

  HGLOBAL m_memory = nullptr;
  DWORD m_capacity = 0;
  RGNDATAHEADER m_header{};
};

}  // namespace

HRGN CreateBitmapRectRegion(HBITMAP hBitmap) {
  if (hBitmap == nullptr) return nullptr;
  BITMAP info{};
  if (GetObjectW(hBitmap, sizeof info, &info) == 0) return nullptr;
  return CreateRectRgn(0, 0, info.bmWidth, info.bmHeight);
}

HRGN BitmapToRegion(HBITMAP hBitmap, COLORREF crKey, int nFrames, BOOL bExcludeKey) {
  if (hBitmap == nullptr) return nullptr;
  BITMAP info{};
  if (GetObjectW(hBitmap, sizeof info, &info) == 0) return nullptr;
  HDC imageDC = CreateCompatibleDC(nullptr);
  if (imageDC == nullptr) return nullptr;
  // A strip 96 pixels wide with 3 frames gives 32; frame counts below 2 mean the whole width.
  const int width = info.bmWidth / (nFrames > 1 ? nFrames : 1);
  const int height = info.bmHeight;

  BITMAPINFO dibInfo{};
  dibInfo.bmiHeader = {sizeof(BITMAPINFOHEADER), width, height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(imageDC, &dibInfo, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (dib == nullptr || bits == nullptr) {
    if (dib != nullptr) DeleteObject(dib);
    DeleteDC(imageDC);
    return nullptr;
  }
  HGDIOBJ oldDib = SelectObject(imageDC, dib);
  HDC sourceDC = CreateCompatibleDC(imageDC);
  HRGN result = nullptr;
  RectangleBatch batch;
  if (sourceDC != nullptr && batch.Valid()) {
    HGDIOBJ oldSource = SelectObject(sourceDC, hBitmap);
    BitBlt(imageDC, 0, 0, width, height, sourceDC, 0, 0, SRCCOPY);
    SelectObject(sourceDC, oldSource);
    // GDI may still hold the BitBlt in its batch; the bits must not be read directly before it is
    // flushed.
    GdiFlush();

    const BYTE keyRed = GetRValue(crKey), keyGreen = GetGValue(crKey), keyBlue = GetBValue(crKey);
    const size_t stride = (size_t(width) * 32 + 31) / 32 * 4;
    auto qualifies = [&](const BYTE* pixel) {
      // DIB pixels lie in memory as blue, green, red and a fourth byte, which is left out of the
      // comparison. With bExcludeKey TRUE a pixel of the key colour gives true != true, so it does
      // not qualify.
      const bool matches = pixel[0] == keyBlue && pixel[1] == keyGreen && pixel[2] == keyRed;
      return matches != static_cast<bool>(bExcludeKey);
    };
    bool ok = true;
    // Bottom-up DIB: the top row is the last one in memory.
    for (int y = 0; y < height && ok; ++y) {
      const BYTE* row = static_cast<const BYTE*>(bits) + size_t(height - 1 - y) * stride;
      for (int x = 0; x < width && ok; ++x) {
        // With K for key pixels cut away, the row K X X K X gives the runs 1 to 3 and 4 to 5,
        // right edge exclusive. The loop's own ++x then steps over the pixel that ended the run,
        // already known not to qualify.
        const int start = x;
        while (x < width && qualifies(row + size_t(x) * 4)) ++x;
        if (x == start) continue;
        ok = batch.Add(start, y, x, y + 1);
        if (ok && batch.Count() == kRectsPerRegion) ok = batch.FlushInto(result);
      }
    }
    if (ok) ok = batch.FlushInto(result);
    // A region missing some of its rectangles is never returned: after a failure the parts joined
    // so far are dropped.
    if (!ok && result != nullptr) {
      DeleteObject(result);
      result = nullptr;
    }
  }
  if (sourceDC != nullptr) DeleteDC(sourceDC);
  // The DIB has to be selected out of the DC first, because DeleteObject fails on a bitmap that is
  // still selected.
  SelectObject(imageDC, oldDib);
  DeleteObject(dib);
  DeleteDC(imageDC);
  return result;
}

HRGN CreateSkinRegion(HBITMAP hBitmap, COLORREF crTransparent) {
  if (hBitmap == nullptr) return nullptr;
  // Key 0 is also the COLORREF of black, so black cannot be cut away through here; BitmapToRegion
  // accepts it like any other key.
  if (crTransparent == 0) return CreateBitmapRectRegion(hBitmap);
  return BitmapToRegion(hBitmap, crTransparent, 1, TRUE);
}
