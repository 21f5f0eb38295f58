/*
 * Paints a control into a bitmap of its own size, then copies that to the control's place in the
 * parent's picture.
 */
#include "PaintIntoParent.h"

#include "DrawTransparent.h"

void PaintIntoParent(CWnd& control, CDC& parentDC, COLORREF transparent,
                     const std::function<void(CDC& memory, const CRect& place)>& paint) {
  CRect client;
  control.GetClientRect(&client);
  CRect place = client;
  ::MapWindowPoints(control.m_hWnd, ::GetParent(control.m_hWnd), reinterpret_cast<POINT*>(&place), 2);
  CDC memory;
  memory.CreateCompatibleDC(&parentDC);
  CBitmap picture;
  // Made from parentDC, since a fresh memory DC holds a monochrome bitmap and would yield another.
  picture.CreateCompatibleBitmap(&parentDC, client.Width(), client.Height());
  CBitmap* old = memory.SelectObject(&picture);
  paint(memory, place);
  if (transparent != 0)
    DrawTransparent(parentDC.GetSafeHdc(), place.left, place.top, client.Width(), client.Height(),
                    memory.GetSafeHdc(), 0, 0, 0, 0, transparent);
  else
    parentDC.BitBlt(place.left, place.top, client.Width(), client.Height(), &memory, 0, 0, SRCCOPY);
  // A bitmap cannot be deleted while selected, so the old one returns before picture is destroyed.
  memory.SelectObject(old);
}
