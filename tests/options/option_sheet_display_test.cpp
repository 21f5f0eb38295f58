// The option sheet on the interactive display (SDL2 on an X server of the
// test's own): what the screen shows of it is the sheet's picture, and a
// screenshot is left in the test's home for a look.
#include <cstdlib>
#include <filesystem>

#include "OptionsResource.h"
#include "display/framebuffer.h"
#include "options_fixture.h"
#include "screen_capture.h"
#include "sdl_test_support.h"

using namespace options_test;

namespace {

constexpr int kScreenWidth = 800, kScreenHeight = 600;  // as the test's X server is started

class OptionSheetOnScreen : public OptionsTest {};

TEST_F(OptionSheetOnScreen, TheScreenShowsTheSheet) {
  NEED_XVFB();
  OptionsApp().WriteProfileInt(u"Settings\\general", u"active_page", 1);
  COptionSheet sheet(IDS_OPTIONS_CAPTION, nullptr, 0, &ReadyFonts());
  RunSheet(sheet, [&] {
    RECT at;
    GetWindowRect(sheet.m_hWnd, &at);
    ASSERT_LE(at.right, kScreenWidth);
    ASSERT_LE(at.bottom, kScreenHeight);
    ScreenPicture screen;
    int wrong = 0;
    const bool shown = PumpUntil(
        [&] {
          screen = CaptureScreen(TestXvfb().Display(), kScreenWidth, kScreenHeight);
          if (screen.width != kScreenWidth) return false;
          wrong = 0;
          for (int y = at.top; y < at.bottom; ++y)
            for (int x = at.left; x < at.right; ++x) {
              DWORD argb = 0;
              PelkoFramebufferPixel(sheet.m_hWnd, x - at.left, y - at.top, &argb);
              wrong += screen.At(x, y) != (argb & 0xFFFFFF);
            }
          return wrong == 0;
        },
        8000);
    const std::string picture = std::string(std::getenv("HOME")) + "/option_sheet_screen.png";
    WritePng(picture, screen);
    EXPECT_TRUE(shown) << wrong << " pixels differ; the screen is in " << picture;
    // The OSD page's text colour swatch, yellow by default, is on the screen.
    RECT swatch;
    GetWindowRect(Control(sheet.m_pageOSD.m_hWnd, IDC_OSD_FONT_COLOR), &swatch);
    EXPECT_EQ(screen.At((swatch.left + swatch.right) / 2, (swatch.top + swatch.bottom) / 2), 0xFFFF00u);
  });
}

// Dark pixels (text) on the screen within a control.
int InkOnScreen(const ScreenPicture& screen, HWND control) {
  RECT at;
  GetWindowRect(control, &at);
  int ink = 0;
  for (int y = at.top; y < at.bottom; ++y)
    for (int x = at.left; x < at.right; ++x) {
      const uint32_t p = screen.At(x, y);
      ink += ((p >> 16) & 0xFF) < 0x60 && ((p >> 8) & 0xFF) < 0x60 && (p & 0xFF) < 0x60;
    }
  return ink;
}

TEST_F(OptionSheetOnScreen, TheFirstPageIsDrawnAsTheSheetOpens) {
  NEED_XVFB();
  OptionsApp().WriteProfileInt(u"Settings\\general", u"active_page", 0);
  COptionSheet sheet(IDS_OPTIONS_CAPTION, nullptr, 0, &ReadyFonts());
  RunSheet(sheet, [&] {
    ASSERT_NE(sheet.m_pageMain.m_hWnd, nullptr);
    HWND tray = Control(sheet.m_pageMain.m_hWnd, IDC_MAIN_TRAY);
    ScreenPicture screen;
    const bool drawn = PumpUntil(
        [&] {
          screen = CaptureScreen(TestXvfb().Display(), kScreenWidth, kScreenHeight);
          return screen.width == kScreenWidth && InkOnScreen(screen, tray) > 40;
        },
        8000);
    const std::string picture = std::string(std::getenv("HOME")) + "/option_sheet_first_page_screen.png";
    WritePng(picture, screen);
    EXPECT_TRUE(drawn) << "the first page's tray box shows no text; the screen is in " << picture;
  });
}

}  // namespace
