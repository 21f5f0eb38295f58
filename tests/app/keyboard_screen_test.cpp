// The player on a real X screen without a window manager, used with xdotool
// as a new user would: after a tooltip, the context menu closed with Esc and
// the option sheet opened and closed, Down still goes to the next channel;
// the signal meter lights as many bars as the reception is good.
#include <gtest/gtest.h>

#include <commctrl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "ChannelLookup.h"
#include "FrameLayout.h"
#include "OptionsResource.h"
#include "SkinButton.h"
#include "display/framebuffer.h"
#include "engine_test_support.h"
#include "screen_capture.h"
#include "sdl_test_support.h"
#include "shell_test_support.h"

namespace {

constexpr int kScreenWidth = 800, kScreenHeight = 600;  // the size sdl_test_support starts Xvfb with
constexpr int kPatienceMs = 20000;
constexpr uint32_t kLitBar = 0x58D888;  // the skin's green

std::string HomeFile(const std::string& name) { return std::string(std::getenv("HOME")) + "/" + name; }

void Xdotool(const std::vector<std::string>& args) {
  std::vector<std::string> command{"xdotool"};
  command.insert(command.end(), args.begin(), args.end());
  RunTool(command);
}

void PointAt(HWND control) {
  RECT at{};
  GetWindowRect(control, &at);
  Xdotool({"mousemove", "--sync", std::to_string((at.left + at.right) / 2), std::to_string((at.top + at.bottom) / 2)});
}

// The screen the user sees once the frame (outside the moving picture) shows
// what the window's framebuffer holds; kept as <name>_screen.png.
ScreenPicture FrameOnScreen(CMenuWnd* window, const std::string& name) {
  const HWND hwnd = window->m_hWnd;
  RECT at{};
  GetWindowRect(hwnd, &at);
  HRGN shape = CreateRectRgn(0, 0, 0, 0);
  const bool shaped = GetWindowRgn(hwnd, shape) != ERROR;
  const RECT picture = window->VideoRect();
  ScreenPicture screen;
  int wrong = 0;
  const bool matched = shell_test::PumpUntil([&] {
    ScreenPicture now = CaptureScreen(TestXvfb().Display(), kScreenWidth, kScreenHeight);
    if (now.width != kScreenWidth) return false;
    screen = std::move(now);
    wrong = 0;
    for (int y = 0; y < at.bottom - at.top; ++y)
      for (int x = 0; x < at.right - at.left; ++x) {
        const POINT p{x, y};
        if ((shaped && !PtInRegion(shape, x, y)) || PtInRect(&picture, p)) continue;
        DWORD argb = 0;
        PelkoFramebufferPixel(hwnd, x, y, &argb);
        // The clock's digits may turn between the two reads.
        wrong += screen.At(at.left + x, at.top + y) != (argb & 0xFFFFFF);
      }
    return wrong <= 60;
  }, 8000);
  DeleteObject(shape);
  WritePng(HomeFile(name + "_screen.png"), screen);
  EXPECT_TRUE(matched) << name << ": " << wrong << " frame pixels differ from the framebuffer";
  return screen;
}

// Dark pixels (text) on the screen within a control.
int InkOnScreen(const ScreenPicture& screen, HWND control) {
  RECT at{};
  GetWindowRect(control, &at);
  int ink = 0;
  for (int y = std::max<int>(at.top, 0); y < std::min<int>(at.bottom, kScreenHeight); ++y)
    for (int x = std::max<int>(at.left, 0); x < std::min<int>(at.right, kScreenWidth); ++x) {
      const uint32_t p = screen.At(x, y);
      ink += ((p >> 16) & 0xFF) < 0x60 && ((p >> 8) & 0xFF) < 0x60 && (p & 0xFF) < 0x60;
    }
  return ink;
}

class PlayerKeyboardOnScreen : public testing::Test {
 protected:
  static void SetUpTestSuite() { LiveEnvironment::Register(); }
  static void TearDownTestSuite() { LiveEnvironment::Unregister(); }
  void SetUp() override { LiveEnvironment::PlaySampleBroadcast(); }
  void TearDown() override {
    if (shell_test::App().GetMainWndHandle() != nullptr) shell_test::ClosePlayer();
  }

  CMenuWnd* StartOnAStation() {
    // The region's channels are there from the start: no scan question waits.
    HKEY general = nullptr;
    RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Pelko\\Settings\\general", 0, nullptr, 0, KEY_WRITE, nullptr,
                    &general, nullptr);
    const DWORD region = 31;
    RegSetValueExW(general, u"region", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&region), sizeof region);
    RegCloseKey(general);
    CMenuWnd* window = shell_test::StartPlayer();
    if (window == nullptr) return nullptr;
    shell_test::KeepPlaylistInHome(window);
    const int index = app_test::StationIndex(kStationKHz);
    if (index < 0) return nullptr;
    window->OnChannelCommand(ID_CHANNEL_FIRST + index);
    return window;
  }

  // Down typed on the desktop tunes the next channel; the screen shows the frame.
  void DownChangesTheChannel(CMenuWnd* window, const std::string& after) {
    const int before = window->m_nLastChannel;
    Xdotool({"key", "Down"});
    EXPECT_TRUE(shell_test::PumpUntil([&] { return window->m_nLastChannel != before; }, 5000))
        << "Down did not reach the player " << after;
    FrameOnScreen(window, "keyboard_" + after);
  }
};

TEST_F(PlayerKeyboardOnScreen, DownChangesTheChannelAfterATooltipTheContextMenuAndTheOptions) {
  NEED_XVFB();
  CMenuWnd* window = StartOnAStation();
  ASSERT_NE(window, nullptr);
  DownChangesTheChannel(window, "at_start");

  // Hovering a button until its tip shows.
  PointAt(window->FrameButton(kOptionsButton)->m_hWnd);
  Xdotool({"mousemove_relative", "--sync", "1", "1"});
  HWND tip = nullptr;
  ASSERT_TRUE(shell_test::PumpUntil([&] {
    tip = FindWindowW(TOOLTIPS_CLASSW, nullptr);
    while (tip != nullptr && !IsWindowVisible(tip)) tip = FindWindowExW(nullptr, tip, TOOLTIPS_CLASSW, nullptr);
    return tip != nullptr;
  }, 10000)) << "no tip showed";
  WritePng(HomeFile("keyboard_tooltip_screen.png"), CaptureScreen(TestXvfb().Display(), kScreenWidth, kScreenHeight));
  DownChangesTheChannel(window, "after_tooltip");

  // The context menu, opened on the picture and closed with Esc.
  std::atomic<bool> menuShown{false}, menuStayed{false};
  std::thread hand([&] {
    for (int i = 0; i < 600 && FindWindowW(u"#32768", nullptr) == nullptr; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    menuShown = FindWindowW(u"#32768", nullptr) != nullptr;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Xdotool({"key", "Escape"});
    // A menu the key did not reach is closed from its queue, so that the run goes on.
    for (int i = 0; i < 30 && FindWindowW(u"#32768", nullptr) != nullptr; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (HWND still = FindWindowW(u"#32768", nullptr)) {
      menuStayed = true;
      PostMessageW(still, WM_KEYDOWN, VK_ESCAPE, 0);
    }
  });
  const RECT picture = window->VideoRect();
  POINT middle{(picture.left + picture.right) / 2, (picture.top + picture.bottom) / 2};
  ClientToScreen(window->m_hWnd, &middle);
  Xdotool({"mousemove", "--sync", std::to_string(middle.x), std::to_string(middle.y), "click", "3"});
  const bool closed = shell_test::PumpUntil([&] { return menuShown && FindWindowW(u"#32768", nullptr) == nullptr; }, 8000);
  hand.join();
  EXPECT_TRUE(menuShown) << "no context menu";
  ASSERT_TRUE(closed && !menuStayed) << "Esc did not close the context menu";
  DownChangesTheChannel(window, "after_context_menu");

  // The option sheet, opened with its button and closed with Esc.
  std::atomic<bool> sheetShown{false}, sheetStayed{false}, firstPageDrawn{false};
  ScreenPicture sheetScreen;
  std::thread user([&] {
    HWND sheet = nullptr;
    for (int i = 0; i < 200 && sheet == nullptr; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      HWND active = GetForegroundWindow();
      if (active != nullptr && active != window->m_hWnd && IsWindowVisible(active)) sheet = active;
    }
    sheetShown = sheet != nullptr;
    // Its first page ("一般") is drawn as it opens: the tray box's text is on the screen.
    HWND tray = nullptr;
    for (HWND page = sheet != nullptr ? GetWindow(sheet, GW_CHILD) : nullptr; page != nullptr && tray == nullptr;
         page = GetWindow(page, GW_HWNDNEXT))
      tray = GetDlgItem(page, IDC_MAIN_TRAY);
    for (int i = 0; i < 300 && !firstPageDrawn; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      sheetScreen = CaptureScreen(TestXvfb().Display(), kScreenWidth, kScreenHeight);
      firstPageDrawn = tray != nullptr && sheetScreen.width == kScreenWidth && InkOnScreen(sheetScreen, tray) > 40;
    }
    Xdotool({"key", "Escape"});
    for (int i = 0; i < 30 && sheet != nullptr && IsWindowVisible(sheet); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (sheet != nullptr && IsWindowVisible(sheet)) {
      sheetStayed = true;
      PostMessageW(sheet, WM_COMMAND, IDCANCEL, 0);
    }
  });
  PointAt(window->FrameButton(kOptionsButton)->m_hWnd);
  Xdotool({"click", "1"});
  shell_test::PumpUntil([&] { return sheetShown && GetForegroundWindow() == window->m_hWnd; }, 10000);
  user.join();
  EXPECT_TRUE(sheetShown) << "no option sheet";
  EXPECT_FALSE(sheetStayed) << "Esc did not close the option sheet";
  WritePng(HomeFile("keyboard_option_sheet_screen.png"), sheetScreen);
  EXPECT_TRUE(firstPageDrawn) << "the option sheet's first page is blank";
  DownChangesTheChannel(window, "after_options");
}

// Lit bars of the signal button on the screen.
int LitBars(const ScreenPicture& screen, HWND button) {
  RECT at{};
  GetWindowRect(button, &at);
  int bars = 0;
  for (int x = at.left; x < at.right; ++x) {
    bool lit = false;
    for (int y = at.top; y < at.bottom && !lit; ++y) lit = screen.At(x, y) == kLitBar;
    const bool startsBar = lit && (x == at.left || [&] {
      for (int y = at.top; y < at.bottom; ++y)
        if (screen.At(x - 1, y) == kLitBar) return false;
      return true;
    }());
    bars += startsBar;
  }
  return bars;
}

TEST_F(PlayerKeyboardOnScreen, TheSignalMeterLightsMoreBarsForABetterReception) {
  NEED_XVFB();
  CMenuWnd* window = StartOnAStation();
  ASSERT_NE(window, nullptr);
  // The sample broadcast's three stations come in at qualities 85, 70 and 55:
  // the tuner reads (100 - quality)^2 errors.
  struct Row {
    int line;
    int khz;
    long reading;
    int bars;
  };
#define ROW __LINE__
  const Row rows[] = {{ROW, 557143, 225, 5}, {ROW, 545143, 900, 4}, {ROW, 521143, 2025, 3}};
#undef ROW
  HWND meter = window->FrameButton(kSignalButton)->m_hWnd;
  for (const Row& row : rows) {
    const int index = app_test::StationIndex(row.khz);
    ASSERT_GE(index, 0) << row.khz;
    window->OnChannelCommand(ID_CHANNEL_FIRST + index);
    const int picture = SignalImageForLevel(row.reading).level;
    ASSERT_TRUE(shell_test::PumpUntil([&] { return window->SignalLevel() == picture; }, kPatienceMs))
        << "line " << row.line << ": no reading of " << row.reading;
    // The screen may show the frame a repaint behind the window's reading.
    ScreenPicture screen;
    shell_test::PumpUntil([&] {
      screen = FrameOnScreen(window, "signal_" + std::to_string(row.reading));
      return LitBars(screen, meter) == row.bars;
    }, kPatienceMs);
    EXPECT_EQ(LitBars(screen, meter), row.bars) << "reading " << row.reading << " (line " << row.line << ")";
  }
}

}  // namespace
