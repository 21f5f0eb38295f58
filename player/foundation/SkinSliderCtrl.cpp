/*
 * Paints a trackbar from a track, a fill and a thumb bitmap, and gives its window the outline of
 * track and thumb together. SetBitmaps keeps the pictures and makes the track's region;
 * ShapeAroundThumb joins a copy of it with the thumb's outline. Painting and shaping both get the
 * thumb's place through FillEnd and ThumbPlace, so the visible thumb and the area that takes
 * presses agree.
 */
#include "SkinSliderCtrl.h"

#include <algorithm>

#include "SkinRegions.h"
#include "SkinSliderGeometry.h"

CSkinSliderCtrl::CSkinSliderCtrl() : CSkinSliderBase(false) {}

CSkinSliderCtrl::~CSkinSliderCtrl() = default;

BOOL CSkinSliderCtrl::SetBitmaps(HBITMAP hTrack, HBITMAP hFill, COLORREF crTransparent, int nMarginLeft,
                                 int nMarginRight, bool bHorizontal) {
  m_track.Reset(hTrack);
  m_crTransparent = crTransparent;
  m_bHorizontal = bHorizontal;
  m_fill.Reset(hFill);
  m_nMarginLeft = nMarginLeft;
  m_nMarginRight = nMarginRight;
  // Without a track the old sizes and shape stay, and Draw paints nothing.
  if (hTrack == nullptr) return TRUE;
  const SIZE track = SkinBitmapSize(hTrack);
  m_nTrackWidth = track.cx;
  m_nTrackHeight = track.cy;
  // A key of 0 means no transparency, so the shape is then the bitmap's whole rectangle.
  m_trackShape.Reset(crTransparent != 0 ? BitmapToRegion(hTrack, crTransparent, 1, TRUE)
                                        : CreateBitmapRectRegion(hTrack));
  ShapeAroundThumb();
  return TRUE;
}

int CSkinSliderCtrl::FillEnd() const {
  return VolumeFillEnd(m_nTrackWidth, m_nMarginLeft, m_nMarginRight, m_nThumbSize, GetPos(), GetRangeMax());
}

POINT CSkinSliderCtrl::ThumbPlace(SIZE thumb) const {
  return VolumeThumbPlace(FillEnd(), thumb.cx, thumb.cy, m_nTrackWidth, m_nTrackHeight, m_nMarginLeft);
}

void CSkinSliderCtrl::ShapeAroundThumb() {
  if (!m_trackShape) return;
  // CombineRgn needs an existing region to write to. Working on a copy keeps m_trackShape free of
  // the thumb for the next place.
  HRGN shape = ::CreateRectRgn(0, 0, 0, 0);
  ::CombineRgn(shape, m_trackShape.Get(), nullptr, RGN_COPY);
  const HBITMAP thumb = CurrentThumb();
  if (m_bHorizontal && thumb != nullptr) {
    const SIZE size = SkinBitmapSize(thumb);
    const POINT place = ThumbPlace(size);
    // As the thumb is drawn: its own key-coloured pixels left out, cut to the track's box.
    HRGN drawn = CreateSkinRegion(thumb, m_crTransparent);
    // The box is in the thumb's own coordinates, before the offset: on a track 100 wide with the
    // thumb at 90, only its first 10 columns count.
    HRGN box = ::CreateRectRgn(0, 0, m_nTrackWidth - place.x, m_nTrackHeight - place.y);
    if (drawn != nullptr) {
      ::CombineRgn(drawn, drawn, box, RGN_AND);
      ::OffsetRgn(drawn, place.x, place.y);
      ::CombineRgn(shape, shape, drawn, RGN_OR);
      ::DeleteObject(drawn);
    }
    ::DeleteObject(box);
  }
  // The hot thumb and moves within a pixel keep the shape: the window is left as it is.
  HRGN now = ::CreateRectRgn(0, 0, 0, 0);
  // GetWindowRgn answers ERROR for a window without a region, so a first shape is applied.
  const bool same = m_hWnd != nullptr && ::GetWindowRgn(m_hWnd, now) != ERROR && ::EqualRgn(now, shape);
  ::DeleteObject(now);
  if (same) {
    ::DeleteObject(shape);
    return;
  }
  // The region is handed over here, so it is not deleted as on the path above.
  ApplyRegion(shape);
}

void CSkinSliderCtrl::Draw(HDC target) {
  if (!m_track || target == nullptr) return;
  CRect client;
  GetClientRect(&client);
  // The layers are put together off screen and copied once, so no half-painted slider shows.
  HDC picture = ::CreateCompatibleDC(target);
  HBITMAP canvas = ::CreateCompatibleBitmap(target, client.Width(), client.Height());
  HGDIOBJ oldCanvas = ::SelectObject(picture, canvas);
  HDC source = ::CreateCompatibleDC(target);
  HGDIOBJ oldSource = ::SelectObject(source, m_track.Get());
  ::BitBlt(picture, 0, 0, m_nTrackWidth, m_nTrackHeight, source, 0, 0, SRCCOPY);
  if (m_bHorizontal) {  // upright, only the track shows
    const int x = FillEnd();
    // The fill covers the track's first x columns unscaled.
    if (m_fill && x > 0) {
      ::SelectObject(source, m_fill.Get());
      ::BitBlt(picture, 0, 0, x, m_nTrackHeight, source, 0, 0, SRCCOPY);
    }
    const SIZE thumb = SkinBitmapSize(CurrentThumb());
    if (thumb.cx > 0) {
      const POINT place = ThumbPlace(thumb);
      DrawThumb(picture, place.x, place.y, std::min<int>(thumb.cx, m_nTrackWidth),
                std::min<int>(thumb.cy, m_nTrackHeight));
    }
  }
  ::BitBlt(target, 0, 0, client.Width(), client.Height(), picture, 0, 0, SRCCOPY);
  ::SelectObject(source, oldSource);
  ::DeleteDC(source);
  ::SelectObject(picture, oldCanvas);
  ::DeleteObject(canvas);
  ::DeleteDC(picture);
}
