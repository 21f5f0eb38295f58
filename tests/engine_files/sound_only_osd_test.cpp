// A sound-only recording through the file graph: the build finds no video,
// so the main window has the surface fill the picture area with the colour
// key, and the OSD text is painted there by the surface while the sound
// plays. What the window shows is compared with a golden picture
// (PELKO_UPDATE_GOLDEN=1 writes it).
#include <fstream>

#include "display/framebuffer.h"
#include "file_recording.h"
#include "golden_picture.h"
#include "sample_stations.h"
#include "stand_in_window.h"
#include "stream_generator.h"

namespace {

constexpr int kWindowWidth = 320, kWindowHeight = 240;
constexpr RECT kVideo{0, 0, kPictureWidth, kPictureHeight};
constexpr COLORREF kKey = RGB(16, 0, 16);
constexpr DWORD kKeyArgb = 0x100010;
constexpr int kSeconds = 4;

class SoundOnlyFile : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    LiveEnvironment::Register();
    setenv("PELKO_AUDIO", "null", 1);
  }
  static void TearDownTestSuite() { LiveEnvironment::Unregister(); }
};

// The sample station without its video, as the recorder writes it: 400 header bytes, then the stream.
std::u16string SoundOnlyRecording() {
  broadcast::StreamOptions options;
  options.durationSeconds = kSeconds;
  options.withoutVideo = true;
  const broadcast::GeneratedStream stream =
      broadcast::GenerateStream(broadcast::SampleStation(0, options.startTime), 0, options);
  const std::string path = std::string(std::getenv("HOME")) + "/sound-only.ksv";
  std::ofstream out(path, std::ios::binary);
  const std::vector<char> header(400, 0);
  out.write(header.data(), static_cast<std::streamsize>(header.size()));
  out.write(reinterpret_cast<const char*>(stream.bytes.data()), static_cast<std::streamsize>(stream.bytes.size()));
  return std::u16string(path.begin(), path.end());
}

}  // namespace

TEST_F(SoundOnlyFile, TheOsdTextIsPaintedOnTheColourKeyWhileTheSoundPlays) {
  const std::u16string recording = SoundOnlyRecording();
  StandInWindow window(kWindowWidth, kWindowHeight);
  TestFilePlayer player;
  ASSERT_TRUE(player.CreateGraph());
  player.SetSourceName(recording.c_str());
  player.m_sourceKind = kSourceFile;
  ASSERT_EQ(player.BuildGraph(window.Get(), 0, 0, 0x00050005, 0, 0, kPictureWidth, kPictureHeight, 0, 0), S_OK);
  EXPECT_EQ(player.m_hasVideo, 0);
  ASSERT_TRUE(player.m_audioRendererFilter);

  // Laid out as the main window lays out a file without a picture.
  CDDrawObject surface(window.Get());
  ASSERT_TRUE(surface.Initialize(kKey, 0));
  surface.SetWindowRect({0, 0, kWindowWidth, kWindowHeight});
  surface.SetVideoRect(kVideo);
  surface.m_videoWidth = kPictureWidth;
  surface.m_videoHeight = kPictureHeight;
  surface.m_colorKeyFill = player.m_hasVideo == 0 ? 1 : 0;
  OsdStyle osd;
  osd.color = RGB(255, 255, 0);
  osd.fontSize = 20;
  osd.sideMargin = 5;
  osd.topMargin = 5;
  osd.align = 0;
  surface.SetOSDStyle(osd);
  window.Attach(&player, &surface);
  surface.m_player = &player;
  surface.SetOSD(u"音声のみ 12:34");
  surface.UpdateSurface(1);

  ASSERT_EQ(player.Run(), 1);
  for (int waited = 0; player.GetCurrentPosition() < kUnitsPerSecond && waited < 10000; waited += 20) {
    window.Pump();
    Sleep(20);
  }
  EXPECT_GE(player.GetCurrentPosition(), kUnitsPerSecond) << "the sound plays";
  window.Pump();
  Sleep(200);  // the redraw thread's copy of the last change

  // The text inside its rectangle, the key colour around it.
  const RECT osdRect = surface.OsdRect();
  EXPECT_GT(window.Inked(osdRect, kKeyArgb), 50);
  DWORD argb = 0;
  PelkoFramebufferPixel(window.Get(), kPictureWidth / 2, kPictureHeight - 10, &argb);
  EXPECT_EQ(argb & 0xFFFFFF, kKeyArgb);

  ExpectWindowLikeGolden(window.Get(), std::string(ENGINE_GOLDEN) + "/sound-only-osd.png",
                         Native(ScratchPath("sound-only-osd.png")));
  player.Stop(0);
  window.Attach(nullptr, nullptr);
  surface.m_player = nullptr;
}
