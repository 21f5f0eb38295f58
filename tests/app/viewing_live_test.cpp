// The viewer's commands on the real main window playing the simulated
// tuner's station: the picture takes the broadcast's 16:9 shape, a brightness
// step brightens what the window shows, and volume level 25 sounds 25 dB
// below level 50 in the audio renderer's capture.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>

#include "ChannelLookup.h"
#include "EnginePlayer.h"
#include "base/unicode.h"
#include "device/tuner_control.h"
#include "display/framebuffer.h"
#include "dshow/renderhooks.h"
#include "engine_test_support.h"
#include "scratch_folder.h"
#include "shell_test_support.h"

using namespace shell_test;

namespace {

constexpr DWORD kPatienceMs = 20000;

// The mean luma of the window's pixels in the rectangle.
double MeanLuma(HWND window, const RECT& r) {
  double sum = 0;
  int count = 0;
  for (int y = r.top; y < r.bottom; y += 2)
    for (int x = r.left; x < r.right; x += 2) {
      DWORD argb = 0;
      PelkoFramebufferPixel(window, x, y, &argb);
      sum += 0.299 * ((argb >> 16) & 0xFF) + 0.587 * ((argb >> 8) & 0xFF) + 0.114 * (argb & 0xFF);
      ++count;
    }
  return count != 0 ? sum / count : 0;
}

// ffmpeg's volumedetect mean volume of a WAV file, in dB.
double MeanVolume(const std::string& wav) {
  const std::string command = "ffmpeg -v info -nostats -i " + wav + " -af volumedetect -f null - 2>&1";
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
    pclose(pipe);
  }
  std::smatch match;
  if (!std::regex_search(out, match, std::regex("mean_volume: (-?[0-9.]+) dB"))) return 1000;
  return std::stod(match[1]);
}

class ViewingLive : public testing::Test {
 protected:
  static void SetUpTestSuite() { LiveEnvironment::Register(); }
  static void TearDownTestSuite() { LiveEnvironment::Unregister(); }
  void SetUp() override {
    LiveEnvironment::PlaySampleBroadcast();
  }
  void TearDown() override {
    if (App().GetMainWndHandle() != nullptr) ClosePlayer();
  }
  // A few more pictures drawn, then the window's own messages.
  void Settle(DrawnFrames& frames, int count = 6) {
    const int now = frames.Count();
    PumpUntil([&] { return frames.Count() >= now + count; }, kPatienceMs);
    PumpUntil([] { return false; }, 100);
  }
  // Sound captured from the renderer for ms at the window's current volume.
  std::string Capture(CMenuWnd* window, const std::string& name, DrawnFrames& frames) {
    auto* player = dynamic_cast<CEnginePlayer*>(window->Player());
    ComPtr<IBaseFilter> renderer;
    EXPECT_TRUE(player != nullptr && player->Engine().FindAudioRenderer(renderer));
    const std::string wav = m_folder.Native(name);
    if (!renderer) return wav;
    // The level set before reaches what the renderer plays from now on.
    PumpUntil([] { return false; }, 300);
    PelkoCaptureAudio(renderer.Get(), wav.c_str());
    Settle(frames, 30);
    PelkoCaptureAudio(renderer.Get(), nullptr);
    return wav;
  }
  ScratchFolder m_folder{"pelko-viewing-live"};
};

TEST_F(ViewingLive, TheStationsPictureTakesItsShapeBrightensAndItsSoundFollowsTheVolume) {
  CMenuWnd* window = StartPlayer();
  ASSERT_NE(window, nullptr);
  KeepPlaylistInHome(window);
  const HWND hwnd = window->m_hWnd;
  AfxGetApp()->WriteProfileInt(u"Settings\\general", u"region", 31);
  AfxGetApp()->WriteProfileInt(u"Settings\\video", u"brightness", 128);
  const int index = app_test::StationIndex(kStationKHz);
  ASSERT_GE(index, 0);
  DrawnFrames frames;
  window->OnChannelCommand(ID_CHANNEL_FIRST + index);
  ASSERT_NE(window->Player(), nullptr) << "the channel started";
  ASSERT_TRUE(PumpUntil([&] { return frames.Count() >= 8; }, kPatienceMs)) << "pictures";
  Settle(frames);

  // The broadcast's 320 x 180 picture, no longer stretched to 320 x 240.
  EXPECT_EQ(window->DisplayWidth(), 320);
  EXPECT_EQ(window->DisplayHeight(), 180);
  const CRect picture = window->VideoRect();
  EXPECT_EQ(picture.Width() * 9, picture.Height() * 16) << picture.Width() << " x " << picture.Height();

  // Brightness from low (the video page's value) to near the top, one step
  // at the end: the window shows a brighter picture.
  AfxGetApp()->WriteProfileInt(u"Settings\\video", u"brightness", 40);
  SendMessageW(hwnd, WM_VIDEO_ADJUST_CHANGED, 0, 0);
  Settle(frames, 15);
  double before = 0;
  for (int i = 0; i < 4; ++i, Settle(frames, 2)) before += MeanLuma(hwnd, picture) / 4;
  AfxGetApp()->WriteProfileInt(u"Settings\\video", u"brightness", 220);
  SendMessageW(hwnd, WM_COMMAND, ID_BRIGHTNESS_UP, 0);
  EXPECT_EQ(AfxGetApp()->GetProfileInt(u"Settings\\video", u"brightness", 0), 221u);
  EXPECT_EQ(window->m_nBrightness, 221);
  Settle(frames, 15);
  double after = 0;
  for (int i = 0; i < 4; ++i, Settle(frames, 2)) after += MeanLuma(hwnd, picture) / 4;
  EXPECT_GT(after, before + 10) << "mean luma " << before << " -> " << after;

  // Level 50 is full sound, level 25 lies 25 dB below it.
  SendMessageW(hwnd, WM_SET_VOLUME, 50, 0);
  const std::string full = Capture(window, "full.wav", frames);
  SendMessageW(hwnd, WM_SET_VOLUME, 25, 0);
  const std::string quarter = Capture(window, "quarter.wav", frames);
  const double fullDb = MeanVolume(full), quarterDb = MeanVolume(quarter);
  EXPECT_LT(fullDb, 0.0);
  EXPECT_NEAR(fullDb - quarterDb, 25.0, 0.5) << fullDb << " dB and " << quarterDb << " dB";
}

}  // namespace
