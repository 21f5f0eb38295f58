// The player on a real X screen, used with xdotool as a new user would: after
// a click on the picture, a tooltip, the context menu closed with Esc and the
// option sheet opened and closed, Down still goes to the next channel; after a
// click on any bar button, or on the picture after one, Down does too and F8
// folds the channel panel; after a shortcut whose dialog or menu took the
// release of Ctrl or Shift, Down, Up and F8 act at once; a chord sent at once,
// as a remote control or a key macro lets its modifier go before its key,
// changes no channel and no play-list entry, from the main window, a clicked
// bar button, the channel window's lists, and in full screen a clicked panel
// button and the compact channel window, where the plain key does, and from
// each of them Shift+F10 sent at once and the menu key open the context menu;
// the signal meter lights as many bars as the reception is good. Built twice:
// without a window manager, and with one (test_app_keyboard_screen_managed),
// where the keys also stay through full screen and a minimise, and a dialog
// opens above its owner.
#include <gtest/gtest.h>

#include <commctrl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "ChannelLookup.h"
#include "DlgChannel.h"
#include "DlgFileList.h"
#include "DlgRadioChannel.h"
#include "DlgVideoList.h"
#include "FrameLayout.h"
#include "FullControl.h"
#include "OptionsResource.h"
#include "MainWindowCommands.h"
#include "SkinButton.h"
#include "base/unicode.h"
#include "dialogs_channel_ids.h"
#include "display/framebuffer.h"
#include "paths/pathmap.h"
#include "engine_test_support.h"
#include "live_screen_fixture.h"
#include "screen_capture.h"
#include "screen_test_support.h"
#include "sdl_test_support.h"
#include "shell_test_support.h"
#ifdef TEST_WINDOW_MANAGER
#include "x_probe.h"
#endif

namespace {

using screen_test::FrameOnScreen;
using screen_test::HomeFile;
using screen_test::kScreenHeight;
using screen_test::kScreenWidth;
using screen_test::Utf8Title;
using screen_test::WholeOnScreen;
using screen_test::Xdotool;
constexpr int kPatienceMs = 20000;
constexpr uint32_t kLitBar = 0x58D888;  // the skin's green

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

// Whether a part of a window, on the screen, shows as the framebuffer of its
// top-level window holds it: nothing else lies over it.
bool ShownAsDrawn(HWND control, const RECT& at, const ScreenPicture& screen) {
  HWND top = GetAncestor(control, GA_ROOT);
  RECT window{};
  GetWindowRect(top, &window);
  if (screen.width != kScreenWidth || at.right <= at.left) return false;
  for (int y = std::max<int>(at.top, 0); y < std::min<int>(at.bottom, kScreenHeight); ++y)
    for (int x = std::max<int>(at.left, 0); x < std::min<int>(at.right, kScreenWidth); ++x) {
      DWORD argb = 0;
      if (!PelkoFramebufferPixel(top, x - window.left, y - window.top, &argb) || screen.At(x, y) != (argb & 0xFFFFFF))
        return false;
    }
  return true;
}

// The pointer on the middle of a control once the screen shows it there. The
// layer's rectangle changes as the program moves or sizes a window; the
// desktop carries that out in its own time, or puts the window elsewhere, so
// a person aims at what is drawn, not at where the layer says it will be.
void PointAt(HWND control) {
  RECT at{};
  ScreenPicture screen;
  const bool shown = shell_test::PumpUntil([&] {
    GetWindowRect(control, &at);
    screen = CaptureScreen(TestXvfb().Display(), kScreenWidth, kScreenHeight);
    return ShownAsDrawn(control, at, screen);
  }, kPatienceMs);
  if (!shown) WritePng(HomeFile("keyboard_control_not_drawn_screen.png"), screen);
  ASSERT_TRUE(shown) << "the control is not drawn on the screen where the layer puts it";
  Xdotool({"mousemove", "--sync", std::to_string((at.left + at.right) / 2), std::to_string((at.top + at.bottom) / 2)});
}

#ifdef TEST_WINDOW_MANAGER
// A window of the player other than the main window that has come to the front.
HWND OtherForeground(HWND main) {
  HWND active = GetForegroundWindow();
  return active != nullptr && active != main && IsWindowVisible(active) ? active : nullptr;
}
#endif

class PlayerKeyboardOnScreen : public LiveScreenTest {
 protected:
  CMenuWnd* StartOnAStation() { return screen_test::StartOnAStation(kStationKHz); }

  // Down typed on the desktop tunes the next channel; the screen shows the frame.
  void DownChangesTheChannel(CMenuWnd* window, const std::string& after) {
#ifdef TEST_WINDOW_MANAGER
    // The manager gives the keyboard back in its own time after another
    // window of the player went: a key typed before lands nowhere.
    const std::string title = Utf8Title(window->m_hWnd);
    EXPECT_TRUE(shell_test::PumpUntil([&] { return FocusedTitle(TestXvfb().Display()) == title; }, kPatienceMs))
        << "the keyboard did not come back to the player " << after << ": it is on \""
        << FocusedTitle(TestXvfb().Display()) << "\"";
#endif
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

  // A left click on the picture gives the keys to the volume slider, which
  // hands them on: Down and Up change the channel, not the volume.
  const RECT picture = window->VideoRect();
  POINT middle{(picture.left + picture.right) / 2, (picture.top + picture.bottom) / 2};
  ClientToScreen(window->m_hWnd, &middle);
  const int volume = window->m_nVolume;
  for (const char* key : {"Down", "Up"}) {
    Xdotool({"mousemove", "--sync", std::to_string(middle.x), std::to_string(middle.y), "click", "1"});
    const int before = window->m_nLastChannel;
    Xdotool({"key", key});
    EXPECT_TRUE(shell_test::PumpUntil([&] { return window->m_nLastChannel != before; }, 5000))
        << key << " after a click on the picture did not reach the player";
  }
  EXPECT_EQ(window->m_nVolume, volume) << "the keys after a click on the picture moved the volume";
  FrameOnScreen(window, "keyboard_after_click_on_picture");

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

#ifdef TEST_WINDOW_MANAGER
TEST_F(PlayerKeyboardOnScreen, DownChangesTheChannelAfterFullScreenTheOptionsAndAMinimise) {
  NEED_XVFB();
  CMenuWnd* window = StartOnAStation();
  ASSERT_NE(window, nullptr);
  const HWND main = window->m_hWnd;
  DownChangesTheChannel(window, "managed_at_start");
  // Alt+Enter: full screen, once there is a picture to show.
  ASSERT_TRUE(shell_test::PumpUntil([&] { return window->HasVideo() != FALSE; }, kPatienceMs)) << "no picture";
  Xdotool({"key", "alt+Return"});
  ASSERT_TRUE(shell_test::PumpUntil([&] { return window->m_nScreenMode >= 2; }, kPatienceMs)) << "no full screen";
  // F2 opens the options, and their OK closes them.
  std::atomic<bool> sheetShown{false}, sheetStayed{false};
  std::thread user([&] {
    HWND sheet = nullptr;
    for (int i = 0; i < 200 && sheet == nullptr; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      sheet = OtherForeground(main);
    }
    sheetShown = sheet != nullptr;
    if (sheet == nullptr) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    PointAt(GetDlgItem(sheet, IDOK));
    Xdotool({"click", "1"});
    for (int i = 0; i < 50 && IsWindowVisible(sheet); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (IsWindowVisible(sheet)) {
      sheetStayed = true;
      PostMessageW(sheet, WM_COMMAND, IDCANCEL, 0);
    }
  });
  Xdotool({"key", "F2"});
  shell_test::PumpUntil([&] { return sheetShown && GetForegroundWindow() == main; }, kPatienceMs);
  user.join();
  ASSERT_TRUE(sheetShown) << "F2 brought no options";
  EXPECT_FALSE(sheetStayed) << "OK did not close the options";
  // Esc leaves full screen.
  Xdotool({"key", "Escape"});
  ASSERT_TRUE(shell_test::PumpUntil([&] { return window->m_nScreenMode == 0; }, kPatienceMs)) << "Esc kept full screen";
  const std::string title = Utf8Title(main);
  ASSERT_TRUE(shell_test::PumpUntil([&] { return ManagedWindowShown(TestXvfb().Display(), title) == 1; }, kPatienceMs));
  // The title bar's minimise button: the window manager hides the window.
  PointAt(window->FrameButton(kTrayButton)->m_hWnd);
  Xdotool({"click", "1"});
  EXPECT_TRUE(shell_test::PumpUntil([&] {
    return IsIconic(main) && ManagedWindowShown(TestXvfb().Display(), title) == 0;
  }, kPatienceMs)) << "the window did not minimise";
  WritePng(HomeFile("keyboard_minimised_screen.png"), CaptureScreen(TestXvfb().Display(), kScreenWidth, kScreenHeight));
  // Its tab on a task bar brings it back.
  ASSERT_TRUE(ActivateAsTaskBar(TestXvfb().Display(), title));
  ASSERT_TRUE(shell_test::PumpUntil([&] {
    return !IsIconic(main) && ManagedWindowShown(TestXvfb().Display(), title) == 1;
  }, kPatienceMs)) << "the window did not come back";
  DownChangesTheChannel(window, "after_minimise");
}

TEST_F(PlayerKeyboardOnScreen, TheScanDialogStaysAboveTheMainWindow) {
  NEED_XVFB();
  CMenuWnd* window = StartOnAStation();
  ASSERT_NE(window, nullptr);
  const HWND main = window->m_hWnd;
  ASSERT_TRUE(shell_test::PumpUntil([&] { return IsWindowVisible(main) && GetForegroundWindow() == main; }, kPatienceMs));
  const std::string mainTitle = Utf8Title(main);
  std::atomic<bool> dialogShown{false}, dialogStayed{false};
  bool onTop[2] = {false, false};  // as it opened, and after a click on the main window
  std::string owner, stacking[2];
  ScreenPicture screen[2];
  std::thread user([&] {
    HWND dialog = nullptr;
    for (int i = 0; i < 200 && dialog == nullptr; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      dialog = OtherForeground(main);
    }
    dialogShown = dialog != nullptr;
    if (dialog == nullptr) return;
    const std::string dialogTitle = Utf8Title(dialog);
    // The window manager stacks the dialog above the main window, and the
    // whole dialog is on the screen.
    auto dialogInFront = [&](int step) {
      for (int i = 0; i < 100 && !onTop[step]; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const std::vector<std::string> titles = ManagedStacking(TestXvfb().Display());
        stacking[step].clear();
        for (const std::string& title : titles) stacking[step] += "[" + title + "] ";
        const auto above = std::find(titles.begin(), titles.end(), dialogTitle);
        const auto below = std::find(titles.begin(), titles.end(), mainTitle);
        screen[step] = CaptureScreen(TestXvfb().Display(), kScreenWidth, kScreenHeight);
        onTop[step] = above != titles.end() && below != titles.end() && above < below &&
                      WholeOnScreen(dialog, screen[step]);
      }
    };
    dialogInFront(0);
    owner = OwnerTitle(TestXvfb().Display(), dialogTitle);
    // A click on the main window's strip above the dialog, which the manager
    // takes as a wish to raise the main window.
    RECT mainAt{}, dialogAt{};
    GetWindowRect(main, &mainAt);
    GetWindowRect(dialog, &dialogAt);
    if (mainAt.top + 4 < dialogAt.top) {
      Xdotool({"mousemove", "--sync", std::to_string(mainAt.left + 40), std::to_string(mainAt.top + 4), "click", "1"});
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    dialogInFront(1);
    Xdotool({"key", "Escape"});
    for (int i = 0; i < 50 && IsWindowVisible(dialog); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (IsWindowVisible(dialog)) {
      dialogStayed = true;
      PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    }
  });
  window->PostMessage(WM_COMMAND, ID_CHANNEL_SCAN);
  shell_test::PumpUntil([&] { return dialogShown && GetForegroundWindow() == main; }, kPatienceMs);
  user.join();
  ASSERT_TRUE(dialogShown) << "no scan dialog";
  WritePng(HomeFile("keyboard_scan_dialog_screen.png"), screen[0]);
  WritePng(HomeFile("keyboard_scan_dialog_after_click_screen.png"), screen[1]);
  EXPECT_TRUE(onTop[0]) << "the scan dialog opened behind the main window: " << stacking[0];
  EXPECT_EQ(owner, mainTitle) << "the scan dialog does not say whose it is";
  EXPECT_TRUE(onTop[1]) << "a click on the main window put it in front of the scan dialog: " << stacking[1];
  EXPECT_FALSE(dialogStayed) << "Esc did not close the scan dialog";
  DownChangesTheChannel(window, "after_scan_dialog");
}
#endif

// A click on a bar button gives it the keyboard, as a push button takes it;
// the keys it does not use go on to the main window. Waits until the window's
// thread has read the click's press and release.
void ClickBarButton(CSkinButton* button) {
  ASSERT_NE(button, nullptr);
  ASSERT_TRUE(button->IsWindowVisible() && button->IsWindowEnabled()) << "the button is not there to click";
  PointAt(button->m_hWnd);
  const SHORT pressesBefore = GetKeyState(VK_LBUTTON) & 1;
  Xdotool({"click", "1"});
  ASSERT_TRUE(shell_test::PumpUntil([&] {
    const SHORT state = GetKeyState(VK_LBUTTON);
    return (state & 1) != pressesBefore && !(state & 0x8000);
  }, kPatienceMs)) << "the click did not come";
}

TEST_F(PlayerKeyboardOnScreen, DownChangesTheChannelAfterAClickOnEachBarButton) {
  NEED_XVFB();
  CMenuWnd* window = StartOnAStation();
  ASSERT_NE(window, nullptr);
  struct Row {
    int line;
    int control;
  };
  // The record button is left out (channels do not change while recording),
  // and so is the options button, whose sheet takes the keys itself. The stop
  // button hides itself as it stops, with the keyboard.
#define ROW __LINE__
  const Row rows[] = {{ROW, kLiveButton},     {ROW, kCaptionButton},  {ROW, kCaptureButton},
                      {ROW, kTimeShiftButton}, {ROW, kPreviousButton}, {ROW, kNextButton},
                      {ROW, kCompactChannelsButton}, {ROW, kChannelListButton}, {ROW, kMuteButton},
                      {ROW, kStopButton}};
#undef ROW
  const int volume = window->m_nVolume;
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "line " << row.line);
    ClickBarButton(window->FrameButton(row.control));
    const int before = window->m_nLastChannel;
    Xdotool({"key", "Down"});
    EXPECT_TRUE(shell_test::PumpUntil([&] { return window->m_nLastChannel != before; }, kPatienceMs))
        << "Down after a click on the button did not reach the player";
  }
  EXPECT_EQ(window->m_nVolume, volume) << "the keys moved the volume";
  FrameOnScreen(window, "keyboard_after_bar_buttons");
}

TEST_F(PlayerKeyboardOnScreen, F8FoldsTheChannelPanelAfterAClickOnABarButton) {
  NEED_XVFB();
  CMenuWnd* window = StartOnAStation();
  ASSERT_NE(window, nullptr);
  // At the screen's left edge the window stays whole on the screen with the panel unfolded.
  RECT place{};
  GetWindowRect(window->m_hWnd, &place);
  SetWindowPos(window->m_hWnd, nullptr, 0, place.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  for (int control : {kCaptionButton, kMuteButton, kCaptionButton, kMuteButton}) {
    SCOPED_TRACE(testing::Message() << "button " << control);
    const bool shown = window->m_bShowChannel != FALSE;
    ClickBarButton(window->FrameButton(control));
    Xdotool({"key", "F8"});
    ASSERT_TRUE(shell_test::PumpUntil([&] { return (window->m_bShowChannel != FALSE) != shown; }, kPatienceMs))
        << "F8 after a click on the button did not reach the player";
    FrameOnScreen(window, std::string("keyboard_f8_") + (shown ? "folded" : "unfolded"));
  }
  SetWindowPos(window->m_hWnd, nullptr, place.left, place.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

// A click on the picture after one on a bar button, with Down typed at once,
// changes the channel every time.
TEST_F(PlayerKeyboardOnScreen, DownChangesTheChannelEachTimeAfterAClickOnThePicture) {
  NEED_XVFB();
  CMenuWnd* window = StartOnAStation();
  ASSERT_NE(window, nullptr);
  const int volume = window->m_nVolume;
  for (int attempt = 0; attempt < 9; ++attempt) {
    SCOPED_TRACE(testing::Message() << "attempt " << attempt);
    ClickBarButton(window->FrameButton(attempt % 2 == 0 ? kCaptionButton : kMuteButton));
    const RECT picture = window->VideoRect();
    POINT middle{(picture.left + picture.right) / 2, (picture.top + picture.bottom) / 2};
    ClientToScreen(window->m_hWnd, &middle);
    const int before = window->m_nLastChannel;
    Xdotool({"mousemove", "--sync", std::to_string(middle.x), std::to_string(middle.y), "click", "1"});
    Xdotool({"key", "Down"});
    EXPECT_TRUE(shell_test::PumpUntil([&] { return window->m_nLastChannel != before; }, kPatienceMs))
        << "Down after a click on the picture did not reach the player";
  }
  EXPECT_EQ(window->m_nVolume, volume) << "the keys moved the volume";
  FrameOnScreen(window, "keyboard_after_picture_clicks");
}

// A recording of the station's first seconds in the test's home: the
// recorder's 400-byte header, then the stream.
std::string MakeRecording(const std::string& name) {
  std::ifstream in(std::string(SAMPLE_BROADCAST) + "/uhf27.ts", std::ios::binary);
  std::vector<char> stream(std::istreambuf_iterator<char>(in), {});
  // Half a minute: no entry ends on its own while the keys are typed.
  stream.resize(std::min<size_t>(stream.size(), 30 * 9745920 / 192 / 188 * 188));
  const std::string path = HomeFile(name);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(std::string(400, '\0').data(), 400);
  out.write(stream.data(), std::streamsize(stream.size()));
  return path;
}

// The player's context menu or a window of it other than the main window, once shown.
HWND OpenedOver(HWND main) {
  HWND menu = FindWindowW(u"#32768", nullptr);
  if (menu != nullptr && IsWindowVisible(menu)) return menu;
  HWND active = GetForegroundWindow();
  return active != nullptr && active != main && IsWindowVisible(active) ? active : nullptr;
}

// A shortcut opens its dialog or menu as its key comes, so the release of
// Ctrl or Shift, held down as a person holds it, goes to that window. Once
// it is gone, whether cancelled or a file was opened, Down, Up and F8 act at
// once.
TEST_F(PlayerKeyboardOnScreen, DownUpAndF8ActAtOnceAfterEachShortcutThatOpensADialogOrAMenu) {
  NEED_XVFB();
  CMenuWnd* window = StartOnAStation();
  ASSERT_NE(window, nullptr);
  const HWND main = window->m_hWnd;
  ASSERT_TRUE(
      shell_test::PumpUntil([&] { return IsWindowVisible(main) && GetForegroundWindow() == main; }, kPatienceMs));
  const std::string first = MakeRecording("keys_first.ksv"), second = MakeRecording("keys_second.ksv");
  // The pointer off the window, where no menu it opens reaches: hovering an
  // item with a submenu would open it again after each Esc.
  Xdotool({"mousemove", "--sync", std::to_string(kScreenWidth - 2), std::to_string(kScreenHeight - 2)});
  struct Row {
    int line;
    const char* modifier;  // held from before the key until its window is up; empty for none
    const char* key;
    bool openFiles;  // the two recordings chosen by name, else Escape
  };
#define ROW __LINE__
  const Row rows[] = {
      {ROW, "ctrl", "o", false},    // the open-file dialog
      {ROW, "", "F2", false},       // the options
      {ROW, "", "Menu", false},     // the context menu
      {ROW, "shift", "F10", false},  // the context menu
      {ROW, "ctrl", "o", true},
  };
#undef ROW
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "line " << row.line);
    std::atomic<bool> dialogShown{false}, dialogStayed{false}, done{false};
    std::thread user([&] {
      HWND dialog = nullptr;
      for (int i = 0; i < 400 && dialog == nullptr; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        dialog = OpenedOver(main);
      }
      dialogShown = dialog != nullptr;
      if (*row.modifier != '\0') Xdotool({"keyup", row.modifier});
      if (dialog == nullptr) {
        done = true;
        return;
      }
      // The display gives a new window the keyboard in its own time; a menu
      // takes the keys wherever the display's keyboard is.
      WCHAR title[256] = {};
      GetWindowTextW(dialog, title, 256);
      if (title[0] != 0) {
        const std::string named = PelkoUtf16ToUtf8(title);
        for (int i = 0; i < 200 && RunTool({"xdotool", "getwindowfocus", "getwindowname"}).out != named + "\n"; ++i)
          std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      if (row.openFiles) {
        Xdotool({"type", "--delay", "10", "\"" + first + "\" \"" + second + "\""});
        Xdotool({"key", "Return"});
      } else {
        Xdotool({"key", "Escape"});
      }
      for (int i = 0; i < 100 && IsWindow(dialog) && IsWindowVisible(dialog); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      if (IsWindow(dialog) && IsWindowVisible(dialog)) {
        dialogStayed = true;
        // A menu the key did not reach is closed from its queue, so that the run goes on.
        PostMessageW(dialog, WM_KEYDOWN, VK_ESCAPE, 0);
        PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
      }
      done = true;
    });
    if (*row.modifier != '\0') Xdotool({"keydown", row.modifier});
    Xdotool({"key", row.key});
    shell_test::PumpUntil([&] { return done && OpenedOver(main) == nullptr; }, 2 * kPatienceMs);
    user.join();
    ASSERT_TRUE(dialogShown) << row.key << " opened no dialog or menu";
    ASSERT_FALSE(dialogStayed) << "the dialog or menu did not close";
    if (row.openFiles) {
      ASSERT_TRUE(shell_test::PumpUntil([&] {
        return window->Player() != nullptr && window->Player()->IsFile() && window->m_nPlaylistIndex == 0;
      }, kPatienceMs)) << "the recording chosen does not play";
    }
#ifdef TEST_WINDOW_MANAGER
    const std::string title = Utf8Title(main);
    ASSERT_TRUE(shell_test::PumpUntil([&] { return FocusedTitle(TestXvfb().Display()) == title; }, kPatienceMs))
        << "the keyboard did not come back to the player";
#endif
    // Down and Up step through the channels, or through the play list while a file plays.
    const bool file = window->Player() != nullptr && window->Player()->IsFile();
    auto where = [&] { return file ? window->m_nPlaylistIndex : window->m_nLastChannel; };
    for (const char* key : {"Down", "Up"}) {
      const int before = where();
      Xdotool({"key", key});
      EXPECT_TRUE(shell_test::PumpUntil([&] { return where() != before; }, kPatienceMs))
          << key << " did not act after the dialog";
    }
    for (int fold = 0; fold < 2; ++fold) {
      const bool shown = window->m_bShowChannel != FALSE;
      Xdotool({"key", "F8"});
      EXPECT_TRUE(shell_test::PumpUntil([&] { return (window->m_bShowChannel != FALSE) != shown; }, kPatienceMs))
          << "F8 did not act after the dialog";
    }
    FrameOnScreen(window, std::string("keyboard_after_") + row.key + (row.openFiles ? "_opened" : "_cancelled"));
  }
  std::remove(first.c_str());
  std::remove(second.c_str());
}

// xdotool, like a remote control or a key macro, lets go of the modifier
// before the key (Shift down, Down down, Shift up, Down up): such a chord
// is no plain Down, Up or F8, whichever window of the player holds the
// keyboard, whatever accelerator takes the chord's press. Each comes with a
// plain key of the other way in the same few milliseconds, whose one step is
// then the only change.
struct ChordRow {
  int line;
  const char* chord;
  const char* plain;  // Up or Down
};
#define ROW __LINE__
const ChordRow kChordRows[] = {
    {ROW, "shift+Down", "Up"}, {ROW, "ctrl+Down", "Up"},  {ROW, "alt+Down", "Up"},
    {ROW, "ctrl+Up", "Down"},  {ROW, "shift+Up", "Down"}, {ROW, "shift+F8", "Down"},
};
#undef ROW

// Who holds the keyboard, given it as a person gives it before each chord;
// where the keys step (the channel, or the play-list entry) among `count`.
struct KeyboardHolder {
  int line;
  const char* name;
  std::function<void()> take;
};

void ChordsStepOnlyByThePlainKey(CMenuWnd* window, const KeyboardHolder& holder, const std::function<int()>& where,
                                 int count) {
  for (const ChordRow& row : kChordRows) {
    SCOPED_TRACE(testing::Message() << "line " << holder.line << ", " << holder.name << "; line " << row.line
                                    << ": " << row.chord);
    holder.take();
    if (testing::Test::HasFatalFailure()) return;
    const int before = where();
    const bool shown = window->m_bShowChannel != FALSE;
    const bool up = std::string(row.plain) == "Up";
    const int expected = up ? (before + count - 1) % count : (before + 1) % count;
    Xdotool({"key", "--delay", "0", row.chord, row.plain});
    EXPECT_TRUE(shell_test::PumpUntil([&] { return where() != before; }, kPatienceMs))
        << row.plain << " after the chord did not reach the player, or the chord undid it";
    EXPECT_EQ(where(), expected) << "the chord acted as its key alone";
    EXPECT_EQ(window->m_bShowChannel != FALSE, shown) << "the chord folded the channel panel";
  }
}

// The menu keys: Shift+F10 sent at once (Shift let go before F10, as a
// remote control or a key macro sends it) and the menu key open the context
// menu, drawn on the screen, whichever window of the player holds the
// keyboard; Escape closes it.
struct MenuKeyRow {
  int line;
  const char* key;
  const char* name;
};
#define ROW __LINE__
const MenuKeyRow kMenuKeyRows[] = {{ROW, "shift+F10", "shift_f10"}, {ROW, "Menu", "menu_key"}};
#undef ROW

void MenuKeysOpenTheMenu(const KeyboardHolder& holder) {
  std::string picture = std::string("keyboard_menu_") + holder.name;
  std::replace(picture.begin(), picture.end(), ' ', '_');
  for (const MenuKeyRow& row : kMenuKeyRows) {
    SCOPED_TRACE(testing::Message() << "line " << holder.line << ", " << holder.name << "; line " << row.line
                                    << ": " << row.key);
    holder.take();
    if (testing::Test::HasFatalFailure()) return;
    std::atomic<bool> opened{false}, drawn{false}, stayed{false}, done{false};
    ScreenPicture screen;
    std::thread person([&] {
      HWND menu = nullptr;
      for (int i = 0; i < 100 && !drawn; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        menu = FindWindowW(u"#32768", nullptr);
        if (menu == nullptr || !IsWindowVisible(menu)) continue;
        opened = true;
        screen = CaptureScreen(TestXvfb().Display(), kScreenWidth, kScreenHeight);
        drawn = WholeOnScreen(menu, screen);
      }
      if (opened) {
        Xdotool({"key", "Escape"});
        for (int i = 0; i < 30 && IsWindow(menu) && IsWindowVisible(menu); ++i)
          std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (IsWindow(menu) && IsWindowVisible(menu)) {
          stayed = true;
          // A menu the key did not reach is closed from its queue, so that the run goes on.
          PostMessageW(menu, WM_KEYDOWN, VK_ESCAPE, 0);
        }
      }
      done = true;
    });
    Xdotool({"key", "--delay", "0", row.key});
    shell_test::PumpUntil([&] { return done && FindWindowW(u"#32768", nullptr) == nullptr; }, 2 * kPatienceMs);
    person.join();
    EXPECT_TRUE(opened) << "no menu opened";
    if (!opened) continue;
    WritePng(HomeFile(picture + "_" + row.name + "_screen.png"), screen);
    EXPECT_TRUE(drawn) << "the menu is not drawn on the screen";
    EXPECT_FALSE(stayed) << "Escape did not close the menu";
  }
}

// The middle of a row of a page's list, on the screen.
POINT RowOnScreen(HWND list, int row) {
  RECT r{LVIR_BOUNDS};
  SendMessageW(list, LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(&r));
  POINT at{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  ClientToScreen(list, &at);
  return at;
}

// A click on a row of a page's list, or a double click, once its thread
// has read the press and release; the list then holds the keyboard. A
// person's next click comes after the double-click time, or the two clicks
// on the same row would tune its channel.
void ClickRow(HWND list, int row, bool twice) {
  static std::chrono::steady_clock::time_point lastClick;
  ASSERT_NE(list, nullptr);
  ASSERT_GT(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), row) << "no such row";
  // A step to the last channel scrolled the list there; a person scrolls back.
  SendMessageW(list, LVM_ENSUREVISIBLE, row, FALSE);
  const POINT at = RowOnScreen(list, row);
  ASSERT_EQ(WindowFromPoint(at), list) << "the row is not where the list shows";
  // A person clicks the row once it shows, with nothing over it.
  RECT bounds{LVIR_BOUNDS}, client{}, shown{};
  SendMessageW(list, LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(&bounds));
  GetClientRect(list, &client);
  IntersectRect(&shown, &bounds, &client);
  MapWindowPoints(list, nullptr, reinterpret_cast<POINT*>(&shown), 2);
  ASSERT_TRUE(shell_test::PumpUntil([&] {
    return ShownAsDrawn(list, shown, CaptureScreen(TestXvfb().Display(), kScreenWidth, kScreenHeight));
  }, kPatienceMs)) << "the row is not drawn on the screen";
  const auto apart = lastClick + std::chrono::milliseconds(GetDoubleClickTime());
  shell_test::PumpUntil([&] { return std::chrono::steady_clock::now() > apart; }, kPatienceMs);
  const SHORT pressesBefore = GetKeyState(VK_LBUTTON) & 1;
  // The server moves the pointer before it clicks; a move with --sync to
  // where the pointer already is would wait for ever.
  Xdotool({"mousemove", std::to_string(at.x), std::to_string(at.y), "click", "--repeat", twice ? "2" : "1", "--delay",
           "60", "1"});
  ASSERT_TRUE(shell_test::PumpUntil([&] {
    const SHORT state = GetKeyState(VK_LBUTTON);
    return (state & 1) == (twice ? pressesBefore : !pressesBefore) && !(state & 0x8000) && GetFocus() == list;
  }, kPatienceMs)) << "the list did not take the click and the keyboard";
  lastClick = std::chrono::steady_clock::now();
}

HWND PageList(CWnd* page) { return page != nullptr ? GetDlgItem(page->m_hWnd, IDC_PAGE_LIST) : nullptr; }

// F8 unfolds the channel window beside the picture, with the window at the
// screen's left edge, where both stay whole on the screen.
void UnfoldTheChannelWindow(CMenuWnd* window) {
  RECT place{};
  GetWindowRect(window->m_hWnd, &place);
  SetWindowPos(window->m_hWnd, nullptr, 0, place.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  if (window->m_bShowChannel == FALSE) Xdotool({"key", "F8"});
  ASSERT_TRUE(shell_test::PumpUntil([&] {
    return window->m_pDlgChannel != nullptr && window->m_pDlgChannel->IsWindowVisible();
  }, kPatienceMs)) << "F8 did not unfold the channel window";
}

TEST_F(PlayerKeyboardOnScreen, AChordSentAtOnceChangesNoChannelAndTheMenuKeysOpenTheMenu) {
  NEED_XVFB();
  CMenuWnd* window = StartOnAStation();
  ASSERT_NE(window, nullptr);
  DownChangesTheChannel(window, "before_chords");
  const int count = GetChannelCount();
  ASSERT_GE(count, 3) << "a step each way must land on different channels";
  UnfoldTheChannelWindow(window);
  HWND channels = PageList(window->m_pDlgChannel->TvPage());
#define ROW __LINE__
  const KeyboardHolder holders[] = {
      {ROW, "the main window", [] {}},
      // The pointer comes to the button from elsewhere each time, as xdotool waits for it to move.
      {ROW, "a clicked bar button",
       [&] {
         Xdotool({"mousemove", "--sync", std::to_string(kScreenWidth - 1), std::to_string(kScreenHeight - 1)});
         ClickBarButton(window->FrameButton(kMuteButton));
       }},
      // The second row's channel, tuned; the keys come once it plays.
      {ROW, "the channel list after a double click",
       [&] {
         ClickRow(channels, 1, true);
         ASSERT_TRUE(shell_test::PumpUntil([&] {
           return window->m_nLastChannel == 1 && window->Player() != nullptr && window->HasVideo();
         }, kPatienceMs)) << "the double click did not tune the row's channel";
       }},
      {ROW, "the channel list after a click", [&] { ClickRow(channels, 1, false); }},
  };
#undef ROW
  for (const KeyboardHolder& holder : holders) {
    ChordsStepOnlyByThePlainKey(window, holder, [&] { return window->m_nLastChannel; }, count);
    MenuKeysOpenTheMenu(holder);
  }
  FrameOnScreen(window, "keyboard_after_quick_chords");
}

// Three recordings played as a list: a step each way from the middle one
// lands on different entries.
TEST_F(PlayerKeyboardOnScreen, AChordSentAtOnceFromThePlayListMovesToNoOtherEntryAndTheMenuKeysOpenTheMenu) {
  NEED_XVFB();
  CMenuWnd* window = StartOnAStation();
  ASSERT_NE(window, nullptr);
  UnfoldTheChannelWindow(window);
  std::vector<std::string> recordings;
  for (const char* name : {"chord_a.ksv", "chord_b.ksv", "chord_c.ksv"}) {
    recordings.push_back(MakeRecording(name));
    window->AddPathToPlaylist(PelkoFromNativePath(recordings.back()).c_str(), recordings.size() == 1);
  }
  window->SendMessage(WM_COMMAND, ID_SHOW_FILE_PAGE);
  HWND entries = PageList(window->m_pDlgChannel->FilePage());
  ASSERT_TRUE(shell_test::PumpUntil([&] { return IsWindowVisible(entries); }, kPatienceMs)) << "no play-list page";
  const KeyboardHolder holder{__LINE__, "the play list after a double click", [&] {
                                ClickRow(entries, 1, true);
                                ASSERT_TRUE(shell_test::PumpUntil([&] {
                                  return window->m_nPlaylistIndex == 1 && window->Player() != nullptr &&
                                         window->Player()->IsFile();
                                }, kPatienceMs)) << "the double click did not play the entry";
                              }};
  ChordsStepOnlyByThePlainKey(window, holder, [&] { return window->m_nPlaylistIndex; },
                              (int)recordings.size());
  MenuKeysOpenTheMenu(holder);
  FrameOnScreen(window, "keyboard_after_quick_chords_in_play_list");
  window->SendMessage(WM_COMMAND, ID_FILE_CLOSE);
  for (const std::string& path : recordings) std::remove(path.c_str());
}

// The pointer at the screen's bottom brings the full-screen panel up; a
// person clicks its button once the button shows. A change of channel hides
// the panel.
void ClickPanelButton(CMenuWnd* window, int control) {
  Xdotool({"mousemove", "--sync", std::to_string(kScreenWidth / 2), std::to_string(kScreenHeight - 60)});
  Xdotool({"mousemove", "--sync", std::to_string(kScreenWidth / 2), std::to_string(kScreenHeight - 2)});
  ASSERT_TRUE(shell_test::PumpUntil([&] {
    return window->m_pFullControl != nullptr && window->m_pFullControl->IsWindowVisible();
  }, kPatienceMs)) << "no panel";
  ClickBarButton(window->m_pFullControl->Button(control));
}

// The panel's button opens the compact channel window; a change of channel
// closes it with the panel.
void OpenTheCompactChannelWindow(CMenuWnd* window) {
  if (window->m_pRadioChannel != nullptr && window->m_pRadioChannel->IsWindowVisible()) return;
  ClickPanelButton(window, kCompactChannelsButton);
  if (testing::Test::HasFatalFailure()) return;
  ASSERT_TRUE(shell_test::PumpUntil([&] {
    return window->m_pRadioChannel != nullptr && window->m_pRadioChannel->IsWindowVisible() &&
           window->m_pRadioChannel->TvPage() != nullptr;
  }, kPatienceMs)) << "no compact channel window with the channels";
}

TEST_F(PlayerKeyboardOnScreen, InFullScreenChordsChangeNoChannelAndMenuKeysOpenTheMenuFromPanelAndCompactWindow) {
  NEED_XVFB();
  CMenuWnd* window = StartOnAStation();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(shell_test::PumpUntil([&] { return window->HasVideo() != FALSE; }, kPatienceMs)) << "no picture";
  Xdotool({"key", "alt+Return"});
  ASSERT_TRUE(shell_test::PumpUntil([&] { return window->m_nScreenMode >= 2; }, kPatienceMs)) << "no full screen";
#define ROW __LINE__
  const KeyboardHolder holders[] = {
      {ROW, "a clicked panel button", [&] { ClickPanelButton(window, kMuteButton); }},
      {ROW, "the compact channel window after a click",
       [&] {
         OpenTheCompactChannelWindow(window);
         if (testing::Test::HasFatalFailure()) return;
         ClickRow(PageList(window->m_pRadioChannel->TvPage()), 1, false);
       }},
  };
#undef ROW
  for (const KeyboardHolder& holder : holders) {
    ChordsStepOnlyByThePlainKey(window, holder, [&] { return window->m_nLastChannel; }, GetChannelCount());
    MenuKeysOpenTheMenu(holder);
  }
  WritePng(HomeFile("keyboard_after_quick_chords_compact_screen.png"),
           CaptureScreen(TestXvfb().Display(), kScreenWidth, kScreenHeight));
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
