// Every way playback ends, while the pointer moves over the picture: the
// video window's thread then asks the main window for the cursor on each
// move (a send to the main thread), and the main thread waits for that
// thread's end as playback stops. Each ending must come; one that freezes
// fails with every thread's stack rather than at CTest's time-out.
// Over a paused time-shift, moving the pointer does not repaint the picture each time.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "MainWindowCommands.h"
#include "FrameLayout.h"
#include "MenuWndRecording.h"
#include "SkinButton.h"
#include "base/unicode.h"
#include "device/tuner_control.h"
#include "live_main_window.h"
#include "step_watchdog.h"
#include "user/close_on_signal.h"
#include "user/input_injection.h"
#include "user/messagebox.h"

using namespace shell_test;
using namespace live_window;

namespace {

// SIGTERM closes the main window, as the program's main arranges before any
// other thread starts.
const bool kTermSignalsClose = (PelkoCloseWindowOnTermSignals(), true);

constexpr int kEndingMs = 15000;
constexpr int kRecordMs = 2000;

// The pointer moving over the middle of the window, where the picture lies,
// every few milliseconds.
class MovingPointer {
 public:
  explicit MovingPointer(HWND window) : m_thread([this, window] { Move(window); }) {}
  ~MovingPointer() {
    m_stop = true;
    m_thread.join();
  }
  int Moves() const { return m_moves; }
  // Held still, as a hand is for a click: no move comes after this returns.
  void Hold(bool held) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_held = held;
  }

 private:
  void Move(HWND window) {
    for (int i = 0; !m_stop; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(3));
      RECT at{};
      if (!GetWindowRect(window, &at)) continue;
      const int width = at.right - at.left, height = at.bottom - at.top;
      if (width < 8 || height < 8) continue;
      const int x = at.left + width / 4 + (i * 7) % (width / 2), y = at.top + height / 4 + (i * 5) % (height / 2);
      std::lock_guard<std::mutex> lock(m_lock);
      if (m_held) continue;
      PelkoInjectMouseMove(x, y);
      ++m_moves;
    }
  }

  std::atomic<bool> m_stop{false};
  std::atomic<int> m_moves{0};
  std::mutex m_lock;
  bool m_held = false;
  std::thread m_thread;
};

class PointerOverPicture : public LiveMainWindow {
 protected:
  // The player on the first station, its picture under the moving pointer.
  CMenuWnd* StartWatching() {
    m_watchdog.Arm("the start");
    CMenuWnd* window = StartWindow();
    m_watchdog.Disarm();
    if (window == nullptr) return nullptr;
    for (int i = 0; i < 3; ++i)
      if ((m_stations[i] = StationIndex(kSampleStationsKHz[i])) < 0) return nullptr;
    app_test::TakeKeyboard(window->m_hWnd);
    window->OnChannelCommand(ID_CHANNEL_FIRST + m_stations[0]);
    m_pointer = std::make_unique<MovingPointer>(window->m_hWnd);
    m_watchdog.Arm("the first picture");
    const bool shown = PumpUntilEnded([&] { return PictureUnderPointer(window); });
    m_watchdog.Disarm();
    return shown ? window : nullptr;
  }

  // Whether the video window shows at the middle of the main window.
  static bool PictureUnderPointer(CMenuWnd* window) {
    RECT at{}, picture{};
    window->GetWindowRect(&at);
    const POINT middle{(at.left + at.right) / 2, (at.top + at.bottom) / 2};
    const HWND renderer = FindWindowExW(window->m_hWnd, nullptr, u"VideoRenderer", nullptr);
    return renderer != nullptr && IsWindowVisible(renderer) && GetWindowRect(renderer, &picture) &&
           PtInRect(&picture, middle);
  }

  static bool PumpUntilEnded(const std::function<bool()>& ended) { return app_test::PumpUntil(ended, kEndingMs); }

  // Starts an ending and pumps until it came; the watchdog ends a frozen one.
  void End(const std::string& step, const std::function<void()>& start, const std::function<bool()>& ended) {
    SCOPED_TRACE(step);
    m_watchdog.Arm(step);
    start();
    EXPECT_TRUE(PumpUntilEnded(ended)) << step;
    m_watchdog.Disarm();
  }

  // Changes the channel as `start` does, and waits for the new one's picture.
  void ChangeChannel(CMenuWnd* window, const std::string& how, const std::function<void()>& start) {
    const CPlaybackPlayer* before = window->Player();
    End("channel change by " + how, start,
        [&] { return window->Player() != nullptr && window->Player() != before && PictureUnderPointer(window); });
  }


  // A left click in the middle of a frame button, the pointer still from
  // press to release; it moves on once the button has the release.
  void Click(CSkinButton* button) {
    RECT at{};
    button->GetWindowRect(&at);
    const int x = (at.left + at.right) / 2, y = (at.top + at.bottom) / 2;
    m_pointer->Hold(true);
    PelkoInjectMouseMove(x, y);
    PelkoInjectMouseButton(PELKO_BUTTON_LEFT, TRUE, x, y);
    PelkoInjectMouseButton(PELKO_BUTTON_LEFT, FALSE, x, y);
    app_test::PumpFor(0);
    m_pointer->Hold(false);
  }

  void TearDown() override {
    m_watchdog.Arm("the close after the test");
    m_pointer.reset();
    LiveMainWindow::TearDown();
    m_watchdog.Disarm();
  }

  int m_stations[3] = {-1, -1, -1};
  app_test::StepWatchdog m_watchdog;
  std::unique_ptr<MovingPointer> m_pointer;
};

TEST_F(PointerOverPicture, ChannelChangesByKeyAndClickCome) {
  CMenuWnd* window = StartWatching();
  ASSERT_NE(window, nullptr);
  CSkinButton* nextButton = window->FrameButton(kNextButton);
  ASSERT_TRUE(nextButton != nullptr && nextButton->IsWindowVisible()) << "the frame's next channel button";
  // Down and the next button each go one station up the list from its first.
  const int first = *std::min_element(std::begin(m_stations), std::end(m_stations));
  for (int station : {first + 1, first}) {
    ChangeChannel(window, "Ctrl+digit", [&] { app_test::Press('1' + station, {VK_LCONTROL}); });
    EXPECT_EQ(window->m_nLastChannel, station);
  }
  ChangeChannel(window, "Down", [] { app_test::Press(VK_DOWN); });
  EXPECT_EQ(window->m_nLastChannel, first + 1);
  ChangeChannel(window, "click", [&] { Click(nextButton); });
  EXPECT_EQ(window->m_nLastChannel, first + 2);
}

// Over a paused time-shift each OSD line costs a repaint of the held picture
// (a wait and a step of the paused graph on the window's thread): the file
// name shows as the pointer comes, not again with each move, so the queue
// empties between the moves and the picture is not stepped again and again.
TEST_F(PointerOverPicture, MovesOverAPausedTimeShiftRepaintThePictureNoMore) {
  CMenuWnd* window = StartWatching();
  ASSERT_NE(window, nullptr);
  End("the station's graph built", [] {}, [&] { return window->Player()->State() != kPlayerBuilding; });
  End("time-shift on", [&] { window->SendMessage(WM_COMMAND, ID_TIMESHIFT); },
      [&] { return window->Player() != nullptr && window->Player()->IsTimeShifting() != 0; });
  End("pause", [&] { window->PostMessage(WM_COMMAND, ID_PAUSE); },
      [&] { return window->Player() != nullptr && window->Player()->State() == kPlayerPaused; });
  const auto moved = [this](int count) {
    const int from = m_pointer->Moves();
    return [this, from, count] { return m_pointer->Moves() - from >= count; };
  };
  End("the pointer comes over the paused picture", [] {}, moved(200));
  DrawnFrames frames;
  End("moves over the paused picture", [] {}, moved(500));
  // The pause's own OSD lines (its message, the file name, their clears) may
  // still land as a few stepped pictures; a repaint per move makes dozens.
  EXPECT_LE(frames.Count(), 5) << "the pointer moving over the paused picture repainted it";
  EXPECT_EQ(window->Player()->State(), kPlayerPaused);
}

TEST_F(PointerOverPicture, StopTimeShiftFileCloseAndARecordingsEndCome) {
  CMenuWnd* window = StartWatching();
  ASSERT_NE(window, nullptr);
  End("the station's graph built", [] {}, [&] { return window->Player()->State() != kPlayerBuilding; });
  End("time-shift on", [&] { window->SendMessage(WM_COMMAND, ID_TIMESHIFT); },
      [&] { return window->Player() != nullptr && window->Player()->IsTimeShifting() != 0; });
  End("time-shift off", [&] { window->SendMessage(WM_COMMAND, ID_TIMESHIFT); },
      [&] { return window->Player() != nullptr && window->Player()->IsTimeShifting() == 0; });

  // Into a folder of the test's home: another test leaves the setting pointing at a file.
  const std::string folder = std::string(getenv("HOME")) + "/recordings";
  std::filesystem::create_directories(folder);
  AfxGetApp()->WriteProfileString(u"Settings\\general", u"rec_folder", PelkoFromNativePath(folder).c_str());
  window->SendMessage(WM_COMMAND, ID_RECORD);
  const CString recording = window->m_strRecordingPath;
  ASSERT_FALSE(recording.IsEmpty());
  app_test::PumpFor(kRecordMs);
  window->SendMessage(WM_COMMAND, ID_RECORD_STOP);
  End("stop", [&] { window->PostMessage(WM_COMMAND, ID_STOP); }, [&] { return window->Player() == nullptr; });

  ASSERT_TRUE(window->PlayFile(recording, 0));
  End("the recording's picture", [] {}, [&] { return PictureUnderPointer(window); });
  End("file close", [&] { window->PostMessage(WM_COMMAND, ID_FILE_CLOSE); },
      [&] { return window->Player() == nullptr; });

  ASSERT_TRUE(window->PlayFile(recording, 0));
  End("a recording played to its end", [] {}, [&] { return window->Player() == nullptr; });
}

TEST_F(PointerOverPicture, TheTunerPulledOutClosesThePlayer) {
  CMenuWnd* window = StartWatching();
  ASSERT_NE(window, nullptr);
  const HWND hwnd = window->m_hWnd;
  End("the tuner pulled out", [] { PelkoTunerSetPresence(false, true); }, [&] { return !IsWindow(hwnd); });
  App().ExitInstance();
}

// Destroyed directly, as a session's end may do, the window takes its
// control panel and the panel's controls with it (clean under LeakSanitizer).
TEST_F(PointerOverPicture, DestroyWindowWhilePlayingEnds) {
  CMenuWnd* window = StartWatching();
  ASSERT_NE(window, nullptr);
  const HWND hwnd = window->m_hWnd;
  End("DestroyWindow", [&] { window->DestroyWindow(); }, [&] { return !IsWindow(hwnd); });
  App().ExitInstance();
}

TEST_F(PointerOverPicture, WmCloseQuits) {
  CMenuWnd* window = StartWatching();
  ASSERT_NE(window, nullptr);
  const HWND hwnd = window->m_hWnd;
  End("WM_CLOSE", [&] { window->PostMessage(WM_CLOSE); }, [&] { return !IsWindow(hwnd); });
  App().ExitInstance();
}

// The recording cannot be made (its folder is a file): SIGTERM comes while
// the box that says so is up, and closes the player once the box is gone.
TEST_F(PointerOverPicture, SigtermWhileABoxIsUpQuits) {
  CMenuWnd* window = StartWatching();
  ASSERT_NE(window, nullptr);
  const HWND hwnd = window->m_hWnd;
  const std::string blocked = std::string(getenv("HOME")) + "/not-a-folder";
  std::filesystem::remove_all(blocked);
  std::ofstream(blocked, std::ios::trunc).close();
  AfxGetApp()->WriteProfileString(u"Settings\\general", u"rec_folder", PelkoFromNativePath(blocked).c_str());
  std::u16string boxText;
  PelkoSetMessageBoxPolicy([&](const PelkoMessageBoxRecord& box) {
    if (box.text == kScanQuestionText) return IDNO;
    boxText = box.text;
    kill(getpid(), SIGTERM);
    app_test::PumpFor(300);  // the box's modal loop
    return IDOK;
  });
  End("SIGTERM while a box is up", [&] { window->PostMessage(WM_COMMAND, ID_RECORD); },
      [&] { return !IsWindow(hwnd); });
  EXPECT_NE(boxText.find(PelkoFromNativePath(blocked)), std::u16string::npos) << "the box named the folder";
  app_test::DeclineTheScanQuestion(kScanQuestionText);
  App().ExitInstance();
  std::filesystem::remove(blocked);
}

}  // namespace
