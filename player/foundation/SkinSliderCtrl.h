// The panel's volume slider: a track, the filled part left of the thumb and
// the thumb, shaped by the track and the thumb where it is.
#pragma once

#include "SkinSliderBase.h"

class CSkinSliderCtrl : public CSkinSliderBase {
 public:
  CSkinSliderCtrl();
  ~CSkinSliderCtrl() override;

  // Takes the bitmaps (owned from now on) and shapes the window by the track. TRUE.
  BOOL SetBitmaps(HBITMAP hTrack, HBITMAP hFill, COLORREF crTransparent, int nMarginLeft, int nMarginRight,
                  bool bHorizontal);

 protected:
  void Draw(HDC target) override;
  // The track is a few pixels high at its low end, where the thumb stands out of it.
  void ShapeAroundThumb() override;

 private:
  int m_nTrackWidth = 1;
  int m_nTrackHeight = 1;
  UniqueGdiObject<HBITMAP> m_track;
  UniqueGdiObject<HBITMAP> m_fill;
  UniqueGdiObject<HRGN> m_trackShape;
  int m_nMarginLeft = 0;
  int m_nMarginRight = 0;

  int FillEnd() const;
  // The thumb's top-left for its size, on the track.
  POINT ThumbPlace(SIZE thumb) const;
};
