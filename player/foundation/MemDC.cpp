/*
 * Draws off screen between constructor and destructor; the target DC must outlive the object,
 * since the destructor still copies into it.
 */
#include "MemDC.h"

CMemDC::CMemDC(CDC* pDC, const CRect& rect) : m_pBitmap(std::make_unique<CBitmap>()), m_pDC(pDC), m_rect(rect) {
  CreateCompatibleDC(pDC);
  m_pBitmap->CreateCompatibleBitmap(pDC, m_rect.Width(), m_rect.Height());
  m_pOldBitmap = SelectObject(m_pBitmap.get());
  SetViewportOrg(-m_rect.left, -m_rect.top);
}

CMemDC::~CMemDC() {
  m_pDC->BitBlt(m_rect.left, m_rect.top, m_rect.Width(), m_rect.Height(), this, m_rect.left, m_rect.top, SRCCOPY);
  // The bitmap is deleted after this body, and GDI does not delete one that is still selected.
  SelectObject(m_pOldBitmap);
}
