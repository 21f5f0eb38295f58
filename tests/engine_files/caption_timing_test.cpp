// The generator's caption statements through the file graph, the stand-in
// main window's caption queue and the video window's surface: each appears
// in the window's framebuffer when playback reaches its time and is gone
// again after the display time it carries, or when a statement that only
// clears comes first.
#include <algorithm>
#include <chrono>
#include <cstdio>

#include "display/framebuffer.h"
#include "file_recording.h"
#include "stand_in_window.h"

namespace {

constexpr int kWindowWidth = 320, kWindowHeight = 240;
constexpr RECT kVideo{0, 0, kPictureWidth, kPictureHeight};
constexpr RECT kCaptionStrip{0, kPictureHeight, kWindowWidth, kWindowHeight};
constexpr DWORD kOutsideArgb = 0x010000;  // the surface's fill around the picture
constexpr int kQueueTickMs = 500;

struct Shown {
  double from = -1, to = -1;  // media seconds
};

class CaptionTiming : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    LiveEnvironment::Register();
    setenv("PELKO_AUDIO", "null", 1);
  }
  static void TearDownTestSuite() { LiveEnvironment::Unregister(); }
};

}  // namespace

TEST_F(CaptionTiming, TheGeneratorsCaptionsShowAtTheirTimesAndClearAfterTheirWait) {
  const FileRecording& r = TheRecording();
  StandInWindow window(kWindowWidth, kWindowHeight);
  CDDrawObject surface(window.Get());
  ASSERT_TRUE(surface.Initialize(RGB(16, 0, 16), 0));
  surface.SetWindowRect({0, 0, kWindowWidth, kWindowHeight});
  surface.SetVideoRect(kVideo);
  OsdStyle captions;
  captions.color = RGB(255, 255, 255);
  captions.topMargin = 5;
  surface.SetCaptionStyle(captions);
  surface.m_videoWidth = kPictureWidth;
  surface.m_videoHeight = kPictureHeight;
  surface.m_showCaptions = 1;

  TestFilePlayer player;
  ASSERT_TRUE(player.CreateGraph());
  player.SetSourceName(r.recording.c_str());
  player.m_sourceKind = kSourceFile;
  ASSERT_EQ(player.BuildGraph(window.Get(), 0, 0, 0x00050005, 0, 0, kPictureWidth, kPictureHeight, 0, 0), S_OK);
  window.Attach(&player, &surface);
  surface.m_player = &player;
  surface.UpdateSurface(1);
  for (int waited = 0; window.Inked(kCaptionStrip, kOutsideArgb) > 0 && waited < 5000; waited += 20) Sleep(20);
  ASSERT_EQ(window.Inked(kCaptionStrip, kOutsideArgb), 0) << "the strip below the picture starts empty";
  ASSERT_EQ(player.Run(), 1);

  std::vector<Shown> shown;
  bool inked = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kRecordingSeconds + 10);
  while (std::chrono::steady_clock::now() < deadline) {
    window.Pump();
    const double at = static_cast<double>(player.GetCurrentPosition()) / kUnitsPerSecond;
    const bool now = window.Inked(kCaptionStrip, kOutsideArgb) > 0;
    if (now && !inked) {
      shown.push_back({at, -1});
      if (shown.size() == 1) {
        Sleep(100);  // the whole caption, not the first of its copies to the window
        const std::u16string path = ScratchPath("caption-shown.png");
        PelkoSaveWindowImage(window.Get(), path.c_str());
      }
    }
    if (!now && inked) shown.back().to = at;
    inked = now;
    if (at >= static_cast<double>(player.GetDuration()) / kUnitsPerSecond - 0.05) break;
    Sleep(20);
  }
  player.Stop(0);
  window.Attach(nullptr, nullptr);
  surface.m_player = nullptr;

  // Each statement from its time (at the next tick of the queue) until its
  // display time has passed or a statement that only clears comes (at the
  // tick after that one's time), or to the end when that is later.
  const double end = static_cast<double>(player.GetDuration()) / kUnitsPerSecond;
  const double tick = kQueueTickMs / 1000.0;
  std::vector<broadcast::CaptionPes> statements;
  std::vector<double> clearedAt;  // of each statement that shows; -1 when its own wait ends it
  for (const broadcast::CaptionPes& c : r.captions) {
    if (!c.statement || c.time >= end) continue;
    if (!c.text.empty()) {
      statements.push_back(c);
      clearedAt.push_back(-1);
    } else if (!statements.empty() && c.time < statements.back().time + statements.back().waitMs / 1000.0) {
      clearedAt.back() = c.time;
    }
  }
  ASSERT_NE(std::count(clearedAt.begin(), clearedAt.end(), -1.0), static_cast<long>(clearedAt.size()))
      << "a statement that only clears comes while one shows";
  ASSERT_EQ(shown.size(), statements.size());
  constexpr double kSlack = 0.25;
  for (size_t i = 0; i < shown.size(); ++i) {
    const double wait = statements[i].waitMs / 1000.0;
    EXPECT_GE(shown[i].from, statements[i].time - kSlack) << "statement " << i;
    EXPECT_LE(shown[i].from, statements[i].time + tick + kSlack) << "statement " << i;
    if (clearedAt[i] >= 0) {
      EXPECT_GE(shown[i].to, clearedAt[i] - kSlack) << "statement " << i << " cleared";
      EXPECT_LE(shown[i].to, clearedAt[i] + tick + kSlack) << "statement " << i << " cleared";
    } else if (shown[i].from + wait < end - kSlack) {
      EXPECT_NEAR(shown[i].to - shown[i].from, wait, kSlack) << "statement " << i;
    } else {
      EXPECT_EQ(shown[i].to, -1) << "statement " << i << " still shown at the end";
    }
  }
}
