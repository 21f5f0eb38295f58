// A skinned control's copy of the picture behind it, held selected in a
// memory DC compatible with the control's, so that its painting can blend
// into the skin.
#pragma once

#include <afxwin.h>

class SkinBackground {
 public:
  SkinBackground() = default;
  SkinBackground(const SkinBackground&) = delete;
  SkinBackground& operator=(const SkinBackground&) = delete;
  ~SkinBackground() { Drop(); }

  // A copy of picture (which stays the caller's); null only drops the copy.
  void CopyFrom(CWnd& control, CBitmap* picture);
  // The control's client area filled with colour.
  void FillClient(CWnd& control, COLORREF colour);
  void Drop();
  bool Exists() const { return m_dc.GetSafeHdc() != nullptr; }
  // Copies width x height from (0, 0) to dc at (0, 0); nothing without a copy.
  void Draw(HDC dc, int width, int height) const;

 private:
  CDC m_dc;
  CBitmap m_bitmap;
};
