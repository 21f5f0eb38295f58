// The panel's seek bar: a track stretched over the whole width, the part
// already buffered, and, while enabled, the played part and the thumb.
#pragma once

#include "SkinSliderBase.h"

class CSkinSliderSearchCtrl : public CSkinSliderBase {
 public:
  CSkinSliderSearchCtrl();
  ~CSkinSliderSearchCtrl() override;

  // Takes the bitmaps (owned from now on; the first 4 columns of each are
  // stretched as strips) and shapes the window. TRUE.
  BOOL SetBitmaps(HBITMAP hTrack, HBITMAP hFill, HBITMAP hBuffer, COLORREF crTransparent, bool bHorizontal);
  // How far the stream is buffered, in slider units.
  void SetBufferPos(int nPos);
  int GetBufferPos() const { return static_cast<int>(m_fBufferPos); }
  int GetThumbHalfWidth() const;

 protected:
  void Draw(HDC target) override;

 private:
  int m_nTrackWidth = 1;
  int m_nTrackHeight = 1;
  UniqueGdiObject<HBITMAP> m_track;
  UniqueGdiObject<HBITMAP> m_fill;
  UniqueGdiObject<HBITMAP> m_buffer;
  float m_fBufferPos = 0;

  afx_msg void OnSize(UINT nType, int cx, int cy);
  DECLARE_MESSAGE_MAP()
};
