#include "SkinBackground.h"

void SkinBackground::Drop() {
  // The DC lets go of the picture before the bitmap goes.
  if (m_dc.GetSafeHdc() != nullptr) m_dc.DeleteDC();
  m_bitmap.DeleteObject();
}

void SkinBackground::CopyFrom(CWnd& control, CBitmap* picture) {
  Drop();
  if (picture == nullptr || picture->GetSafeHandle() == nullptr) return;
  BITMAP info{};
  if (!picture->GetObject(sizeof info, &info)) return;
  // Copied by drawing, so that row padding and pixel formats take care of themselves.
  CClientDC client(&control);
  CDC source;
  source.CreateCompatibleDC(&client);
  CBitmap* oldSource = source.SelectObject(picture);
  m_bitmap.CreateCompatibleBitmap(&client, info.bmWidth, info.bmHeight);
  m_dc.CreateCompatibleDC(&client);
  m_dc.SelectObject(&m_bitmap);
  m_dc.BitBlt(0, 0, info.bmWidth, info.bmHeight, &source, 0, 0, SRCCOPY);
  source.SelectObject(oldSource);
}

void SkinBackground::FillClient(CWnd& control, COLORREF colour) {
  Drop();
  CRect client;
  control.GetClientRect(&client);
  CClientDC dc(&control);
  m_bitmap.CreateCompatibleBitmap(&dc, client.Width(), client.Height());
  m_dc.CreateCompatibleDC(&dc);
  m_dc.SelectObject(&m_bitmap);
  m_dc.FillSolidRect(&client, colour);
}

void SkinBackground::Draw(HDC dc, int width, int height) const {
  if (!Exists()) return;
  ::BitBlt(dc, 0, 0, width, height, m_dc.GetSafeHdc(), 0, 0, SRCCOPY);
}
