#pragma once

#include <afxwin.h>

#include "SkinRowListCtrl.h"

// The look the channel window's pages share: their skin pictures, and the
// row list every list page dresses the same way.

// A skin picture of the channel window, for the screen's format.
HBITMAP LoadChannelPageSkin(UINT id);

// Row height and icons, the slider, the playing row's picture, one column
// across the list, the colours and the font.
void DressChannelPageList(CSkinRowListCtrl& list, CImageList& rowHeights, CImageList& rowIcons, UINT rowIconBitmap,
                          int rowIconWidth);
