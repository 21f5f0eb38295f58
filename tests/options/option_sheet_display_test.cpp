// The option sheet on the interactive display (SDL2 on an X server of the
// test's own): what the screen shows of it is the sheet's picture, also as a
// person changes each control of each page, and screenshots are left in the
// test's home for a look.
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "OptionsResource.h"
#include "base/unicode.h"
#include "display/framebuffer.h"
#include "commdlg/choose_color.h"
#include "options_fixture.h"
#include "screen_capture.h"
#include "sdl_test_support.h"
#include "shell/browsefolder.h"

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

// How a person changes a control once.
enum class Change {
  kClick,  // a box, a radio or a button
  kAsk,    // a button whose colour or folder box answers
  kStep,   // the up arrow of a spin box
  kSlide,  // a click on a slider's track, right of its thumb
  kType,   // a click into the field, its text selected and typed over
  kDrop,   // the list opened, then its other item chosen
};

struct ControlChange {
  int page;
  int id;
  Change how;
  int line;
};
#define ROW(page, id, how) ControlChange{page, id, Change::how, __LINE__}

std::string HomeFile(const std::string& name) { return std::string(std::getenv("HOME")) + "/" + name; }

bool Xdotool(std::vector<std::string> args) {
  args.insert(args.begin(), "xdotool");
  return RunTool(args).exitCode == 0;
}

void ClickAt(int x, int y) {
  ASSERT_TRUE(Xdotool({"mousemove", "--sync", std::to_string(x), std::to_string(y), "click", "1"}));
}

RECT ScreenRect(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  return r;
}

bool InAny(const std::vector<RECT>& rects, int x, int y) {
  for (const RECT& r : rects)
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
  return false;
}

// Pixels of the sheet where the screen differs from the sheet's framebuffer,
// outside `skip` (screen rectangles).
int DifferingFromSheet(HWND sheet, const ScreenPicture& screen, const std::vector<RECT>& skip) {
  const RECT at = ScreenRect(sheet);
  int wrong = 0;
  for (int y = std::max(0L, (long)at.top); y < std::min((long)kScreenHeight, (long)at.bottom); ++y)
    for (int x = std::max(0L, (long)at.left); x < std::min((long)kScreenWidth, (long)at.right); ++x) {
      if (InAny(skip, x, y)) continue;
      DWORD argb = 0;
      PelkoFramebufferPixel(sheet, x - at.left, y - at.top, &argb);
      wrong += screen.At(x, y) != (argb & 0xFFFFFF);
    }
  return wrong;
}

// Once the screen shows what the sheet painted, the page painted afresh,
// with every control on it, must be what the screen showed: a control that
// lost its pixels comes back in the fresh picture. Returns the screen.
ScreenPicture ExpectPageWhole(HWND sheet, HWND page, const std::vector<RECT>& skip, const std::string& what) {
  ScreenPicture screen;
  int behind = 0;
  const bool caughtUp = PumpUntil(
      [&] {
        screen = CaptureScreen(TestXvfb().Display(), kScreenWidth, kScreenHeight);
        if (screen.width != kScreenWidth) return false;
        behind = DifferingFromSheet(sheet, screen, skip);
        return behind == 0;
      },
      8000);
  if (!caughtUp) {
    ADD_FAILURE() << what << ": the screen never showed the sheet (" << behind << " pixels differ)";
    return screen;
  }
  InvalidateRect(page, nullptr, TRUE);
  UpdateWindow(page);
  const int lost = DifferingFromSheet(sheet, screen, skip);
  if (lost != 0) {
    const std::string shown = HomeFile("option_page_lost_" + what + ".png");
    const std::string fresh = HomeFile("option_page_fresh_" + what + ".png");
    WritePng(shown, screen);
    PelkoSaveWindowImage(sheet, PelkoUtf8ToUtf16(fresh).c_str());
    ADD_FAILURE() << what << ": " << lost << " pixels of the page were missing on the screen (" << shown
                  << ", painted afresh: " << fresh << ")";
  }
  return screen;
}

// What the change leaves to wait for: a control that took the click has the
// focus and no longer the pointer; a box was answered; a spin box's field
// and a slider's position read something new.
std::function<bool()> ChangeDone(HWND control, Change how, const int& answers) {
  if (how == Change::kStep) {
    HWND field = (HWND)SendMessageW(control, UDM_GETBUDDY, 0, 0);
    return [field, before = WindowText(field)] { return WindowText(field) != before; };
  }
  if (how == Change::kSlide)
    return [control, before = SendMessageW(control, TBM_GETPOS, 0, 0)] {
      return SendMessageW(control, TBM_GETPOS, 0, 0) != before;
    };
  if (how == Change::kAsk) return [&answers, before = answers] { return answers > before; };
  return [control] { return GetFocus() == control && GetCapture() == nullptr; };
}

// Every page of the sheet stays whole on the screen while a person changes
// each of its controls once: ticks the boxes, picks the radios, presses the
// buttons (their colour and folder boxes answered), steps the spin boxes,
// slides the sliders, types in the fields and chooses from the lists. Only
// the changed control and an open list are left out of the comparison: the
// focus frame and caret sit there.
TEST_F(OptionSheetOnScreen, EveryPageStaysWholeWhileItsControlsChange) {
  NEED_XVFB();
  const ControlChange changes[] = {
      ROW(0, IDC_MAIN_USE_SCREEN_MODE, kClick),
      ROW(0, IDC_MAIN_TRAY, kClick),
      ROW(0, IDC_MAIN_SCREEN_MODE, kDrop),
      ROW(0, IDC_MAIN_PLAY_AT_START, kClick),
      ROW(0, IDC_MAIN_REC_FOLDER, kType),
      ROW(0, IDC_MAIN_REC_BROWSE, kAsk),
      ROW(0, IDC_MAIN_CAPTURE_FOLDER, kType),
      ROW(0, IDC_MAIN_CAPTURE_BROWSE, kAsk),
      ROW(0, IDC_MAIN_SHOW_MESSAGES, kClick),
      ROW(1, IDC_OSD_FONT, kDrop),
      ROW(1, IDC_OSD_ON_IMAGE, kClick),
      ROW(1, IDC_OSD_SIZE, kType),
      ROW(1, IDC_OSD_SIZE_SPIN, kStep),
      ROW(1, IDC_OSD_BOLD, kClick),
      ROW(1, IDC_OSD_FONT_COLOR_CHANGE, kAsk),
      ROW(1, IDC_OSD_OUTLINE_TYPE, kDrop),
      ROW(1, IDC_OSD_ALIASING, kDrop),
      ROW(1, IDC_OSD_OUTLINE_COLOR_CHANGE, kAsk),
      ROW(1, IDC_OSD_SIDE_MARGIN, kType),
      ROW(1, IDC_OSD_SIDE_MARGIN_SPIN, kStep),
      ROW(1, IDC_OSD_UPPER_MARGIN, kType),
      ROW(1, IDC_OSD_UPPER_MARGIN_SPIN, kStep),
      ROW(1, IDC_OSD_DURATION, kType),
      ROW(1, IDC_OSD_DURATION_SPIN, kStep),
      ROW(1, IDC_OSD_ON_OVERLAY, kClick),
      ROW(2, IDC_VIDEO_BRIGHTNESS_DOWN, kClick),
      ROW(2, IDC_VIDEO_BRIGHTNESS, kSlide),
      ROW(2, IDC_VIDEO_BRIGHTNESS_UP, kClick),
      ROW(2, IDC_VIDEO_CONTRAST_DOWN, kClick),
      ROW(2, IDC_VIDEO_CONTRAST, kSlide),
      ROW(2, IDC_VIDEO_CONTRAST_UP, kClick),
      ROW(2, IDC_VIDEO_SATURATION_DOWN, kClick),
      ROW(2, IDC_VIDEO_SATURATION, kSlide),
      ROW(2, IDC_VIDEO_SATURATION_UP, kClick),
      ROW(2, IDC_VIDEO_RESET, kClick),
      ROW(3, IDC_SYSTEM_COLORKEY, kDrop),
      ROW(3, IDC_SYSTEM_COLORKEY_OTHER, kAsk),
      ROW(3, IDC_SYSTEM_STOP_SCREEN_SAVER, kClick),
      ROW(3, IDC_SYSTEM_TIMESHIFT, kType),
      ROW(3, IDC_SYSTEM_TIMESHIFT_SPIN, kStep),
      ROW(3, IDC_SYSTEM_AMP, kDrop),
  };
  const std::string folder = HomeFile("chosen folder");
  std::filesystem::create_directories(folder);
  const std::u16string chosen((LPCTSTR)WinPathOf(folder));
  int answers = 0;
  PelkoSetBrowseFolderPolicy([&](const PelkoBrowseFolderRecord&) {
    ++answers;
    return PelkoBrowseFolderAnswer{true, chosen};
  });
  PelkoSetChooseColorPolicy([&](const PelkoChooseColorRecord& dialog) {
    ++answers;
    PelkoChooseColorAnswer answer;
    answer.ok = true;
    answer.color = dialog.initial ^ 0x00FF8040;
    return answer;
  });
  OptionsApp().WriteProfileInt(u"Settings\\general", u"active_page", 0);
  COptionSheet sheet(IDS_OPTIONS_CAPTION, nullptr, 0, &ReadyFonts());
  RunSheet(sheet, [&] {
    // Each page's screen as it is shown and after its changes, for a look.
    const auto keep = [](int page, const char* when, const ScreenPicture& screen) {
      WritePng(HomeFile("option_page" + std::to_string(page) + "_" + when + "_screen.png"), screen);
    };
    keep(0, "shown", ExpectPageWhole(sheet.m_hWnd, sheet.GetPage(0)->m_hWnd, {}, "page0"));
    ScreenPicture changed;
    int shown = 0;
    for (const ControlChange& change : changes) {
      SCOPED_TRACE(testing::Message() << "row at line " << change.line);
      if (change.page != shown) {
        keep(shown, "changed", changed);
        RECT tab{};
        sheet.GetTabControl()->GetItemRect(change.page, &tab);
        POINT at{(tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2};
        ::ClientToScreen(sheet.GetTabControl()->m_hWnd, &at);
        ClickAt(at.x, at.y);
        ASSERT_TRUE(PumpUntil([&] { return sheet.GetActiveIndex() == change.page; }, 8000));
        shown = change.page;
        keep(shown, "shown",
             ExpectPageWhole(sheet.m_hWnd, sheet.GetPage(shown)->m_hWnd, {}, "page" + std::to_string(shown)));
      }
      HWND page = sheet.GetPage(shown)->m_hWnd;
      HWND control = Control(page, change.id);
      ASSERT_NE(control, nullptr);
      const RECT place = ScreenRect(control);
      const int middleX = (place.left + place.right) / 2, middleY = (place.top + place.bottom) / 2;
      const std::string what = "page" + std::to_string(shown) + "_control" + std::to_string(change.id);
      const std::function<bool()> done = ChangeDone(control, change.how, answers);
      switch (change.how) {
        case Change::kClick:
        case Change::kAsk: ClickAt(middleX, middleY); break;
        case Change::kStep: ClickAt(middleX, place.top + 3); break;
        case Change::kSlide: ClickAt(place.right - 6, middleY); break;
        case Change::kType: {
          ClickAt(middleX, middleY);
          ASSERT_TRUE(PumpUntil(done, 8000));
          // The whole field typed over: a number field takes only numbers of its range.
          const std::u16string before = WindowText(control);
          const std::string digit = before == u"7" ? "6" : "7";
          ASSERT_TRUE(Xdotool({"key", "--delay", "30", "End", "shift+Home"}));
          ASSERT_TRUE(Xdotool({"type", "--delay", "30", digit}));
          ASSERT_TRUE(PumpUntil([&] { return WindowText(control) != before; }, 8000));
          break;
        }
        case Change::kDrop: {
          const LRESULT before = SendMessageW(control, CB_GETCURSEL, 0, 0);
          ClickAt(place.left + 10, middleY);
          HWND list = nullptr;
          ASSERT_TRUE(PumpUntil(
              [&] {
                list = FindWindowW(u"ComboLBox", nullptr);
                return list != nullptr && IsWindowVisible(list);
              },
              8000));
          ExpectPageWhole(sheet.m_hWnd, page, {place, ScreenRect(list)}, what + "_open");
          // The list shows the chosen item; its first row is another one
          // unless the first item is the chosen one.
          const int row = before == 0 ? 1 : 0;
          const int height = (int)SendMessageW(control, CB_GETITEMHEIGHT, 0, 0);
          POINT at{10, row * height + height / 2};
          ::ClientToScreen(list, &at);
          ClickAt(at.x, at.y);
          ASSERT_TRUE(PumpUntil(
              [&] {
                return !SendMessageW(control, CB_GETDROPPEDSTATE, 0, 0) &&
                       SendMessageW(control, CB_GETCURSEL, 0, 0) != before;
              },
              8000));
          break;
        }
      }
      ASSERT_TRUE(PumpUntil(done, 8000)) << what << " did not take the change";
      changed = ExpectPageWhole(sheet.m_hWnd, page, {place}, what);
    }
    keep(shown, "changed", changed);
  });
}

}  // namespace
