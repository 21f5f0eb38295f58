/*
 * Loads the channel window's skin pictures and gives a row list its shared appearance. The caller
 * owns both image lists and passes them in uncreated; the list control must already have its
 * window, because its client width sets the column width.
 */
#include "ChannelPageLook.h"

#include "SkinResources.h"

namespace {

constexpr COLORREF kTransparent = RGB(255, 0, 255);
constexpr UINT kSliderTrack = 314;
constexpr UINT kSliderThumb = 315;
constexpr UINT kSliderUp = 425;
constexpr UINT kSliderDown = 426;
constexpr UINT kCurrentRow = 413;
constexpr UINT kRowHeightBitmap = 378;

}  // namespace

// The screen's device context is only borrowed for the load and released before the bitmap is
// returned.
HBITMAP LoadChannelPageSkin(UINT id) {
  HDC screen = ::GetDC(nullptr);
  HBITMAP bitmap = LoadSkinBitmap(screen, id);
  ::ReleaseDC(nullptr, screen);
  return bitmap;
}

void DressChannelPageList(CSkinRowListCtrl& list, CImageList& rowHeights, CImageList& rowIcons, UINT rowIconBitmap,
                          int rowIconWidth) {
  // One pixel wide: these images are there for their height, which the list view takes into
  // account for its rows. The list keeps using them, so rowHeights must outlive it.
  rowHeights.Create(kRowHeightBitmap, 1, 0, kTransparent);
  rowIcons.Create(rowIconBitmap, rowIconWidth, 0, kTransparent);
  list.SetImageList(&rowHeights, LVSIL_STATE);
  list.SetRowImageList(&rowIcons);
  list.SetExtendedStyle(list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
  list.CreateScrollSlider(LoadChannelPageSkin(kSliderTrack), LoadChannelPageSkin(kSliderThumb),
                          LoadChannelPageSkin(kSliderUp), LoadChannelPageSkin(kSliderDown));
  list.SetCurrentRowBitmap(LoadChannelPageSkin(kCurrentRow));
  CRect client;
  list.GetClientRect(&client);
  // The column leaves room for the slider, so the slider has to be created before its width is
  // asked for.
  list.InsertColumn(0, u"NO", LVCFMT_LEFT, client.Width() - list.GetSliderWidth());
  list.SetTextColors(0x8D8D8D, 0xFFFFFF);
  list.SetBkColors(0x343434, 0x202020);
  LOGFONTW font{};
  font.lfHeight = 12;
  wcscpy(font.lfFaceName, u"MS PGothic");
  list.SetListFont(&font);
}
