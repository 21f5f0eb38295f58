// Image lists: strips cut into images, the 0xFF00FF mask, and what each way
// of drawing puts on a DC.
#include "control_test.h"

namespace {

// A 32-bit DIB section with its own memory DC, read pixel by pixel.
class Pixels {
 public:
  Pixels(int width, int height, COLORREF fill) : m_width(width) {
    BITMAPINFO info{};
    info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB};
    m_bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&m_bits), nullptr, 0);
    m_dc = CreateCompatibleDC(nullptr);
    m_old = SelectObject(m_dc, m_bitmap);
    for (int i = 0; i < width * height; ++i) m_bits[i] = Bgr(fill);
  }
  ~Pixels() {
    SelectObject(m_dc, m_old);
    DeleteDC(m_dc);
    DeleteObject(m_bitmap);
  }
  void Set(int x, int y, COLORREF c) { m_bits[y * m_width + x] = Bgr(c); }
  COLORREF At(int x, int y) const {
    const uint32_t p = m_bits[y * m_width + x];
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
  }
  HDC dc() const { return m_dc; }
  HBITMAP bitmap() const { return m_bitmap; }

 private:
  static uint32_t Bgr(COLORREF c) { return (uint32_t)GetRValue(c) << 16 | (uint32_t)GetGValue(c) << 8 | GetBValue(c); }
  int m_width;
  uint32_t* m_bits = nullptr;
  HBITMAP m_bitmap = nullptr;
  HDC m_dc = nullptr;
  HGDIOBJ m_old = nullptr;
};

constexpr COLORREF kMagenta = RGB(255, 0, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kGround = RGB(0, 128, 0);

struct DrawRow {
  UINT style;
  COLORREF listBackground;
  COLORREF opaquePixel;  // what image 0's red pixel becomes
  COLORREF keyPixel;     // what its magenta pixel becomes on the green ground
  int line;
};
#define ROW(...) DrawRow{__VA_ARGS__, __LINE__}

TEST(ImageList, MagentaMaskAndTheWaysOfDrawing) {
  // A strip of two 2x2 images: image 0 red with one magenta pixel, image 1 blue
  // with magenta everywhere but its top-left pixel.
  Pixels strip(4, 2, kRed);
  strip.Set(1, 1, kMagenta);
  for (int y = 0; y < 2; ++y)
    for (int x = 2; x < 4; ++x) strip.Set(x, y, x == 2 && y == 0 ? kBlue : kMagenta);
  HIMAGELIST list = ImageList_Create(2, 2, ILC_COLOR24 | ILC_MASK, 2, 1);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(ImageList_AddMasked(list, strip.bitmap(), kMagenta), 0);
  EXPECT_EQ(ImageList_GetImageCount(list), 2);
  int cx = 0, cy = 0;
  ASSERT_TRUE(ImageList_GetIconSize(list, &cx, &cy));
  EXPECT_EQ(cx * 10 + cy, 22);
  ASSERT_TRUE(ImageList_SetOverlayImage(list, 1, 1));

  const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
  const COLORREF blended = RGB((255 + GetRValue(highlight)) / 2, GetGValue(highlight) / 2, GetBValue(highlight) / 2);
  const DrawRow rows[] = {
      ROW(ILD_NORMAL, CLR_NONE, kRed, kGround),
      ROW(ILD_TRANSPARENT, RGB(255, 255, 0), kRed, kGround),
      ROW(ILD_NORMAL, RGB(255, 255, 0), kRed, RGB(255, 255, 0)),
      ROW(ILD_BLEND50 | ILD_TRANSPARENT, CLR_NONE, blended, kGround),
      ROW(ILD_MASK, CLR_NONE, RGB(0, 0, 0), RGB(255, 255, 255)),
  };
  for (const DrawRow& row : rows) {
    SCOPED_TRACE(row.line);
    ImageList_SetBkColor(list, row.listBackground);
    Pixels target(4, 4, kGround);
    ASSERT_TRUE(ImageList_Draw(list, 0, target.dc(), 1, 1, row.style));
    EXPECT_EQ(target.At(1, 1), row.opaquePixel);
    EXPECT_EQ(target.At(2, 2), row.keyPixel);
    EXPECT_EQ(target.At(0, 0), kGround);  // nothing outside the image
  }

  // The overlay lies on top, transparent where its own mask is.
  ImageList_SetBkColor(list, CLR_NONE);
  Pixels target(2, 2, kGround);
  ASSERT_TRUE(ImageList_Draw(list, 0, target.dc(), 0, 0, ILD_TRANSPARENT | INDEXTOOVERLAYMASK(1)));
  EXPECT_EQ(target.At(0, 0), kBlue);
  EXPECT_EQ(target.At(1, 0), kRed);
  EXPECT_EQ(target.At(1, 1), kGround);

  // Bad indexes and handles draw nothing.
  EXPECT_FALSE(ImageList_Draw(list, 2, target.dc(), 0, 0, ILD_NORMAL));
  EXPECT_TRUE(ImageList_Destroy(list));
  EXPECT_FALSE(ImageList_Destroy(list));
  EXPECT_EQ(ImageList_GetImageCount(list), 0);
}

TEST(ImageList, AStripNarrowerThanOneImageAddsNothing) {
  Pixels strip(3, 25, kRed);
  HIMAGELIST list = ImageList_Create(4, 25, ILC_COLOR24 | ILC_MASK, 1, 1);
  EXPECT_EQ(ImageList_AddMasked(list, strip.bitmap(), kMagenta), -1);
  EXPECT_EQ(ImageList_GetImageCount(list), 0);
  // An image as tall as a row: the skinned lists' 1 x 25 row spacer.
  HIMAGELIST spacer = ImageList_Create(1, 25, ILC_COLOR24 | ILC_MASK, 1, 1);
  EXPECT_EQ(ImageList_AddMasked(spacer, strip.bitmap(), kMagenta), 0);
  EXPECT_EQ(ImageList_GetImageCount(spacer), 3);
  ImageList_Destroy(list);
  ImageList_Destroy(spacer);
}

}  // namespace
