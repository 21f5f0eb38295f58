// The panel's volume slider: a track, the filled part left of the thumb and
// the thumb, shaped by the track.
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

 private:
  int m_nTrackWidth = 1;
  int m_nTrackHeight = 1;
  UniqueGdiObject<HBITMAP> m_track;
  UniqueGdiObject<HBITMAP> m_fill;
  int m_nMarginLeft = 0;
  int m_nMarginRight = 0;
};
