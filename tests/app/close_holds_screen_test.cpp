// The real player program on the simulated tuner's station, shown on an X
// server of the test's own, closed from outside while something of its own
// holds its main window: the context menu, a drag by the picture, the
// options opened by their button, the reservation list opened by its button.
// SIGTERM (what a logout sends), the window manager's close request and
// Alt+X each end it as the close button would, with its settings saved.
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

constexpr DWORD kVolumeAtStart = 18;
constexpr int kVolumeSteps = 3;  // Left lowers the volume one step

enum class Hold { ContextMenu, DragByPicture, OptionsByButton, ReservationsByButton };
enum class Close { TermSignal, WindowManager, AltX };

const char* NameOf(Hold hold) {
  switch (hold) {
    case Hold::ContextMenu: return "context menu";
    case Hold::DragByPicture: return "drag by the picture";
    case Hold::OptionsByButton: return "options by OPT";
    case Hold::ReservationsByButton: return "reservations by RES";
  }
  return "";
}

const char* NameOf(Close close) {
  switch (close) {
    case Close::TermSignal: return "SIGTERM";
    case Close::WindowManager: return "WM_DELETE_WINDOW";
    case Close::AltX: return "Alt+X";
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
    const size_t before = ShownXWindows(XDepth::kTopLevel).size();
    PointerTo(button);
    WaitFor([&] { return ShownXWindows(XDepth::kTopLevel).size() > before; }, 5000);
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
        return WaitFor([&] { return MainWindowOnScreen(XDepth::kTopLevel).x != main.x; }, kShowMs);
      }
      case Hold::OptionsByButton:
        ClickButtonUnderItsTooltip(main.FromBottomRight(kOptionsButtonFromBottomRight));
        return WaitFor([&] { return ShowsWindowOfClass(pid, u"#32770"); }, kShowMs);
      case Hold::ReservationsByButton:
        ClickButtonUnderItsTooltip(main.FromBottomRight(kReservationsButtonFromBottomRight));
        return WaitFor([&] { return ShowsWindowOfClass(pid, u"#32770"); }, kShowMs);
    }
    return false;
  }

  static void CloseWith(Close close, PlayerProcess& player, const XPlace& main) {
    switch (close) {
      case Close::TermSignal: player.Signal(SIGTERM); break;
      case Close::WindowManager: AskToCloseWindow(s_x->Display(), main.id); break;
      case Close::AltX: Xdotool({"key", "alt+x"}); break;
    }
  }
};

struct Case {
  Hold hold;
  Close close;
  int line;
};
#define ROW(hold, close) Case{Hold::hold, Close::close, __LINE__}

}  // namespace

// Each close ends the player as the close button would: the process exits by
// itself, and the volume lowered just before the hold is in its settings.
TEST_F(CloseWhileHeld, EndsThePlayerWithItsSettingsSaved) {
  const Case cases[] = {
      ROW(ContextMenu, TermSignal),          ROW(DragByPicture, TermSignal),
      ROW(OptionsByButton, TermSignal),      ROW(ReservationsByButton, TermSignal),
      ROW(ContextMenu, WindowManager),       ROW(DragByPicture, WindowManager),
      ROW(OptionsByButton, WindowManager),   ROW(ReservationsByButton, WindowManager),
      ROW(ContextMenu, AltX),
  };
  std::ostringstream table;
  for (const Case& c : cases) {
    const std::string name = std::string(NameOf(c.hold)) + ", " + NameOf(c.close);
    SCOPED_TRACE(testing::Message() << "line " << c.line << ": " << name);
    auto player = StartPlayer();
    ASSERT_TRUE(WaitFor([&] { return ShowsWindowOfClass(player->Pid(), u"Pelko_1Seg"); }, kStartMs))
        << player->Errors();
    XPlace main;
    ASSERT_TRUE(WaitFor([&] { return (main = MainWindowOnScreen(XDepth::kTopLevel)).width > 0; }, kStartMs));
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
