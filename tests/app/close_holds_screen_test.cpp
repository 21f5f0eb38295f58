// The real player program on the simulated tuner's station, shown on an X
// server of the test's own (under openbox in the _managed program), closed
// from outside while something of its own holds its main window: the context
// menu, a drag by the picture, the options opened by their button, the
// reservation list opened by its button. SIGTERM (what a logout sends), the
// window manager's close request and Alt+X each end it as the close button
// would, with its settings saved. So does Alt+F4 sent at once in full screen
// with another of its windows active: the panel after a click on a button or
// on its top bar, the compact channel window after a click in its list.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine_test_support.h"
#include "device/tuner_control.h"
#include "first_start_support.h"
#include "player_process.h"
#include "process_screen_support.h"
#include "screen_capture.h"
#include "user/window.h"
#include "user/window_directory.h"
#include "x_probe.h"
#include "xvfb_session.h"

namespace {

// The player's windows among the X server's: under a window manager, inside its frames.
constexpr XDepth kPlayerWindows = kManaged ? XDepth::kAll : XDepth::kTopLevel;
constexpr DWORD kVolumeAtStart = 18;
constexpr int kVolumeSteps = 3;  // Left lowers the volume one step
// The full-screen panel's bottom bar from the screen's bottom-left corner:
// CC and the list button; the middle of its top bar from the screen's top.
constexpr POINT kPanelCaptionButtonFromBottomLeft{70, 25};
constexpr POINT kPanelListButtonFromBottomLeft{276, 25};
constexpr int kPanelTopBarMiddle = 11;

enum class Hold {
  ContextMenu,
  DragByPicture,
  OptionsByButton,
  ReservationsByButton,
  FullScreenPanelButton,
  FullScreenPanelTopBar,
  CompactChannelWindow
};
enum class Close { TermSignal, WindowManager, AltX, AltF4AtOnce };

const char* NameOf(Hold hold) {
  switch (hold) {
    case Hold::ContextMenu: return "context menu";
    case Hold::DragByPicture: return "drag by the picture";
    case Hold::OptionsByButton: return "options by OPT";
    case Hold::ReservationsByButton: return "reservations by RES";
    case Hold::FullScreenPanelButton: return "full-screen panel's CC clicked";
    case Hold::FullScreenPanelTopBar: return "full-screen panel's top bar clicked";
    case Hold::CompactChannelWindow: return "compact channel window clicked";
  }
  return "";
}

const char* NameOf(Close close) {
  switch (close) {
    case Close::TermSignal: return "SIGTERM";
    case Close::WindowManager: return "WM_DELETE_WINDOW";
    case Close::AltX: return "Alt+X";
    case Close::AltF4AtOnce: return "Alt+F4 at once";
  }
  return "";
}

using app_test::WaitFor;

DWORD SavedVolume() {
  HKEY audio = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Pelko\\Settings\\audio", 0, KEY_READ, &audio) != ERROR_SUCCESS)
    return (DWORD)-1;
  DWORD volume = (DWORD)-1, size = sizeof volume;
  RegQueryValueExW(audio, u"volume", nullptr, nullptr, reinterpret_cast<BYTE*>(&volume), &size);
  RegCloseKey(audio);
  return volume;
}

// A user of the region's channels who plays the last one at start, each
// start from the same profile (an earlier drag moved the window).
void WriteStartSettings() {
  WriteStationStartSettings(false);
  HKEY audio = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Pelko\\Settings\\audio", 0, nullptr, 0, KEY_WRITE, nullptr,
                            &audio, nullptr),
            ERROR_SUCCESS);
  RegSetValueExW(audio, u"volume", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&kVolumeAtStart), sizeof kVolumeAtStart);
  RegCloseKey(audio);
}

class CloseWhileHeld : public PlayerOnScreen {
 protected:
  std::unique_ptr<PlayerProcess> StartPlayer() {
    WriteStartSettings();
    app_test::ShowChannelWindowAtStart(true);
    return Start();
  }

  // Rests the pointer on a button until its tooltip shows (a person's click
  // comes so), then clicks it.
  static void ClickButtonUnderItsTooltip(POINT button) {
    const size_t before = ShownXWindows(kPlayerWindows).size();
    PointerTo(button);
    WaitFor([&] { return ShownXWindows(kPlayerWindows).size() > before; }, 5000);
    Xdotool({"click", "1"});
  }

  // Brings the hold about; false when it did not come.
  static bool HoldWith(Hold hold, pid_t pid, const XPlace& main) {
    switch (hold) {
      case Hold::ContextMenu:
        PointerTo(main.FromTopLeft(kPictureFromTopLeft));
        Xdotool({"click", "3"});
        return WaitFor([&] { return ShowsWindowOfClass(pid, u"#32768"); }, kShowMs);
      case Hold::DragByPicture: {
        const POINT from = main.FromTopLeft(kPictureFromTopLeft);
        PointerTo(from);
        Xdotool({"mousedown", "1"});
        PointerTo(POINT{from.x + 20, from.y + 10});
        PointerTo(POINT{from.x + 60, from.y + 40});
        return WaitFor([&] { return MainWindowOnScreen(kPlayerWindows).x != main.x; }, kShowMs);
      }
      case Hold::OptionsByButton:
        ClickButtonUnderItsTooltip(main.FromBottomRight(kOptionsButtonFromBottomRight));
        return WaitFor([&] { return ShowsWindowOfClass(pid, u"#32770"); }, kShowMs);
      case Hold::ReservationsByButton:
        ClickButtonUnderItsTooltip(main.FromBottomRight(kReservationsButtonFromBottomRight));
        return WaitFor([&] { return ShowsWindowOfClass(pid, u"#32770"); }, kShowMs);
      case Hold::FullScreenPanelButton:
        if (!PanelInFullScreen(main)) return false;
        Xdotool({"click", "1"});
        return true;
      case Hold::FullScreenPanelTopBar:
        if (!PanelInFullScreen(main)) return false;
        PointerTo(POINT{kScreenWidth / 2, kScreenHeight / 2});
        PointerTo(POINT{kScreenWidth / 2, 1});
        PointerTo(POINT{kScreenWidth / 2, kPanelTopBarMiddle});
        Xdotool({"click", "1"});
        return true;
      case Hold::CompactChannelWindow: {
        if (!PanelInFullScreen(main)) return false;
        PointerTo(POINT{kPanelListButtonFromBottomLeft.x, kScreenHeight - kPanelListButtonFromBottomLeft.y});
        Xdotool({"click", "1"});
        // The panel goes; the compact window shows at the screen's right edge.
        XPlace compact;
        if (!WaitFor([&] {
              for (const XPlace& r : ShownXWindows(kPlayerWindows))
                if (r.width < kScreenWidth / 2 && r.height > kScreenHeight / 2) compact = r;
              return compact.width > 0;
            }, kShowMs))
          return false;
        PointerTo(POINT{compact.x + compact.width / 2, compact.y + compact.height * 3 / 4});
        Xdotool({"click", "1"});
        return true;
      }
    }
    return false;
  }

  // Full screen by Alt+Enter once the picture plays (until then it does
  // nothing), then the panel by the pointer at the screen's bottom, left on
  // CC; false when either did not come.
  static bool PanelInFullScreen(const XPlace& main) {
    const bool full = WaitFor([&] {
      Xdotool({"key", "alt+Return"});
      return WaitFor([&] { return ShownXWindow(main.id).width == kScreenWidth; }, 2000);
    }, kStartMs);
    if (!full) return false;
    const size_t before = ShownXWindows(kPlayerWindows).size();
    PointerTo(POINT{kScreenWidth / 2, kScreenHeight / 2});
    PointerTo(POINT{kScreenWidth / 2, kScreenHeight - 2});
    if (!WaitFor([&] { return ShownXWindows(kPlayerWindows).size() > before; }, kShowMs)) return false;
    PointerTo(POINT{kPanelCaptionButtonFromBottomLeft.x, kScreenHeight - kPanelCaptionButtonFromBottomLeft.y});
    return true;
  }

  static void CloseWith(Close close, PlayerProcess& player, const XPlace& main) {
    switch (close) {
      case Close::TermSignal: player.Signal(SIGTERM); break;
      // Under openbox the manager is asked, as a task bar asks it, and sends the
      // request to the window its frame holds; without one the test sends it.
      case Close::WindowManager:
        if (kManaged)
          EXPECT_TRUE(AskManagerToCloseWindow(s_x->Display(), main.id)) << "the manager manages no window there";
        else
          AskToCloseWindow(s_x->Display(), main.id);
        break;
      case Close::AltX: Xdotool({"key", "alt+x"}); break;
      // As a key macro or a remote control sends it: no pause between the keys.
      case Close::AltF4AtOnce: Xdotool({"key", "--delay", "0", "alt+F4"}); break;
    }
  }
};

// Where a row runs: on the plain display only, or under openbox too.
enum class Desktops { Plain, PlainAndManaged };

struct Case {
  Hold hold;
  Close close;
  Desktops desktops;
  int line;
};
#define ROW(hold, close, desktops) Case{Hold::hold, Close::close, Desktops::desktops, __LINE__}

}  // namespace

// Each close ends the player as the close button would: the process exits by
// itself, and the volume lowered just before the hold is in its settings.
TEST_F(CloseWhileHeld, EndsThePlayerWithItsSettingsSaved) {
  const Case cases[] = {
      ROW(ContextMenu, TermSignal, Plain),
      ROW(DragByPicture, TermSignal, Plain),
      ROW(OptionsByButton, TermSignal, Plain),
      ROW(ReservationsByButton, TermSignal, Plain),
      ROW(ContextMenu, WindowManager, PlainAndManaged),
      ROW(DragByPicture, WindowManager, Plain),
      ROW(OptionsByButton, WindowManager, Plain),
      ROW(ReservationsByButton, WindowManager, Plain),
      ROW(ContextMenu, AltX, Plain),
      // Under openbox the manager takes Alt+F4 itself, as its close of the
      // window that is active.
      ROW(FullScreenPanelButton, AltF4AtOnce, PlainAndManaged),
      ROW(FullScreenPanelTopBar, AltF4AtOnce, PlainAndManaged),
      ROW(CompactChannelWindow, AltF4AtOnce, PlainAndManaged),
  };
  std::ostringstream table;
  for (const Case& c : cases) {
    if (kManaged && c.desktops != Desktops::PlainAndManaged) continue;
    const std::string name = std::string(NameOf(c.hold)) + ", " + NameOf(c.close);
    SCOPED_TRACE(testing::Message() << "line " << c.line << ": " << name);
    auto player = StartPlayer();
    XPlace main;
    ASSERT_TRUE(ShowsMainWindow(*player, main, kStartMs, kPauseMs));
    PointerTo(main.FromTopLeft(kPictureFromTopLeft));
    for (int step = 0; step < kVolumeSteps; ++step) Xdotool({"key", "Left"});
    const bool held = HoldWith(c.hold, player->Pid(), main);
    std::string picture = name;
    for (char& ch : picture)
      if (!isalnum((unsigned char)ch)) ch = '_';
    Screenshot(picture);
    ASSERT_TRUE(held) << name << " did not come; main window at " << main.x << "," << main.y << " " << main.width
                      << "x" << main.height;

    const auto closed = std::chrono::steady_clock::now();
    CloseWith(c.close, *player, main);
    int status = 0;
    const bool ended = player->EndedWithin(kEndMs, status);
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - closed).count();
    Xdotool({"mouseup", "1"});
    ASSERT_TRUE(ended) << name << ": still running " << kEndMs << " ms after the close";
    EXPECT_TRUE(WIFEXITED(status)) << "closed, not killed";
    EXPECT_EQ(SavedVolume(), kVolumeAtStart - kVolumeSteps);
    table << "  " << name << ": ended " << ms << " ms after the close\n";
  }
  std::cout << table.str();
}
