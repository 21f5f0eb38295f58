// The real main window on the simulated tuner with recorded players: the
// picture laid out once more a moment after a resize in full screen, the
// colour key and its near-black painted at once where a new layout puts the
// picture, the compact channel window going with the full-screen panel, the
// seek bar's buffered mark, a file played past its length, and a build given
// up when the tuner is pulled out while it opens.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

#include "BaseVideoPlayer.h"
#include "DlgRadioChannel.h"
#include "Darv_1Seg.h"
#include "MainWindowCommands.h"
#include "MenuWnd.h"
#include "QuarnApp.h"
#include "SkinSliderSearchCtrl.h"
#include "base/unicode.h"
#include "device/tuner_control.h"
#include "display/framebuffer.h"
#include "first_start_support.h"
#include "paths/pathmap.h"
#include "playback_recorders.h"
#include "user/devicechange.h"

namespace {

using app_test::PumpFor;
using app_test::PumpUntil;
using app_test::RecordingPlayer;

constexpr LONGLONG kSecond = 10000000;

class LayoutMenuWnd : public app_test::RecordedPlayersMenuWnd {
 public:
  int SeekBuffer() const { return m_pSeekSlider->GetBufferPos(); }
  int Calls(const std::string& call) const { return (int)std::count(calls.begin(), calls.end(), call); }
};

class LayoutApp : public CQuarnApp {
 protected:
  CMenuWnd* NewMainWindow() override { return new LayoutMenuWnd; }
};
LayoutApp theApp;

COLORREF ScreenPixel(HWND window, int x, int y) {
  DWORD argb = 0;
  if (!PelkoFramebufferPixel(window, x, y, &argb)) return CLR_INVALID;
  return RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
}

class PlaybackLayout : public testing::Test {
 protected:
  void SetUp() override {
    PelkoTunerSetPresence(true, false);
    app_test::DeclineTheScanQuestion(kScanQuestionText);
    app_test::ShowChannelWindowAtStart(false);
    m_window = static_cast<LayoutMenuWnd*>(app_test::StartMainWindow(theApp));
    ASSERT_NE(m_window, nullptr);
    m_hwnd = m_window->m_hWnd;
    ASSERT_TRUE(PumpUntil([] { return !PelkoMessageBoxHistory().empty(); }));
    PelkoClearMessageBoxHistory();
    PumpFor(30);
  }
  void TearDown() override {
    m_window->setUpPlayer = nullptr;
    app_test::CloseMainWindow(theApp);
  }
  void PlayChannel(int channel) {
    m_window->OnChannelCommand(ID_CHANNEL_FIRST + channel);
    ASSERT_TRUE(PumpUntil([&] { return m_window->Current() != nullptr && m_window->Current()->State() == kPlayerRunning; }));
  }
  // A file of the test's home with something in it, played.
  void PlayFile(LONGLONG duration, int bufferLevel = 200) {
    const std::string path = std::string(std::getenv("HOME")) + "/layout.ksv";
    std::ofstream(path) << "x";
    m_window->setUpPlayer = [=](RecordingPlayer& player) {
      player.duration = duration;
      player.bufferLevel = bufferLevel;
    };
    ASSERT_TRUE(m_window->PlayFile(PelkoFromNativePath(path).c_str(), 0));
    ASSERT_NE(m_window->Current(), nullptr);
  }
  LayoutMenuWnd* m_window = nullptr;
  HWND m_hwnd = nullptr;
};

TEST_F(PlaybackLayout, AResizeInFullScreenLaysThePictureOutOnceMoreAMomentLater) {
  PlayChannel(0);
  ASSERT_EQ(m_window->m_nColorKeyFill, 0) << "the renderer draws the picture in a window of its own";
  struct Row {
    int mode;
    int layouts;  // the renderer's window placed, at once and in the end
    int line;
  };
  for (const Row& row : {Row{2, 2, __LINE__}, Row{0, 1, __LINE__}}) {
    m_window->SetScreenMode(row.mode, 0);
    PumpFor(300);
    m_window->calls.clear();
    RECT client{};
    GetClientRect(m_hwnd, &client);
    SendMessageW(m_hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
    EXPECT_EQ(m_window->Calls("player.SetVideoWindowPosition"), 1) << "at once, row at line " << row.line;
    PumpUntil([&] { return m_window->Calls("player.SetVideoWindowPosition") >= row.layouts; });
    PumpFor(300);
    EXPECT_EQ(m_window->Calls("player.SetVideoWindowPosition"), row.layouts) << "row at line " << row.line;
  }
}

// A sound-only channel shows its picture through the colour key; a channel
// with a picture has the renderer's window there, which the key would cover.
TEST_F(PlaybackLayout, ANewLayoutShowsNearBlackAroundThePictureAndTheColourKeyForAnOverlay) {
  struct Row {
    int hasVideo;
    bool keyInPicture;
    int line;
  };
  for (const Row& row : {Row{0, true, __LINE__}, Row{1, false, __LINE__}}) {
    m_window->hasVideo = row.hasVideo;
    PlayChannel(row.hasVideo);
    ASSERT_EQ(m_window->m_nColorKeyFill, row.keyInPicture ? 1 : 0) << "row at line " << row.line;
    m_window->m_bProportion = TRUE;
    // Wider than the picture's shape: bands beside it.
    RECT window{};
    GetWindowRect(m_hwnd, &window);
    SetWindowPos(m_hwnd, nullptr, 0, 0, window.right - window.left + 200, window.bottom - window.top,
                 SWP_NOMOVE | SWP_NOZORDER);
    const CRect picture = m_window->VideoRect();
    const CRect area = m_window->PictureArea(false);
    ASSERT_GT(picture.left, area.left + 10) << "row at line " << row.line;
    const POINT middle = picture.CenterPoint();
    EXPECT_EQ(ScreenPixel(m_hwnd, area.left + 2, middle.y), RGB(1, 0, 0)) << "row at line " << row.line;
    EXPECT_EQ(ScreenPixel(m_hwnd, area.right - 2, middle.y), RGB(1, 0, 0)) << "row at line " << row.line;
    EXPECT_EQ(ScreenPixel(m_hwnd, middle.x, middle.y) == m_window->m_crColorKey, row.keyInPicture)
        << "row at line " << row.line;
    EXPECT_EQ(ScreenPixel(m_hwnd, picture.left + 1, picture.top + 1) == m_window->m_crColorKey, row.keyInPicture)
        << "row at line " << row.line;
    m_window->StopPlayback(0);
    SetWindowPos(m_hwnd, nullptr, 0, 0, window.right - window.left, window.bottom - window.top,
                 SWP_NOMOVE | SWP_NOZORDER);
  }
}

// In full screen the panel's channel button opens the compact channel
// window over the picture; when the pointer leaves the bars the panel hides,
// and the compact window goes with it.
TEST_F(PlaybackLayout, HidingTheFullScreenPanelClosesTheCompactChannelWindow) {
  PlayChannel(0);
  m_window->SetScreenMode(2, 0);
  ASSERT_EQ(m_window->m_nScreenMode, 2);
  RECT client{};
  GetClientRect(m_hwnd, &client);
  SendMessageW(m_hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(client.right / 2, client.bottom - 2));
  SendMessageW(m_hwnd, WM_COMMAND, ID_PANEL_COMPACT_CHANNELS, 0);
  ASSERT_NE(m_window->m_pRadioChannel, nullptr);
  EXPECT_TRUE(m_window->m_pRadioChannel->IsWindowVisible());
  SendMessageW(m_hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(client.right / 2, client.bottom / 2));
  EXPECT_TRUE(PumpUntil([&] { return m_window->m_pRadioChannel == nullptr; }));
}

TEST_F(PlaybackLayout, TheSeekBarsBufferedMarkFollowsThePlayerAndIsEmptiedAtTheStop) {
  PlayFile(60 * kSecond, 150);
  EXPECT_EQ(m_window->SeekBuffer(), 150);
  // The settings applied again keep the player's mark.
  SendMessageW(m_hwnd, WM_OPTIONS_APPLIED, 0, 0);
  EXPECT_EQ(m_window->SeekBuffer(), 150);
  m_window->StopPlayback(0);
  EXPECT_EQ(m_window->SeekBuffer(), 0);
  // Live television has no length to buffer.
  PlayFile(60 * kSecond);
  EXPECT_EQ(m_window->SeekBuffer(), 200);
  m_window->setUpPlayer = nullptr;
  PlayChannel(1);
  EXPECT_EQ(m_window->SeekBuffer(), 0);
}

TEST_F(PlaybackLayout, AFilePlayedPastItsLengthStopsAtTheNextPositionRefresh) {
  struct Row {
    bool live;
    LONGLONG position;
    bool stops;
    int line;
  };
  for (const Row& row : {Row{false, 30 * kSecond, false, __LINE__}, Row{false, 61 * kSecond, true, __LINE__},
                         Row{true, 61 * kSecond, false, __LINE__}}) {
    if (row.live) {
      m_window->setUpPlayer = [](RecordingPlayer& player) { player.duration = 60 * kSecond; };
      PlayChannel(0);
    } else {
      PlayFile(60 * kSecond);
    }
    m_window->Current()->position = row.position;
    SendMessageW(m_hwnd, WM_TIMER, kTimerFilePosition, 0);
    if (row.stops)
      PumpUntil([&] { return m_window->Player() == nullptr; });
    else
      PumpFor(50);
    EXPECT_EQ(m_window->Player() == nullptr, row.stops) << "row at line " << row.line;
    m_window->StopPlayback(0);
  }
}

TEST_F(PlaybackLayout, TheTunerPulledOutWhileABuildOpensAbortsTheOpening) {
  m_window->setUpPlayer = [this](RecordingPlayer& player) {
    player.duringBuild = [this, &player] {
      player.state = kPlayerBuilding;
      PelkoTunerSetPresence(false, false);
      DEV_BROADCAST_HDR tuner{sizeof(DEV_BROADCAST_HDR), DBT_DEVTYP_DEVICEINTERFACE, 0};
      SendMessageW(m_hwnd, WM_DEVICECHANGE, DBT_DEVNODES_CHANGED, reinterpret_cast<LPARAM>(&tuner));
      PelkoTunerSetPresence(true, false);
    };
  };
  m_window->OnChannelCommand(ID_CHANNEL_FIRST + 0);
  PumpFor(50);
  EXPECT_EQ(m_window->Calls("player.AbortOpen"), 1);
  EXPECT_EQ(m_window->Player(), nullptr) << "the start gave up";
  EXPECT_TRUE(PelkoMessageBoxHistory().empty()) << "no box: the user saw why";
}

}  // namespace
