// Menu marks of DrawFrameControl: black on white over the whole rectangle,
// the mark's shape by kind; other kinds are refused.
#include <gtest/gtest.h>

#include "canvas.h"

namespace {

struct Marks {
  int black = 0, others = 0;
  RECT box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
};

Marks Draw(UINT state, RECT r) {
  Canvas c(20, 20);
  c.Fill(0x00123456);
  EXPECT_TRUE(DrawFrameControl(c.dc(), &r, DFC_MENU, state));
  Marks m;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) {
      const uint32_t v = c.At(x, y);
      const bool inside = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
      if (!inside) {
        EXPECT_EQ(v, 0x00123456u) << x << "," << y;  // nothing outside the rectangle
      } else if (v == 0) {
        ++m.black;
        m.box = RECT{std::min<LONG>(m.box.left, x), std::min<LONG>(m.box.top, y), std::max<LONG>(m.box.right, x + 1),
                     std::max<LONG>(m.box.bottom, y + 1)};
      } else if (v != 0x00FFFFFF) {
        ++m.others;
      }
    }
  return m;
}

TEST(FrameControls, MenuMarksAreBlackOnWhiteInsideTheRectangle) {
  const RECT r{2, 3, 17, 18};  // 15 x 15, the size of a menu check
  for (UINT state : {DFCS_MENUCHECK, DFCS_MENUBULLET, DFCS_MENUARROW}) {
    const Marks m = Draw(state, r);
    EXPECT_EQ(m.others, 0) << state;
    EXPECT_GT(m.black, 5) << state;
    EXPECT_LT(m.black, 60) << state;  // a mark, not a filled box
    // Centred within a pixel or two.
    EXPECT_NEAR((m.box.left + m.box.right) / 2.0, 9.5, 2.0) << state;
    EXPECT_NEAR((m.box.top + m.box.bottom) / 2.0, 10.5, 2.0) << state;
  }
  const Marks bullet = Draw(DFCS_MENUBULLET, r);
  EXPECT_EQ(bullet.box.right - bullet.box.left, bullet.box.bottom - bullet.box.top);  // round
}

TEST(FrameControls, OnlyMenuMarksAreDrawn) {
  Canvas c(4, 4);
  RECT r{0, 0, 4, 4};
  SetLastError(0);
  EXPECT_FALSE(DrawFrameControl(c.dc(), &r, DFC_BUTTON, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
  EXPECT_FALSE(DrawFrameControl(c.dc(), nullptr, DFC_MENU, DFCS_MENUCHECK));
  EXPECT_FALSE(DrawFrameControl(nullptr, &r, DFC_MENU, DFCS_MENUCHECK));
}

}  // namespace
