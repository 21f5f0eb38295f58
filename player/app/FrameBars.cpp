/*
 * Loads the frame's bitmaps, derives the frame's measurements from them and draws the bars and
 * side borders with GDI. Pictures are converted to the display's format once, at loading, and
 * FrameBitmaps then owns them. MetricsOf reads the loaded pieces, so it has to run after both
 * loaders and with the same kind as the bottom pieces. PaintFrameBars composes bars and controls
 * in memory before it copies them out, which avoids flicker.
 */
#include "FrameBars.h"

#include "FrameLayout.h"
#include "SkinResources.h"

namespace {

// The caller owns the returned handle; it is null when the resource can't be loaded.
HBITMAP Plain(UINT id) {
  return static_cast<HBITMAP>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0,
                                         LR_CREATEDIBSECTION));
}

// A null or unreadable bitmap gives 0 x 0, which Prepared and MetricsOf take as "no picture".
SIZE SizeOf(HBITMAP bitmap) {
  BITMAP info{};
  if (bitmap == nullptr || GetObjectW(bitmap, sizeof info, &info) == 0) return SIZE{0, 0};
  return SIZE{info.bmWidth, info.bmHeight};
}

// Copies the whole bitmap to (x, y), or stretches it over width x height.
void Put(HDC dc, HDC source, HBITMAP bitmap, int x, int y, int width = -1, int height = -1) {
  // A missing piece is skipped, so the other pieces still draw.
  if (bitmap == nullptr) return;
  const SIZE size = SizeOf(bitmap);
  HGDIOBJ old = SelectObject(source, bitmap);
  // A negative width, the default, selects the unscaled copy. With a width given, a zero width or
  // height draws nothing.
  if (width < 0) {
    BitBlt(dc, x, y, size.cx, size.cy, source, 0, 0, SRCCOPY);
  } else if (width > 0 && height > 0) {
    StretchBlt(dc, x, y, width, height, source, 0, 0, size.cx, size.cy, SRCCOPY);
  }
  // A bitmap can be selected into one DC at a time and can't be deleted while selected, so the DC
  // gets its old bitmap back.
  SelectObject(source, old);
}

// The loaded picture copied into a bitmap of the display's format, so that
// painting copies pixels without converting each one; the loaded one goes.
HBITMAP Prepared(HDC dc, HBITMAP loaded) {
  const SIZE size = SizeOf(loaded);
  if (loaded == nullptr || size.cx <= 0) return loaded;
  // The dc must be a window or screen DC: a fresh memory DC holds a monochrome bitmap, and a
  // bitmap compatible with it would lose the colours.
  HBITMAP prepared = CreateCompatibleBitmap(dc, size.cx, size.cy);
  HDC from = CreateCompatibleDC(dc);
  HDC to = CreateCompatibleDC(dc);
  // If a GDI object can't be made, the loaded picture is kept as it is. It still draws, just with
  // a conversion at each copy.
  if (prepared == nullptr || from == nullptr || to == nullptr) {
    if (prepared != nullptr) DeleteObject(prepared);
    if (from != nullptr) DeleteDC(from);
    if (to != nullptr) DeleteDC(to);
    return loaded;
  }
  HGDIOBJ oldFrom = SelectObject(from, loaded);
  HGDIOBJ oldTo = SelectObject(to, prepared);
  BitBlt(to, 0, 0, size.cx, size.cy, from, 0, 0, SRCCOPY);
  SelectObject(from, oldFrom);
  SelectObject(to, oldTo);
  DeleteDC(from);
  DeleteDC(to);
  // The loaded handle is used up here, and the caller owns the returned one instead. That is why
  // the calls can be nested inside Reset.
  DeleteObject(loaded);
  return prepared;
}

}  // namespace

bool FrameBitmaps::Loaded() const {
  // The inner plate, the side borders and the strip are not required, because Put skips the
  // missing ones.
  return topLeft && topMiddle && topRight && bottomLeft && bottomMiddle && bottomRight;
}

void LoadTopAndSideBitmaps(FrameBitmaps& b, HDC dc) {
  b.topLeft.Reset(Prepared(dc, Plain(171)));
  b.topMiddle.Reset(Prepared(dc, LoadSkinBitmap(dc, 330)));
  b.topRight.Reset(Prepared(dc, Plain(173)));
  b.innerLeft.Reset(Prepared(dc, LoadSkinBitmap(dc, 375)));
  b.innerRight.Reset(Prepared(dc, LoadSkinBitmap(dc, 374)));
  b.leftBorder.Reset(Prepared(dc, Plain(370)));
  b.rightBorder.Reset(Prepared(dc, Plain(369)));
  b.strip.Reset(Prepared(dc, Plain(373)));
}

void LoadBottomBitmapsFor(FrameBitmaps& b, int kind, HDC dc) {
  if (kind == kLayoutCompact) {
    b.bottomLeft.Reset(Prepared(dc, Plain(397)));
    b.bottomMiddle.Reset(Prepared(dc, Plain(399)));
    b.bottomRight.Reset(Prepared(dc, Plain(398)));
    // The same picture is loaded a second time because each holder owns its own handle.
    b.innerMiddle.Reset(Prepared(dc, Plain(399)));
  } else {
    b.bottomLeft.Reset(Prepared(dc, Plain(355)));
    b.bottomMiddle.Reset(Prepared(dc, Plain(412)));
    b.bottomRight.Reset(Prepared(dc, Plain(356)));
    b.innerMiddle.Reset(Prepared(dc, LoadSkinBitmap(dc, 376)));
  }
}

FrameMetrics MetricsOf(const FrameBitmaps& b, int kind) {
  // Starts from the stated sizes and replaces each one whose bitmap was loaded. If bottomRight is
  // missing in the compact kind, for example, bottom stays 32 and bottomRight stays 302.
  FrameMetrics m = kind == kLayoutCompact ? kCompactFrameMetrics : kFullFrameMetrics;
  auto take = [](int& field, HBITMAP bitmap, bool width) {
    const SIZE size = SizeOf(bitmap);
    if (size.cx > 0) field = width ? size.cx : size.cy;
  };
  take(m.top, b.topMiddle.Get(), false);
  take(m.topLeft, b.topLeft.Get(), true);
  take(m.topRight, b.topRight.Get(), true);
  take(m.bottom, b.bottomRight.Get(), false);
  take(m.bottomLeft, b.bottomLeft.Get(), true);
  take(m.bottomRight, b.bottomRight.Get(), true);
  take(m.innerLeft, b.innerLeft.Get(), true);
  take(m.innerRight, b.innerRight.Get(), true);
  take(m.left, b.leftBorder.Get(), true);
  take(m.right, b.rightBorder.Get(), true);
  return m;
}

void DrawFrameBarPieces(HDC dc, int kind, int W, int H, const FrameMetrics& m, const FrameBitmaps& b) {
  HDC source = CreateCompatibleDC(dc);
  if (source == nullptr) return;
  if (kind == kLayoutCompact) {
    Put(dc, source, b.bottomLeft.Get(), 0, 0);
    // The middle fills what the ends leave: at W = 800 with the stated metrics, 800 - 302 - 41 =
    // 457 pixels from x = 41.
    Put(dc, source, b.bottomMiddle.Get(), m.bottomLeft, 0, W - m.bottomRight - m.bottomLeft, m.bottom);
    Put(dc, source, b.bottomRight.Get(), W - m.bottomRight, 0);
  } else {
    const int y = H - m.bottom;
    Put(dc, source, b.topLeft.Get(), 0, 0);
    Put(dc, source, b.topRight.Get(), W - m.topRight, 0);
    Put(dc, source, b.topMiddle.Get(), m.topLeft, 0, W - m.topRight - m.topLeft, m.top);
    Put(dc, source, b.bottomLeft.Get(), 0, y);
    Put(dc, source, b.bottomRight.Get(), W - m.bottomRight, y);
    Put(dc, source, b.bottomMiddle.Get(), m.bottomLeft, y, W - m.bottomRight - m.bottomLeft, m.bottom);
    // The inner plate is drawn over the stretched middle, so it comes after it. With the stated
    // metrics it needs W - 9 - 328 >= 56, that is W >= 393.
    if (W - m.bottomRight - m.bottomLeft >= kInnerPlateMinimum) {
      Put(dc, source, b.innerLeft.Get(), m.bottomLeft, y);
      Put(dc, source, b.innerRight.Get(), W - m.bottomRight - m.innerRight, y);
      Put(dc, source, b.innerMiddle.Get(), m.bottomLeft + m.innerLeft, y,
          W - m.bottomRight - m.innerRight - m.bottomLeft - m.innerLeft, m.bottom);
    }
  }
  DeleteDC(source);
}

void DrawSideBorderPieces(HDC dc, int W, int H, bool docked, const FrameMetrics& m, const FrameBitmaps& b) {
  HDC source = CreateCompatibleDC(dc);
  if (source == nullptr) return;
  // The borders span the space between the bars: H = 600 with the stated metrics gives 600 - 62 -
  // 23 = 515.
  const int height = H - m.bottom - m.top;
  Put(dc, source, b.leftBorder.Get(), 0, m.top, m.left, height);
  Put(dc, source, b.rightBorder.Get(), W - m.right, m.top, m.right, height);
  // The strip stands left of the right border and of a docked channel window: at W = 1000 its x is
  // 982, or 741 when docked.
  Put(dc, source, b.strip.Get(), W - (docked ? kDockedChannelWidth : 0) - m.right - kChannelStripWidth, m.top,
      kChannelStripWidth, height);
  DeleteDC(source);
}

bool PaintFrameBars(HDC dc, int kind, int W, int H, const FrameMetrics& m, const FrameBitmaps& b,
                    const std::function<void(HDC memory)>& paintControls) {
  if (!b.Loaded() || W <= 0 || H <= 0) return false;
  HDC memory = CreateCompatibleDC(dc);
  if (memory == nullptr) return false;
  UniqueGdiObject<HBITMAP> canvas(CreateCompatibleBitmap(dc, W, H));
  if (!canvas) {
    DeleteDC(memory);
    return false;
  }
  HGDIOBJ old = SelectObject(memory, canvas.Get());
  DrawFrameBarPieces(memory, kind, W, H, m, b);
  // The callback runs while the canvas is selected and the bars are already on it, so the controls
  // land on top.
  if (paintControls) paintControls(memory);
  if (kind == kLayoutCompact) {
    BitBlt(dc, 0, 0, W, H, memory, 0, 0, SRCCOPY);
  } else {
    // Just the two bars are copied. The canvas between them was never drawn and holds undefined
    // pixels, and the window's middle belongs to the picture.
    BitBlt(dc, 0, 0, W, m.top, memory, 0, 0, SRCCOPY);
    BitBlt(dc, 0, H - m.bottom, W, m.bottom, memory, 0, H - m.bottom, SRCCOPY);
  }
  SelectObject(memory, old);
  DeleteDC(memory);
  return true;
}
