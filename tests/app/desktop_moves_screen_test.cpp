// The real player program on an X server of the test's own, its window moved
// or sized by the desktop, not by the player: by another program's configure
// (xdotool) without a window manager, by openbox's own Alt-drag under one
// (the _managed program). The player then works from where the window really
// is: its options sheet opens by it, F8 grows it from there, full screen and
// back return there, and the place saved at its end is that one. A size the
// desktop made is laid out at that size, clicks landing on what is drawn.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "first_start_support.h"
#include "process_screen_support.h"
#include "screen_capture.h"

namespace {

// Where the window goes, far from where the player put it at start.
constexpr POINT kMovedTo{100, 300};
// The control bar's buttons lie from its left end: OPT, from the bottom-left corner.
constexpr POINT kOptionsButtonFromBottomLeft{300, 24};
// How far the options sheet lies from the main window's corner: it opens by
// the window, a caption's height above it.
constexpr int kSheetNearPx = 60;
constexpr int kSheetLeast = 300;
// The main window's width without and with the docked channel list, which
// F8 shows and hides.
constexpr int kNarrowWidth = 341, kWideWidth = 582;
// F8 at a person's pace while another program moves the window.
constexpr int kPressesWhileMoved = 12;
constexpr int kBetweenPressesMs = 1300;

using app_test::WaitFor;

void Pause() { std::this_thread::sleep_for(std::chrono::milliseconds(kPauseMs)); }

// The options sheet on the screen, once the process shows a dialog: the
// largest window besides the main one, larger than a tooltip or a menu;
// width 0 when none shows.
XPlace SheetOnScreen(pid_t pid, unsigned long mainWindow) {
  XPlace sheet;
  if (!ShowsWindowOfClass(pid, u"#32770")) return sheet;
  for (const XPlace& r : ShownXWindows())
    if (r.id != mainWindow && r.width < kScreenWidth && r.width >= kSheetLeast && r.height >= kSheetLeast &&
        r.width * r.height > sheet.width * sheet.height)
      sheet = r;
  return sheet;
}

bool Near(int a, int b, int within) { return std::abs(a - b) <= within; }

// Where the player saved its window at its end.
POINT SavedFramePlace() {
  HKEY frame = nullptr;
  POINT place{-1, -1};
  if (RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Pelko\\Settings\\Frame", 0, KEY_READ, &frame) != ERROR_SUCCESS)
    return place;
  DWORD value = 0, size = sizeof value;
  if (RegQueryValueExW(frame, u"left", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size) == ERROR_SUCCESS)
    place.x = static_cast<LONG>(value);
  size = sizeof value;
  if (RegQueryValueExW(frame, u"top", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size) == ERROR_SUCCESS)
    place.y = static_cast<LONG>(value);
  RegCloseKey(frame);
  return place;
}

class DesktopMovesOnScreen : public PlayerOnScreen {
 protected:
  // The player playing the station, its main window settled where it showed.
  XPlace StartPlaying() {
    WriteStationStartSettings(false);
    app_test::ShowChannelWindowAtStart(false);
    m_player = Start();
    XPlace main;
    EXPECT_TRUE(WaitFor([&] { return ShowsWindowOfClass(m_player->Pid(), u"Pelko_1Seg"); }, kStartMs))
        << m_player->Errors();
    EXPECT_TRUE(WaitFor([&] { return (main = MainWindowOnScreen()).width > 0; }, kStartMs));
    Pause();
    return MainWindowOnScreen();
  }

  // Moves the window as the desktop does: without a window manager another
  // program's configure, under openbox its own move (Alt and a drag
  // anywhere on the window). Where the window is then.
  static XPlace MoveByDesktop(const XPlace& now, POINT to) {
    XPlace moved = now;
    const auto arrived = [&] { return (moved = ShownXWindow(now.id)).x == to.x && moved.y == to.y; };
    if (kManaged) {
      // On a busy machine openbox now and then misses the start of a drag, as
      // it may a hand's; the window is then dragged again from where it is.
      for (int attempt = 0; attempt < 3 && !arrived(); ++attempt) {
        const POINT from = moved.FromTopLeft(kPictureFromTopLeft);
        const int dx = to.x - moved.x, dy = to.y - moved.y;
        PointerTo(from);
        Xdotool({"keydown", "alt", "mousedown", "1"});
        for (int step = 1; step <= 4; ++step) PointerTo(POINT{from.x + dx * step / 4, from.y + dy * step / 4});
        Xdotool({"mouseup", "1", "keyup", "alt"});
        WaitFor(arrived, kShowMs / 3);
      }
    } else {
      Xdotool({"windowmove", std::to_string(now.id), std::to_string(to.x), std::to_string(to.y)});
    }
    EXPECT_TRUE(WaitFor(arrived, kShowMs)) << "the desktop did not move the window: at " << moved.x << "," << moved.y;
    Pause();
    return ShownXWindow(now.id);
  }

  std::unique_ptr<PlayerProcess> m_player;
};

// Another program that moves the window back and forth without pause while it lives.
class MovingWithoutPause {
 public:
  explicit MovingWithoutPause(unsigned long window) {
    const std::string id = std::to_string(window);
    m_pid = StartTool({"sh", "-c",
                       "while :; do xdotool windowmove " + id + " 300 200; xdotool windowmove " + id +
                           " 340 230; done"});
  }
  ~MovingWithoutPause() { StopTool(m_pid); }
  MovingWithoutPause(const MovingWithoutPause&) = delete;
  MovingWithoutPause& operator=(const MovingWithoutPause&) = delete;

 private:
  pid_t m_pid = -1;
};

std::string Listed(const std::vector<int>& widths) {
  std::string text;
  for (int width : widths) text += std::to_string(width) + " ";
  return text;
}

}  // namespace

// The window moved by the desktop to the screen's right edge, then F8 twice;
// moved again, F2 and Escape, Alt+Enter twice and Alt+F4: each step starts
// from where the window really is.
TEST_F(DesktopMovesOnScreen, ThePlayerWorksFromWhereTheDesktopPutItsWindow) {
  const std::string prefix = kManaged ? "managed_desktop_move" : "plain_desktop_move";
  const XPlace start = StartPlaying();
  ASSERT_GT(start.width, 0);
  ASSERT_FALSE(Near(start.x, kMovedTo.x, 100) && Near(start.y, kMovedTo.y, 100)) << "the test moves it too little";

  // At the right edge F8 grows the window to the left, keeping the edge.
  const XPlace atEdge = MoveByDesktop(start, POINT{kScreenWidth - start.width, kMovedTo.y});
  Screenshot(prefix + "_at_edge");
  Xdotool({"key", "F8"});
  XPlace grown;
  EXPECT_TRUE(WaitFor([&] { return (grown = ShownXWindow(start.id)).width != atEdge.width; }, kShowMs))
      << "F8 did not grow the window";
  Pause();
  grown = ShownXWindow(start.id);
  Screenshot(prefix + "_f8");
  EXPECT_EQ(grown.x + grown.width, kScreenWidth) << "F8 grew the window from elsewhere: at " << grown.x;
  EXPECT_EQ(grown.y, atEdge.y) << "F8 grew the window from elsewhere";
  Xdotool({"key", "F8"});
  EXPECT_TRUE(WaitFor([&] { return ShownXWindow(start.id).width == atEdge.width; }, kShowMs));
  Pause();

  const XPlace moved = MoveByDesktop(ShownXWindow(start.id), kMovedTo);
  Screenshot(prefix + "_moved");
  Xdotool({"key", "F2"});
  XPlace sheet;
  EXPECT_TRUE(WaitFor([&] { return (sheet = SheetOnScreen(m_player->Pid(), start.id)).width > 0; }, kShowMs))
      << "F2 opened no options sheet";
  Pause();
  Screenshot(prefix + "_sheet");
  EXPECT_TRUE(Near(sheet.x, moved.x, kSheetNearPx) && Near(sheet.y, moved.y, kSheetNearPx))
      << "the sheet opened at " << sheet.x << "," << sheet.y << ", the window is at " << moved.x << "," << moved.y;
  Xdotool({"key", "Escape"});
  EXPECT_TRUE(WaitFor([&] { return SheetOnScreen(m_player->Pid(), start.id).width == 0; }, kShowMs));
  Pause();

  // Full screen once the picture plays: until then Alt+Enter does nothing.
  EXPECT_TRUE(WaitFor(
      [&] {
        Xdotool({"key", "alt+Return"});
        return WaitFor([&] { return ShownXWindow(start.id).width == kScreenWidth; }, 2000);
      },
      kStartMs))
      << "Alt+Enter brought no full screen";
  Pause();
  Xdotool({"key", "alt+Return"});
  XPlace back;
  EXPECT_TRUE(WaitFor([&] { return (back = ShownXWindow(start.id)).width == moved.width; }, kShowMs));
  Pause();
  back = ShownXWindow(start.id);
  Screenshot(prefix + "_back_from_full_screen");
  EXPECT_EQ(back.x, moved.x) << "full screen and back did not return where the window was";
  EXPECT_EQ(back.y, moved.y) << "full screen and back did not return where the window was";

  Xdotool({"key", "alt+F4"});
  int status = 0;
  ASSERT_TRUE(m_player->EndedWithin(kEndMs, status)) << "Alt+F4 did not end the player";
  const POINT saved = SavedFramePlace();
  EXPECT_EQ(saved.x, moved.x) << "the saved place is not where the window was";
  EXPECT_EQ(saved.y, moved.y) << "the saved place is not where the window was";
}

// A size the desktop made (without a window manager: under openbox the
// window's fixed size hints make it refuse) is laid out at that size: the
// title bar's buttons at its right end and the control bar at its bottom
// are drawn as before, at the new corners, not stretched or cut away, and
// the options button where it is drawn takes the click.
TEST_F(DesktopMovesOnScreen, ASizeTheDesktopMadeIsLaidOutAtThatSize) {
  if (kManaged) GTEST_SKIP() << "the window manager does not size a window of fixed size";
  const XPlace start = StartPlaying();
  ASSERT_GT(start.width, 0);
  // Where the larger size stays on the screen.
  Xdotool({"windowmove", std::to_string(start.id), "50", "50"});
  XPlace before;
  ASSERT_TRUE(WaitFor([&] { return (before = ShownXWindow(start.id)).x == 50; }, kShowMs));
  Pause();
  before = ShownXWindow(start.id);
  const ScreenPicture beforeScreen = CaptureScreen(s_x->Display(), kScreenWidth, kScreenHeight);
  Xdotool({"windowsize", std::to_string(start.id), "800", "500"});
  XPlace sized;
  EXPECT_TRUE(WaitFor([&] { return (sized = ShownXWindow(start.id)).width == 800; }, kShowMs));
  Pause();
  sized = ShownXWindow(start.id);
  Screenshot("plain_desktop_size");
  const ScreenPicture sizedScreen = CaptureScreen(s_x->Display(), kScreenWidth, kScreenHeight);
  EXPECT_EQ(sized.width, 800);
  EXPECT_EQ(sized.height, 500);
  // A strip of the title bar at its right end (its buttons), and the control
  // bar's left end at the bottom.
  auto strip = [](const ScreenPicture& screen, const XPlace& window, bool titleBar) {
    std::vector<uint32_t> pixels;
    const int left = titleBar ? window.x + window.width - 110 : window.x;
    const int top = titleBar ? window.y + 4 : window.y + window.height - 40;
    for (int y = top; y < top + (titleBar ? 16 : 36); ++y)
      for (int x = left; x < left + (titleBar ? 110 : 200); ++x) pixels.push_back(screen.At(x, y));
    return pixels;
  };
  EXPECT_TRUE(strip(sizedScreen, sized, true) == strip(beforeScreen, before, true))
      << "the title bar's buttons are not drawn at the new size";
  EXPECT_TRUE(strip(sizedScreen, sized, false) == strip(beforeScreen, before, false))
      << "the control bar is not drawn at the new size";

  PointerTo(POINT{sized.x + kOptionsButtonFromBottomLeft.x, sized.y + sized.height - kOptionsButtonFromBottomLeft.y});
  Xdotool({"click", "1"});
  EXPECT_TRUE(WaitFor([&] { return SheetOnScreen(m_player->Pid(), start.id).width > 0; }, kShowMs))
      << "the options button did not take the click";
  Screenshot("plain_desktop_size_options");
  Xdotool({"key", "Escape"});
  EXPECT_TRUE(WaitFor([&] { return SheetOnScreen(m_player->Pid(), start.id).width == 0; }, kShowMs));
  Xdotool({"key", "alt+F4"});
  int status = 0;
  EXPECT_TRUE(m_player->EndedWithin(kEndMs, status));
}

// F8 pressed again and again while another program moves the window without
// pause: the moves change only its place, each F8 gives the other width, and
// once the moves stop the window keeps the width the last F8 gave, from
// which F8 goes on.
TEST_F(DesktopMovesOnScreen, EachF8GivesTheOtherWidthWhileAnotherProgramKeepsMovingTheWindow) {
  const std::string prefix = kManaged ? "managed_moved_f8" : "plain_moved_f8";
  const XPlace start = StartPlaying();
  ASSERT_EQ(start.width, kNarrowWidth);
  std::vector<int> expected, seen;
  {
    const MovingWithoutPause mover(start.id);
    for (int press = 0; press < kPressesWhileMoved; ++press) {
      expected.push_back(press % 2 == 0 ? kWideWidth : kNarrowWidth);
      Xdotool({"key", "F8"});
      WaitFor([&] { return ShownXWindow(start.id).width == expected.back(); }, kShowMs);
      std::this_thread::sleep_for(std::chrono::milliseconds(kBetweenPressesMs));
      seen.push_back(ShownXWindow(start.id).width);
      if (seen.back() != expected.back()) break;
    }
  }
  EXPECT_EQ(seen, expected) << "widths after each F8: " << Listed(seen);
  Pause();
  Pause();
  XPlace still = ShownXWindow(start.id);
  Screenshot(prefix + "_after_the_moves");
  EXPECT_EQ(still.width, seen.back()) << "the window's width changed after the moves stopped";
  EXPECT_EQ(still.height, start.height);

  // The player sizes from the width the screen shows.
  const int next = still.width == kNarrowWidth ? kWideWidth : kNarrowWidth;
  Xdotool({"key", "F8"});
  EXPECT_TRUE(WaitFor([&] { return ShownXWindow(start.id).width == next; }, kShowMs))
      << "F8 after the moves gave " << ShownXWindow(start.id).width;
  Pause();
  Screenshot(prefix + "_f8_after_the_moves");
  EXPECT_EQ(ShownXWindow(start.id).width, next);
  Xdotool({"key", "alt+F4"});
  int status = 0;
  EXPECT_TRUE(m_player->EndedWithin(kEndMs, status));
}
