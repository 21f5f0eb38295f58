// A memory DC standing in for another DC over a rectangle: drawing goes into
// a bitmap and reaches the target in one copy when the object goes away, so
// a picture built in steps never flickers.
#pragma once

#include <afxwin.h>

#include <memory>

class CMemDC : public CDC {
 public:
  // Coordinates drawn into the memory DC are those of pDC.
  CMemDC(CDC* pDC, const CRect& rect);
  ~CMemDC() override;
  CMemDC(const CMemDC&) = delete;
  CMemDC& operator=(const CMemDC&) = delete;

 private:
  std::unique_ptr<CBitmap> m_pBitmap;
  CBitmap* m_pOldBitmap = nullptr;
  CDC* m_pDC;
  CRect m_rect;
};
