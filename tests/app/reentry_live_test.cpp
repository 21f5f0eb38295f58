// What other threads and processes send may land while the main window is
// halfway through a channel change, a stop or a close, in the waits for the
// player's threads, or while it waits in a send of its own to the renderer's
// window. The real main window and engine on the simulated tuner: the tuner
// pulled out just after a change to a channel without a station, or while
// the picture's layout waits on the renderer's window, is told in its box,
// and a path handed over by another process just after a stop, a close or a
// channel change plays, titled by its name. Nothing may crash, and a step
// that freezes fails with every thread's stack.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "ChannelLookup.h"
#include "MainWindowCommands.h"
#include "MenuWnd.h"
#include "Paths.h"
#include "QuarnApp.h"
#include "base/unicode.h"
#include "device/tuner_control.h"
#include "engine_test_support.h"
#include "first_start_support.h"
#include "path_sender_process.h"
#include "paths/pathmap.h"
#include "step_watchdog.h"
#include "user/input_injection.h"
#include "user/messagebox.h"
#include "user/serving_wait.h"

namespace {

// The real application object: its window opens what it is handed.
CQuarnApp theApp;

// The sample stations' frequencies (UHF 27, 25, 21).
constexpr int kSampleStationsKHz[] = {557143, 545143, 521143};
constexpr const char16_t* kTunerGoneText = u"Pelkoチューナーを見つけることができません。\r\nプレーヤーを終了します。";
constexpr int kStepMs = 15000;
constexpr int kRecordMs = 3000;
// The player takes a path handed over only 2 s after the last one.
constexpr DWORD kHandOverGuardMs = 2000;

// The picture's layout moves the renderer's window, whose own thread serves
// it: SetWindowPos reports the new place and size to that thread by sends,
// and the main window's thread waits in them, serving what is sent to it.
// The renderer's window and the main window are subclassed, as any window of
// the process may be. Armed, the first WM_MOVE or WM_SIZE that another
// thread sends the renderer's window pulls the tuner out and holds that send
// until the main window has handled the pull's WM_DEVICECHANGE. The player
// whose method made the send must still be there when that handler returns.
class LayoutSendHold {
 public:
  // False while the playback has no renderer's window.
  static bool Attach(CMenuWnd* window) {
    const HWND video = FindWindowExW(window->m_hWnd, nullptr, u"VideoRenderer", nullptr);
    if (video == nullptr) return false;
    if (s_handled == nullptr) s_handled = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    s_window = window;
    s_pulls = 0;
    s_heldTooLong = false;
    s_playerEndedInside = false;
    s_videoProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(video, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&LayoutSendHold::VideoProc)));
    s_mainProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(window->m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&LayoutSendHold::MainProc)));
    return true;
  }
  static void Arm(bool armed) { s_armed = armed; }
  // Pull-outs made inside the send, whether one waited past its limit, and
  // whether the handling of one ended the player under the send.
  static int Pulls() { return s_pulls; }
  static bool HeldTooLong() { return s_heldTooLong; }
  static bool PlayerEndedInside() { return s_playerEndedInside; }

 private:
  // Short of the step watchdog's 20 s: a main window that cannot answer fails here.
  static constexpr DWORD kHoldMs = 8000;

  static LRESULT CALLBACK VideoProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if ((message == WM_MOVE || message == WM_SIZE) && InSendMessage() && s_armed.exchange(false)) {
      ResetEvent(s_handled);
      ++s_pulls;
      PelkoTunerSetPresence(false, true);
      if (PelkoWaitServingSentMessages(1, &s_handled, kHoldMs) != WAIT_OBJECT_0) s_heldTooLong = true;
    }
    return CallWindowProcW(s_videoProc, window, message, wParam, lParam);
  }
  static LRESULT CALLBACK MainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const bool held = message == WM_DEVICECHANGE && wParam == DBT_DEVICEREMOVECOMPLETE && InSendMessage() &&
                      s_pulls > 0 && WaitForSingleObject(s_handled, 0) != WAIT_OBJECT_0;
    const LRESULT result = CallWindowProcW(s_mainProc, window, message, wParam, lParam);
    if (held) {
      s_playerEndedInside = s_window->Player() == nullptr;
      SetEvent(s_handled);
    }
    return result;
  }

  static inline CMenuWnd* s_window = nullptr;
  static inline WNDPROC s_videoProc = nullptr;
  static inline WNDPROC s_mainProc = nullptr;
  static inline HANDLE s_handled = nullptr;
  static inline std::atomic<bool> s_armed{false};
  static inline std::atomic<int> s_pulls{0};
  static inline std::atomic<bool> s_heldTooLong{false};
  static inline bool s_playerEndedInside = false;
};

class Reentry : public testing::Test {
 protected:
  static void SetUpTestSuite() { LiveEnvironment::Register(); }
  static void TearDownTestSuite() { LiveEnvironment::Unregister(); }
  void SetUp() override { LiveEnvironment::PlaySampleBroadcast(); }
  void TearDown() override {
    m_watchdog.Arm("the close after the test");
    if (theApp.GetMainWndHandle() != nullptr) app_test::CloseMainWindow(theApp);
    m_watchdog.Disarm();
  }

  // The player started and playing the first sample station.
  CMenuWnd* StartOnStation() {
    m_watchdog.Arm("the start on the station");
    app_test::DeclineTheScanQuestion(kScanQuestionText);
    app_test::ShowChannelWindowAtStart(false);
    CMenuWnd* window = app_test::StartMainWindow(theApp);
    if (window != nullptr) {
      app_test::KeepPlaylistInHome(window);
      AfxGetApp()->WriteProfileInt(u"Settings\\general", u"region", 31);
      m_station = app_test::StationIndex(kSampleStationsKHz[0]);
      app_test::TakeKeyboard(window->m_hWnd);
      if (m_station >= 0) window->OnChannelCommand(ID_CHANNEL_FIRST + m_station);
      if (m_station < 0 || !app_test::PumpUntil([&] { return Plays(window, kPlayerRunning); }, kStepMs))
        window = nullptr;
    }
    m_watchdog.Disarm();
    return window;
  }

  static bool Plays(CMenuWnd* window, int state) {
    return window->Player() != nullptr && window->Player()->State() == state;
  }

  // The first of Ctrl+1 ... Ctrl+9's channels on which no sample station sends.
  static int ChannelWithoutStation() {
    for (int index = 0; index < std::min(GetChannelCount(), 9); ++index) {
      int khz = 0, rate = 0;
      CString broadcaster, station;
      if (GetChannelInfo(index, &khz, &broadcaster, &station, &rate) &&
          std::find(std::begin(kSampleStationsKHz), std::end(kSampleStationsKHz), khz) == std::end(kSampleStationsKHz))
        return index;
    }
    return -1;
  }

  // Types the key with the modifiers held and pumps as the program does until
  // `ended`; `taken` runs as the pump takes the key's press from the queue,
  // before the window has it.
  static bool PressAndPumpUntil(UINT key, const std::vector<UINT>& held, const std::function<void()>& taken,
                                const std::function<bool()>& ended) {
    for (UINT h : held) PelkoInjectKey(h, 0, TRUE, 0);
    PelkoInjectKey(key, 0, TRUE, 0);
    PelkoInjectKey(key, 0, FALSE, 0);
    for (auto h = held.rbegin(); h != held.rend(); ++h) PelkoInjectKey(*h, 0, FALSE, 0);
    bool seen = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStepMs);
    for (;;) {
      MSG msg;
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) continue;
        if (!seen && (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) && msg.wParam == key) {
          seen = true;
          taken();
        }
        if (!AfxGetApp()->PreTranslateMessage(&msg)) {
          TranslateMessage(&msg);
          DispatchMessageW(&msg);
        }
      }
      if (seen && ended()) return true;
      if (std::chrono::steady_clock::now() >= deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }

  // The box that tells the tuner is gone, once.
  static void ExpectTheTunerToldOnce() {
    std::vector<std::u16string> boxes;
    for (const PelkoMessageBoxRecord& box : PelkoMessageBoxHistory()) boxes.push_back(box.text);
    EXPECT_EQ(std::count(boxes.begin(), boxes.end(), kTunerGoneText), 1) << "the box that tells the tuner is gone";
  }

  // After a run that pulled the tuner out: the window closed, the tuner back.
  static void EndPullOut() {
    if (theApp.GetMainWndHandle() != nullptr && IsWindow(theApp.GetMainWndHandle())) {
      app_test::CloseMainWindow(theApp);
    } else {
      theApp.ExitInstance();
      app_test::PumpFor(0);
      AfxDeleteTempWindows();
    }
    PelkoTunerSetPresence(true, false);
  }

  // Until another thread or process waits in a send to this thread, unserved.
  static void WaitForASend() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStepMs);
    while (HIWORD(GetQueueStatus(QS_SENDMESSAGE)) == 0 && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

  int m_station = -1;
  app_test::StepWatchdog m_watchdog;
};

// The tuner goes while the old station's playback ends, while the new
// channel's graph is built or after: each time the box says so and the
// player closes.
TEST_F(Reentry, TheTunerPulledOutJustAfterAChannelChangeIsToldAndThePlayerCloses) {
  for (int delayMs : {0, 50, 100, 200, 300, 600}) {
    for (int run = 0; run < 10; ++run) {
      const std::string step = "the tuner pulled out " + std::to_string(delayMs) + " ms after a channel change, run " +
                               std::to_string(run + 1);
      SCOPED_TRACE(step);
      CMenuWnd* window = StartOnStation();
      ASSERT_NE(window, nullptr);
      const int empty = ChannelWithoutStation();
      ASSERT_GE(empty, 0) << "a channel without a station among the first nine";
      const HWND hwnd = window->m_hWnd;
      PelkoClearMessageBoxHistory();
      std::thread pull;
      m_watchdog.Arm(step);
      EXPECT_TRUE(PressAndPumpUntil(
          '1' + empty, {VK_LCONTROL},
          [&] {
            pull = std::thread([delayMs] {
              std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
              PelkoTunerSetPresence(false, true);
            });
          },
          [&] { return !IsWindow(hwnd); }))
          << step;
      m_watchdog.Disarm();
      if (pull.joinable()) pull.join();
      ExpectTheTunerToldOnce();
      EndPullOut();
      if (HasFatalFailure()) return;
    }
  }
}

// The tuner goes while the main window's thread waits in the layout's send
// to the renderer's window, the player's method below it on the stack: the
// layout of Alt+Enter's full screen. The pull is handled inside the send and
// the player ends once the send is over: the box says so and the player
// closes.
TEST_F(Reentry, TheTunerPulledOutWhileTheLayoutWaitsOnTheRenderersWindowIsToldAndThePlayerCloses) {
  for (int run = 0; run < 20; ++run) {
    const std::string step = "the tuner pulled out in the layout's send, run " + std::to_string(run + 1);
    SCOPED_TRACE(step);
    CMenuWnd* window = StartOnStation();
    ASSERT_NE(window, nullptr);
    const HWND hwnd = window->m_hWnd;
    ASSERT_TRUE(LayoutSendHold::Attach(window)) << "the renderer's window";
    PelkoClearMessageBoxHistory();
    m_watchdog.Arm(step);
    EXPECT_TRUE(PressAndPumpUntil(
        VK_RETURN, {VK_LMENU}, [] { LayoutSendHold::Arm(true); }, [&] { return !IsWindow(hwnd); }))
        << step;
    LayoutSendHold::Arm(false);
    m_watchdog.Disarm();
    EXPECT_EQ(LayoutSendHold::Pulls(), 1) << "pulled out inside the layout's send";
    EXPECT_FALSE(LayoutSendHold::HeldTooLong()) << "the main window handled the pull inside the send";
    EXPECT_FALSE(LayoutSendHold::PlayerEndedInside()) << "the player whose method sent outlived the send";
    ExpectTheTunerToldOnce();
    EndPullOut();
    if (HasFailure()) return;
  }
}

// Another process hands a path over 0-90 ms after the key: the handed file
// is the last thing asked for, so it plays, and the title names it. At 0 ms
// the send waits in the queue as the key is handled, so it is served at the
// first wait inside the stop or the channel change.
TEST_F(Reentry, APathHandedOverJustAfterAStopACloseOrAChannelChangePlaysUnderItsName) {
  CMenuWnd* window = StartOnStation();
  ASSERT_NE(window, nullptr);
  // Two files to hand over in turn: a few seconds of the station, played
  // again and again while they are what plays.
  const std::string home = std::getenv("HOME");
  AfxGetApp()->WriteProfileString(u"Settings\\general", u"rec_folder", PelkoFromNativePath(home).c_str());
  window->SendMessage(WM_COMMAND, ID_RECORD);
  const std::string recording = PelkoToNativePath((const WCHAR*)window->m_strRecordingPath);
  ASSERT_FALSE(recording.empty());
  app_test::PumpFor(kRecordMs);
  window->SendMessage(WM_COMMAND, ID_RECORD_STOP);
  std::u16string files[2];
  for (int i = 0; i < 2; ++i) {
    const std::string copy = home + "/handed-" + std::to_string(i) + ".ksv";
    std::filesystem::copy_file(recording, copy, std::filesystem::copy_options::overwrite_existing);
    files[i] = PelkoFromNativePath(copy);
  }
  window->m_bRepeat = TRUE;

  ASSERT_LT(m_station, 9) << "the station has a Ctrl+digit key";
  PathSender sender(PATH_SENDER);
  ASSERT_TRUE(sender.Started());
  struct Action {
    const char* name;
    UINT key;
    std::vector<UINT> held;
  };
  const Action actions[] = {
      {"S", 'S', {}}, {"F4", VK_F4, {}}, {"a channel change", UINT('1' + m_station), {VK_LCONTROL}}};
  int handed = 0;
  for (const Action& action : actions) {
    for (int run = 0; run < 100; ++run, ++handed) {
      const int delayMs = run % 10 * 10;
      const std::u16string& file = files[handed % 2];
      const std::u16string title = std::u16string((const WCHAR*)GetFileNameOfPath(file.c_str())) + u" - Pelko";
      const std::string step = std::string("a path handed over ") + std::to_string(delayMs) + " ms after " +
                               action.name + ", run " + std::to_string(run + 1);
      SCOPED_TRACE(step);
      m_watchdog.Arm(step);
      // Hand-overs closer than the guard are taken as one; here each is another.
      theApp.m_dwLastOpenTick = GetTickCount() - kHandOverGuardMs - 1;
      const auto playsTheFile = [&] {
        WCHAR shown[256] = {};
        GetWindowTextW(window->m_hWnd, shown, 256);
        return Plays(window, kPlayerRunning) && window->Player()->IsFile() &&
               std::u16string((const WCHAR*)window->Player()->SourceName()) == file && shown == title;
      };
      const auto handOver = [&] {
        sender.Send(delayMs, file);
        if (delayMs == 0) WaitForASend();
      };
      EXPECT_TRUE(PressAndPumpUntil(action.key, action.held, handOver, playsTheFile))
          << step << ": what plays is the handed file, under its name";
      // The sender has its answer by now (the file opened after the send returned).
      EXPECT_EQ(sender.Answer(), "sent") << step;
      m_watchdog.Disarm();
      if (HasFailure()) return;
    }
  }
}

}  // namespace
