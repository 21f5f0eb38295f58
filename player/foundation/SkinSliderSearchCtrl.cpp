/*
 * Paints a trackbar by stretching narrow strips of its bitmaps to the client's width at the time,
 * one layer over another in a memory bitmap that is copied out once. The height comes from the
 * track bitmap instead. SetBitmaps measures the client area, so the window must exist before it is
 * called.
 */
#include "SkinSliderSearchCtrl.h"

#include <algorithm>

#include "SkinRegions.h"
#include "SkinSliderGeometry.h"

namespace {

constexpr int kStripColumns = 4;

// Stretches the first columns of bitmap over (x, 0, width, height) of dc.
void Strip(HDC dc, HDC source, HBITMAP bitmap, int x, int width, int height) {
  // StretchBlt mirrors a picture for a negative width, which a buffered part longer than the bar
  // would give for the rest of the track.
  if (bitmap == nullptr || width <= 0) return;
  ::SelectObject(source, bitmap);
  const SIZE size = SkinBitmapSize(bitmap);
  ::StretchBlt(dc, x, 0, width, height, source, 0, 0, std::min<int>(kStripColumns, size.cx), size.cy, SRCCOPY);
}

}  // namespace

BEGIN_MESSAGE_MAP(CSkinSliderSearchCtrl, CSkinSliderBase)
  ON_WM_SIZE()
END_MESSAGE_MAP()

CSkinSliderSearchCtrl::CSkinSliderSearchCtrl() : CSkinSliderBase(true) {}

CSkinSliderSearchCtrl::~CSkinSliderSearchCtrl() = default;

BOOL CSkinSliderSearchCtrl::SetBitmaps(HBITMAP hTrack, HBITMAP hFill, HBITMAP hBuffer, COLORREF crTransparent,
                                       bool bHorizontal) {
  m_track.Reset(hTrack);
  m_crTransparent = crTransparent;
  m_bHorizontal = bHorizontal;
  m_fill.Reset(hFill);
  m_buffer.Reset(hBuffer);
  CRect client;
  GetClientRect(&client);
  if (hTrack != nullptr) {
    m_nTrackWidth = client.Width();
    m_nTrackHeight = SkinBitmapSize(hTrack).cy;
  }
  if (crTransparent != 0 && hTrack != nullptr) {
    // This shape has the bitmap's own size; it is not stretched with the strips.
    ApplyRegion(BitmapToRegion(hTrack, crTransparent, 1, TRUE));
  } else {
    m_nTrackWidth = client.Width();
    ApplyRegion(::CreateRectRgn(0, 0, client.Width(), client.Height()));
  }
  return TRUE;
}

// Only stores the value: the new length shows at the next painting.
void CSkinSliderSearchCtrl::SetBufferPos(int nPos) { m_fBufferPos = static_cast<float>(nPos); }

int CSkinSliderSearchCtrl::GetThumbHalfWidth() const { return m_nThumbSize / 2; }

// A resized bar takes its full new rectangle as shape, also in place of one cut out by the key
// colour.
void CSkinSliderSearchCtrl::OnSize(UINT, int cx, int cy) { ApplyRegion(::CreateRectRgn(0, 0, cx, cy)); }

void CSkinSliderSearchCtrl::Draw(HDC target) {
  if (!m_track || target == nullptr) return;
  CRect client;
  GetClientRect(&client);
  const int width = client.Width();
  const int height = m_nTrackHeight;
  const int max = GetRangeMax();
  HDC picture = ::CreateCompatibleDC(target);
  HBITMAP canvas = ::CreateCompatibleBitmap(target, width, height);
  HGDIOBJ oldCanvas = ::SelectObject(picture, canvas);
  HDC source = ::CreateCompatibleDC(target);
  // Strip leaves its bitmap selected in source, so the first one is kept here to be put back at
  // the end.
  HGDIOBJ oldSource = ::GetCurrentObject(source, OBJ_BITMAP);

  // Position 30 of 120 on a width of 400 gives 100 buffered pixels.
  const int buffered = SeekBufferEnd(m_fBufferPos, max, width);
  if (m_buffer && buffered != 0) {
    Strip(picture, source, m_buffer.Get(), 0, buffered, height);
    Strip(picture, source, m_track.Get(), buffered, width - buffered, height);
  } else {
    // Without a buffer bitmap the strip is 10 pixels wider than the canvas, which cuts them off.
    Strip(picture, source, m_track.Get(), 0, m_buffer ? width : width + 10, height);
  }
  if (IsWindowEnabled()) {
    if (m_bHorizontal) {
      // x is also the thumb's centre: width 410, thumb size 10 and position 25 of 100 give 5 + 100
      // = 105.
      const int x = SeekFillEnd(width, m_nThumbSize, GetPos(), max);
      Strip(picture, source, m_fill.Get(), 0, x, height);
      const SIZE thumb = SkinBitmapSize(CurrentThumb());
      if (thumb.cx > 0)
        DrawThumb(picture, x - thumb.cx / 2, std::max<int>(0, (height - thumb.cy) / 2), thumb.cx, thumb.cy);
    } else if (m_fill) {
      // Upright, the lowest rows are copied from the same rows of the fill, unscaled: height 200
      // at half the range takes rows 100 to 199.
      const int filled = SeekFillHeight(height, GetPos(), max);
      ::SelectObject(source, m_fill.Get());
      ::BitBlt(picture, 0, height - filled, m_nTrackWidth, filled, source, 0, height - filled, SRCCOPY);
    }
  }
  ::BitBlt(target, 0, 0, width, height, picture, 0, 0, SRCCOPY);
  ::SelectObject(source, oldSource);
  ::DeleteDC(source);
  ::SelectObject(picture, oldCanvas);
  ::DeleteObject(canvas);
  ::DeleteDC(picture);
}
