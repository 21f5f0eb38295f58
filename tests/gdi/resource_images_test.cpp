// Images from resources: palette bitmaps through LoadBitmapW, icons and
// cursors chosen from their groups, the stock ones, and the player's own.
#include <gtest/gtest.h>

#include "canvas.h"

namespace {

HINSTANCE Program() { return GetModuleHandleW(nullptr); }

// The pixels of a bitmap as 0x00RRGGBB, read through a memory DC.
uint32_t PixelOf(HBITMAP bitmap, int x, int y) {
  // GetPixel needs a DC, so the bitmap is selected into a temporary one. The old object goes back
  // before the DC is deleted, which leaves the bitmap free for the caller to delete or select
  // elsewhere.
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bitmap);
  const COLORREF c = GetPixel(dc, x, y);
  SelectObject(dc, old);
  DeleteDC(dc);
  // A COLORREF keeps red in its low byte, so the channels are put together again with red on top:
  // RGB(0x10, 0x20, 0x30) is 0x00302010 as a COLORREF and comes back as 0x102030.
  return GetRValue(c) << 16 | GetGValue(c) << 8 | GetBValue(c);
}

TEST(ResourceImages, PaletteBitmapsLoadInTheirColours) {
  HBITMAP four = LoadBitmapW(Program(), MAKEINTRESOURCEW(9001));
  ASSERT_NE(four, nullptr);
  BITMAP bm{};
  GetObjectW(four, sizeof(bm), &bm);
  EXPECT_EQ(bm.bmWidth, 5);
  EXPECT_EQ(bm.bmHeight, 3);
  // The palette is resolved on loading: the bitmap has 32 bits a pixel and no longer holds
  // indexes.
  EXPECT_EQ(bm.bmBitsPixel, 32);
  // Colour i of the fixture is RGB(i * 16, 255 - i * 16, i * 8).
  const int indexes[3][5] = {{0, 1, 2, 3, 15}, {4, 5, 6, 7, 8}, {9, 10, 11, 12, 13}};
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) {
      const uint32_t i = indexes[y][x];
      // Index 3, for example, gives red 48, green 207 and blue 24, that is 0x30CF18.
      EXPECT_EQ(PixelOf(four, x, y), (i * 16) << 16 | (255 - i * 16) << 8 | i * 8) << x << "," << y;
    }
  DeleteObject(four);

  // Eight bits with a colour table of three entries.
  HBITMAP eight = LoadBitmapW(Program(), MAKEINTRESOURCEW(9002));
  ASSERT_NE(eight, nullptr);
  // DIB rows are padded to four bytes, so each row of three pixels carries one spare byte. A
  // loader that missed it would shift the second row.
  const uint32_t expected[2][3] = {{0xFF0000, 0x00FF00, 0x0000FF}, {0x0000FF, 0xFF0000, 0x00FF00}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(PixelOf(eight, x, y), expected[y][x]) << x << "," << y;
  DeleteObject(eight);
}

TEST(ResourceImages, IconsTakeTheSystemSizeFromTheirGroup) {
  HICON icon = LoadIconW(Program(), MAKEINTRESOURCEW(9003));
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(LoadIconW(Program(), MAKEINTRESOURCEW(9003)), icon);  // shared
  ICONINFO info{};
  // GetIconInfo hands out new copies of both bitmaps, which the caller must delete after every
  // successful call.
  ASSERT_TRUE(GetIconInfo(icon, &info));
  EXPECT_TRUE(info.fIcon);
  BITMAP bm{};
  GetObjectW(info.hbmColor, sizeof(bm), &bm);
  EXPECT_EQ(bm.bmWidth, 32);  // the 32 x 32 image, not the 16 x 16 one
  EXPECT_EQ(bm.bmHeight, 32);
  // An icon has no hot spot of its own and reports its centre, 32 / 2 = 16.
  EXPECT_EQ(info.xHotspot, 16u);
  // At (10, 3) this is red 80, green 24 and blue 128, or 0x501880.
  EXPECT_EQ(PixelOf(info.hbmColor, 10, 3), static_cast<uint32_t>(10 * 8) << 16 | (3 * 8) << 8 | 128);
  // White in the mask keeps the screen and black lets the colour image through. On row 20 the edge
  // falls between x = 3 and x = 4.
  EXPECT_EQ(PixelOf(info.hbmMask, 3, 20), 0xFFFFFFu);  // masked out
  EXPECT_EQ(PixelOf(info.hbmMask, 4, 20), 0u);
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  EXPECT_TRUE(DestroyIcon(icon));  // shared: it stays
  // This call overwrites both handles in info, so the first pair had to be deleted before it.
  EXPECT_TRUE(GetIconInfo(icon, &info));
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);

  EXPECT_EQ(LoadIconW(Program(), MAKEINTRESOURCEW(9999)), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
  EXPECT_EQ(LoadIconW(nullptr, MAKEINTRESOURCEW(9003)), nullptr);  // no module: stock icons only
}

TEST(ResourceImages, CursorsKeepTheirHotSpotAndStockOnesAreShared) {
  HCURSOR cursor = LoadCursorW(Program(), MAKEINTRESOURCEW(9004));
  ASSERT_NE(cursor, nullptr);
  ICONINFO info{};
  ASSERT_TRUE(GetIconInfo(cursor, &info));
  EXPECT_FALSE(info.fIcon);
  EXPECT_EQ(info.xHotspot, 5u);
  EXPECT_EQ(info.yHotspot, 7u);
  EXPECT_EQ(PixelOf(info.hbmColor, 9, 9), 0xFFFFFFu);  // the diagonal
  // Off the diagonal the colour is black and the mask white. ANDing the screen with white and
  // XORing it with black leaves it unchanged.
  EXPECT_EQ(PixelOf(info.hbmColor, 9, 10), 0u);
  EXPECT_EQ(PixelOf(info.hbmMask, 9, 10), 0xFFFFFFu);
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);

  // A null module selects the system's own cursors. They are shared, so the same id gives the same
  // handle and nothing here destroys them.
  HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
  ASSERT_NE(arrow, nullptr);
  EXPECT_EQ(LoadCursorW(nullptr, IDC_ARROW), arrow);
  EXPECT_NE(LoadCursorW(nullptr, IDC_SIZEWE), arrow);
  EXPECT_NE(LoadCursorW(nullptr, IDC_SIZENS), nullptr);
  EXPECT_NE(LoadIconW(nullptr, IDI_APPLICATION), nullptr);
  EXPECT_NE(LoadIconW(nullptr, IDI_APPLICATION), arrow);  // icons and cursors apart
  EXPECT_EQ(LoadCursorW(nullptr, MAKEINTRESOURCEW(32647)), nullptr);

  // SetCursor returns the cursor it replaces. The first one is kept and put back so that the test
  // leaves the process as it found it.
  const HCURSOR before = SetCursor(arrow);
  EXPECT_EQ(GetCursor(), arrow);
  EXPECT_EQ(SetCursor(cursor), arrow);
  SetCursor(before);
  // A number that was never a cursor handle has to be refused.
  EXPECT_FALSE(DestroyCursor(reinterpret_cast<HCURSOR>(0x1234)));
}

TEST(ResourceImages, ThePlayerCarriesItsIconAndBlankCursor) {
  HICON icon = LoadIconW(Program(), MAKEINTRESOURCEW(128));
  ASSERT_NE(icon, nullptr);
  ICONINFO info{};
  ASSERT_TRUE(GetIconInfo(icon, &info));
  BITMAP bm{};
  GetObjectW(info.hbmColor, sizeof(bm), &bm);
  EXPECT_EQ(bm.bmWidth, 32);
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);

  // Cursor 134 hides the pointer: its mask keeps the screen everywhere.
  HCURSOR blank = LoadCursorW(Program(), MAKEINTRESOURCEW(134));
  ASSERT_NE(blank, nullptr);
  ASSERT_TRUE(GetIconInfo(blank, &info));
  // The steps sample 5 rows by 7 columns, 35 points over the 32 x 32 image. A white mask with
  // black colour is the pair that leaves the screen alone.
  for (int y = 0; y < 32; y += 7)
    for (int x = 0; x < 32; x += 5) {
      EXPECT_EQ(PixelOf(info.hbmMask, x, y), 0xFFFFFFu);
      EXPECT_EQ(PixelOf(info.hbmColor, x, y), 0u);
    }
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
}

TEST(ResourceImages, LoadImageGivesSectionsStretchedMonochromeAndFileBitmaps) {
  // Width and height 0 without LR_DEFAULTSIZE keep the size stored in the resource.
  HBITMAP section =
      static_cast<HBITMAP>(LoadImageW(Program(), MAKEINTRESOURCEW(9002), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
  ASSERT_NE(section, nullptr);
  DIBSECTION ds{};
  // GetObjectW fills a whole DIBSECTION only for a section; for an ordinary bitmap it returns the
  // smaller size of a BITMAP.
  ASSERT_EQ(GetObjectW(section, sizeof(ds), &ds), static_cast<int>(sizeof(ds)));
  EXPECT_NE(ds.dsBm.bmBits, nullptr);  // its bits are the caller's to read
  // The section has 24 bits a pixel although its source has eight and a colour table.
  EXPECT_EQ(ds.dsBm.bmBitsPixel, 24);
  EXPECT_EQ(PixelOf(section, 0, 1), 0x0000FFu);
  DeleteObject(section);

  // Stretched by replication: each source pixel becomes a 2 x 3 block.
  HBITMAP big = static_cast<HBITMAP>(LoadImageW(Program(), MAKEINTRESOURCEW(9002), IMAGE_BITMAP, 6, 6, 0));
  ASSERT_NE(big, nullptr);
  BITMAP bm{};
  GetObjectW(big, sizeof(bm), &bm);
  EXPECT_EQ(bm.bmWidth, 6);
  EXPECT_EQ(bm.bmHeight, 6);
  // Halving x and dividing y by 3 leads back to the 3 x 2 source: (1, 2) comes from (0, 0), (2, 2)
  // from (1, 0) and (5, 3) from (2, 1).
  EXPECT_EQ(PixelOf(big, 1, 2), 0xFF0000u);
  EXPECT_EQ(PixelOf(big, 2, 2), 0x00FF00u);
  EXPECT_EQ(PixelOf(big, 5, 3), 0x00FF00u);
  DeleteObject(big);

  // A .bmp file with the 124-byte header of newer writers.
  const std::u16string fixtures = PelkoUtf8ToUtf16(PELKO_GDI_FIXTURES);
  // With LR_LOADFROMFILE the name is a path, so no module is needed.
  HBITMAP file = static_cast<HBITMAP>(
      LoadImageW(nullptr, (fixtures + u"/v5header.bmp").c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(PixelOf(file, 0, 0), 0x102030u);
  EXPECT_EQ(PixelOf(file, 1, 0), 0xA0B0C0u);
  DeleteObject(file);
  // Monochrome: each colour goes to the nearer of black and white.
  HBITMAP mono = static_cast<HBITMAP>(LoadImageW(nullptr, (fixtures + u"/v5header.bmp").c_str(), IMAGE_BITMAP, 0, 0,
                                                 LR_LOADFROMFILE | LR_MONOCHROME));
  ASSERT_NE(mono, nullptr);
  BITMAP monoBm{};
  GetObjectW(mono, sizeof(monoBm), &monoBm);
  EXPECT_EQ(monoBm.bmBitsPixel, 1);
  // The dark 0x102030 goes to black and the light 0xA0B0C0 to white.
  EXPECT_EQ(PixelOf(mono, 0, 0), 0u);
  EXPECT_EQ(PixelOf(mono, 1, 0), 0xFFFFFFu);
  DeleteObject(mono);
  EXPECT_EQ(LoadImageW(nullptr, (fixtures + u"/missing.bmp").c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  // Bitmap 9001 loads without this flag, so the failure comes from the flag alone: it is refused
  // with an error, not silently ignored.
  EXPECT_EQ(LoadImageW(Program(), MAKEINTRESOURCEW(9001), IMAGE_BITMAP, 0, 0, LR_LOADTRANSPARENT), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
}

TEST(ResourceImages, LoadImageIconsAtASizeSharedOrOwned) {
  HICON small = static_cast<HICON>(LoadImageW(Program(), MAKEINTRESOURCEW(9003), IMAGE_ICON, 16, 16, 0));
  ASSERT_NE(small, nullptr);
  ICONINFO info{};
  ASSERT_TRUE(GetIconInfo(small, &info));
  BITMAP bm{};
  GetObjectW(info.hbmColor, sizeof(bm), &bm);
  EXPECT_EQ(bm.bmWidth, 16);  // the 16 x 16 image this time
  EXPECT_EQ(PixelOf(info.hbmColor, 8, 8), 0xFF0000u);
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  EXPECT_NE(LoadImageW(Program(), MAKEINTRESOURCEW(9003), IMAGE_ICON, 16, 16, 0), small);  // owned: a new one
  // Without LR_SHARED the caller owns the icon, so DestroyIcon really ends it. The shared handle
  // from LoadIconW survives the same call.
  EXPECT_TRUE(DestroyIcon(small));
  EXPECT_FALSE(GetIconInfo(small, &info));  // an owned icon is gone

  // LR_DEFAULTSIZE turns the zero sizes into the system icon size, the one LoadIconW uses, so both
  // calls meet at the same shared handle.
  HANDLE shared = LoadImageW(Program(), MAKEINTRESOURCEW(9003), IMAGE_ICON, 0, 0, LR_SHARED | LR_DEFAULTSIZE);
  EXPECT_EQ(shared, LoadIconW(Program(), MAKEINTRESOURCEW(9003)));
  EXPECT_EQ(LoadImageW(nullptr, IDC_SIZEWE, IMAGE_CURSOR, 0, 0, LR_SHARED), LoadCursorW(nullptr, IDC_SIZEWE));
}

}  // namespace
