// A recording played through the engine's file graph with its own decoders
// and both renderers: every picture the converter's RGB32 of ffmpeg's decode
// of the same stream, the sound as long and as loud as ffmpeg's, faded in
// at the start; seeks that stay in the file and land on their target; text
// drawn into the picture while running and while paused.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>

#include "CQzAmpFilter.h"
#include "file_recording.h"

namespace {

constexpr DWORD kPatienceMs = 20000;
constexpr size_t kPicturesJudgedAfterSeek = 4;

class FilePlayback : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    LiveEnvironment::Register();
    setenv("PELKO_AUDIO", "null", 1);
    TheRecording();
  }
  static void TearDownTestSuite() { LiveEnvironment::Unregister(); }
};

std::string WavPath(const char* name) { return std::string(std::getenv("HOME")) + "/" + name; }

}  // namespace

TEST_F(FilePlayback, ARecordingPlaysToItsEndWithFfmpegsPicturesAndSound) {
  const FileRecording& r = TheRecording();
  ASSERT_EQ(static_cast<int>(r.rgb.size()), r.pictures);
  ASSERT_GT(r.pictures, 0);

  TestFilePlayer player;
  ASSERT_EQ(BuildFile(player, r.recording), S_OK);
  ASSERT_TRUE(player.m_audioRendererFilter);
  const std::string wav = WavPath("file-graph.wav");
  ASSERT_TRUE(PelkoCaptureAudio(player.m_audioRendererFilter.Get(), wav.c_str()));
  PictureLog log;
  ASSERT_EQ(player.Run(), 1);
  EXPECT_TRUE(WaitForEvent(player, EC_COMPLETE, kPatienceMs));
  EXPECT_EQ(player.Stop(0), 1);
  PelkoCaptureAudio(player.m_audioRendererFilter.Get(), nullptr);
  std::vector<PictureLog::Picture> drawn = log.Take();

  // Each picture at most once, in order, each exactly the converter's RGB32
  // of ffmpeg's picture. A loaded machine's renderer may drop late ones.
  EXPECT_LE(static_cast<int>(drawn.size()), r.pictures);
  EXPECT_FALSE(drawn.empty());
  int previous = -1;
  double worst = 99;
  for (const PictureLog::Picture& picture : drawn) {
    double psnr = 0;
    const int nearest = NearestPicture(picture.pixels, &psnr);
    EXPECT_GT(nearest, previous);
    previous = nearest;
    worst = std::min(worst, psnr);
  }
  EXPECT_GE(worst, 45.0) << "dB against ffmpeg's decode";

  // The sound: the stream's length, the station's 440 Hz tone, three times
  // ffmpeg's level (the decoder's gain of 3.0), faded in after the start.
  WavFile heard;
  ASSERT_TRUE(ReadWav(wav, &heard));
  ASSERT_EQ(heard.format.wBitsPerSample, 16);
  const std::vector<int16_t> samples = FirstChannel(heard);
  const size_t rate = heard.format.nSamplesPerSec;
  size_t lastSound = 0;
  for (size_t i = 0; i < samples.size(); ++i)
    if (std::abs(samples[i]) > 1000) lastSound = i;
  EXPECT_NEAR(static_cast<double>(lastSound) / rate, r.audioSeconds, 0.1) << "seconds of sound";
  // Zero crossings over 0.7 s away from the octave at the start of each second.
  int crossings = 0;
  for (size_t i = 3 * rate + rate / 5 + 1; i < 3 * rate + rate * 9 / 10; ++i)
    if ((samples[i - 1] < 0) != (samples[i] < 0)) ++crossings;
  EXPECT_NEAR(crossings / 2.0 / 0.7, 440.0, 5.0) << "Hz";
  const std::vector<int16_t> reference = FfmpegSound(r.ts, static_cast<int>(rate), 1);
  std::vector<double> ratios;
  for (size_t from = 2 * rate; from + rate / 10 <= std::min(samples.size(), reference.size()); from += rate / 10)
    ratios.push_back(Rms(samples, from, from + rate / 10) / Rms(reference, from, from + rate / 10));
  ASSERT_FALSE(ratios.empty());
  std::nth_element(ratios.begin(), ratios.begin() + ratios.size() / 2, ratios.end());
  EXPECT_NEAR(ratios[ratios.size() / 2], 3.0, 0.15) << "level against ffmpeg's";
  const double full = Rms(samples, 3 * rate, 4 * rate);
  EXPECT_LT(Rms(samples, 0, rate / 10), full / 2) << "faded in after Run";
  EXPECT_GT(Rms(samples, rate * 22 / 10, rate * 29 / 10), full * 0.9) << "at full level within 2 s";
}

TEST_F(FilePlayback, SeeksStayInTheFileLandOnTheirTargetAndFadeTheSoundIn) {
  const FileRecording& r = TheRecording();
  TestFilePlayer player;
  ASSERT_EQ(BuildFile(player, r.recording), S_OK);
  const LONGLONG duration = player.GetDuration();
  EXPECT_NEAR(static_cast<double>(duration) / kUnitsPerSecond, kRecordingSeconds, 0.2);
  PictureLog log;
  ASSERT_EQ(player.Run(), 1);
  ASSERT_TRUE(log.WaitFor(kPicturesPerSecond, kPatienceMs));

  // Each seek: the pictures drawn after it, as indexes into ffmpeg's
  // pictures; pictures still drawn from before the seek are left out, as
  // many as a loaded machine had queued.
  auto picturesAfter = [&](const std::function<void()>& seek, int first) {
    log.Take();
    seek();
    std::vector<int> shown;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPatienceMs);
    while (shown.size() < kPicturesJudgedAfterSeek && std::chrono::steady_clock::now() < deadline) {
      if (!log.WaitFor(1, 100)) continue;
      for (const PictureLog::Picture& picture : log.Take()) {
        double psnr = 0;
        const int nearest = NearestPicture(picture.pixels, &psnr);
        if (shown.empty() && (nearest < first || nearest > first + 10)) continue;
        EXPECT_GE(psnr, 45.0);
        shown.push_back(nearest);
      }
    }
    if (shown.size() > kPicturesJudgedAfterSeek) shown.resize(kPicturesJudgedAfterSeek);
    return shown;
  };
  struct Seek {
    int seconds;  // relative, or absolute with `absolute`
    bool absolute;
    int line;
  };
  const Seek seeks[] = {
      {-30, false, __LINE__},  // from about one second in: clamped to the start
      {3, true, __LINE__},
      {-2, false, __LINE__},  // from the picture shown, not from what the splitter has delivered
  };
  for (const Seek& s : seeks) {
    LONGLONG target = s.seconds * kUnitsPerSecond;
    if (!s.absolute) target = std::clamp<LONGLONG>(player.GetCurrentPosition() + target, 0, duration);
    // The splitter starts at the target; the pictures from there on are all
    // drawn, none dropped as late while the decoder catches up.
    const int first = static_cast<int>((target * kPicturesPerSecond + kUnitsPerSecond - 1) / kUnitsPerSecond);
    const std::vector<int> shown = picturesAfter(
        [&] {
          if (s.absolute)
            player.SetPosition(target, 0);
          else
            player.SeekRelative(s.seconds);
        },
        first);
    std::vector<int> expected;
    for (int i = 0; i < static_cast<int>(kPicturesJudgedAfterSeek); ++i) expected.push_back(first + i);
    EXPECT_EQ(shown, expected) << "row at line " << s.line;
    LONGLONG current = 0, stop = 0;
    player.m_mediaSeeking->GetPositions(&current, &stop);
    EXPECT_EQ(stop, duration) << "row at line " << s.line;
  }

  // The sound after a seek starts faded out and climbs back to full level.
  const std::string wav = WavPath("file-seek.wav");
  player.SetPosition(1 * kUnitsPerSecond, 0);
  ASSERT_TRUE(PelkoCaptureAudio(player.m_audioRendererFilter.Get(), wav.c_str()));
  Sleep(3000);
  PelkoCaptureAudio(player.m_audioRendererFilter.Get(), nullptr);
  WavFile heard;
  ASSERT_TRUE(ReadWav(wav, &heard));
  const std::vector<int16_t> samples = FirstChannel(heard);
  const size_t rate = heard.format.nSamplesPerSec;
  ASSERT_GT(samples.size(), 2 * rate);
  const double full = Rms(samples, rate * 3 / 2, 2 * rate);
  EXPECT_GT(full, 10000);
  EXPECT_LT(Rms(samples, 0, rate / 10), full / 2) << "faded in after the seek";

  // Forward past the end: the stop position, and the end of playback.
  player.SeekRelative(30);
  EXPECT_GE(player.GetCurrentPosition(), duration - kUnitsPerSecond / 2);
  EXPECT_TRUE(WaitForEvent(player, EC_COMPLETE, 5000));
  // A file's stop leaves the sound's level alone (the live stop fades out).
  auto* decoder = static_cast<CQzAmpFilter*>(player.m_audioDecoderFilter.Get());
  for (int waited = 0; decoder->CurrentGain() < CQzAmpFilter::kMaxGain && waited < 5000; waited += 20) Sleep(20);
  EXPECT_EQ(player.Stop(0), 1);
  Sleep(300);
  EXPECT_EQ(decoder->CurrentGain(), CQzAmpFilter::kMaxGain);
}

TEST_F(FilePlayback, PictureTextIsDrawnIntoThePictureRunningAndPaused) {
  const FileRecording& r = TheRecording();
  TestFilePlayer player;
  ASSERT_EQ(BuildFile(player, r.recording), S_OK);
  OsdStyle style;
  style.color = RGB(255, 255, 0);
  style.fontSize = 24;
  EXPECT_EQ(player.SetOSDStyle(style), 1);
  PictureLog log;
  ASSERT_EQ(player.Run(), 1);
  ASSERT_TRUE(log.WaitFor(kPicturesPerSecond, kPatienceMs));

  // Pixels of the OSD line's band (the top of the picture) that differ
  // clearly from ffmpeg's picture of the same moment.
  constexpr int kBand = 32;
  auto textPixels = [](const PictureLog::Picture& picture, std::vector<BYTE>* band) {
    const int nearest = NearestPicture(picture.pixels, nullptr);
    const std::vector<BYTE>& reference = TheRecording().rgb[nearest];
    int pixels = 0;
    for (size_t at = 0; at < static_cast<size_t>(kPictureWidth) * kBand * 4; at += 4) {
      int most = 0;
      for (int c = 0; c < 3; ++c) most = std::max(most, std::abs(picture.pixels[at + c] - reference[at + c]));
      if (most > 24) ++pixels;
    }
    if (band != nullptr) band->assign(picture.pixels.begin(), picture.pixels.begin() + kPictureWidth * kBand * 4);
    return pixels;
  };
  auto savePicture = [](const PictureLog::Picture& picture, const char* name) {
    BITMAPINFOHEADER header{};
    header.biSize = sizeof(header);
    header.biWidth = kPictureWidth;
    header.biHeight = -kPictureHeight;
    header.biPlanes = 1;
    header.biBitCount = 32;
    PelkoWriteFramePng((std::string(std::getenv("HOME")) + "/" + name).c_str(), picture.pixels.data(), header);
  };

  // Running: the pictures after the text carry it.
  player.SetImageOSD(u"画面 OSD 12:34");
  log.Take();
  ASSERT_TRUE(log.WaitFor(5, kPatienceMs));
  std::vector<PictureLog::Picture> drawn = log.Take();
  std::vector<BYTE> runningBand;
  EXPECT_GT(textPixels(drawn.back(), &runningBand), 300) << "the text's pixels";
  savePicture(drawn.back(), "image-osd-running.png");

  // Paused: the picture the pause shows stays (the one last drawn once the
  // graph reports the pause complete). Each new text draws that picture once
  // more, with that text only; an empty text takes the text away.
  ASSERT_EQ(player.Pause(), 1);
  ASSERT_TRUE(WaitForEvent(player, EC_PAUSED, kPatienceMs)) << "the pause completes";
  EXPECT_EQ(player.m_state, kPlayerPaused);
  std::vector<PictureLog::Picture> drawnOnPause = log.Take();
  const PictureLog::Picture paused = drawnOnPause.empty() ? drawn.back() : drawnOnPause.back();
  auto belowBand = [](const PictureLog::Picture& picture) {
    return std::vector<BYTE>(picture.pixels.begin() + kPictureWidth * kBand * 4, picture.pixels.end());
  };
  const std::vector<BYTE> pausedPicture = belowBand(paused);
  double pausedPsnr = 0;
  NearestPicture(paused.pixels, &pausedPsnr);
  // The text's redraw: the one picture the step that carries it shows.
  auto redraw = [&](const char16_t* text) {
    player.SetImageOSD(text);
    EXPECT_TRUE(WaitForEvent(player, EC_STEP_COMPLETE, kPatienceMs)) << PelkoUtf16ToUtf8(text);
    const std::vector<PictureLog::Picture> shown = log.Take();
    EXPECT_EQ(shown.size(), 1u) << "one picture for " << PelkoUtf16ToUtf8(text);
    for (const PictureLog::Picture& picture : shown)
      EXPECT_TRUE(belowBand(picture) == pausedPicture) << "the paused picture for " << PelkoUtf16ToUtf8(text);
    return shown.empty() ? paused : shown.back();
  };

  const PictureLog::Picture withText = redraw(u"一時停止");
  std::vector<BYTE> pausedBand;
  EXPECT_GT(textPixels(withText, &pausedBand), 100);
  EXPECT_NE(pausedBand, runningBand) << "the new text, not the old";
  savePicture(withText, "image-osd-paused.png");
  redraw(u"二回目");
  redraw(u"3");
  const PictureLog::Picture cleared = redraw(u"");
  savePicture(cleared, "image-osd-paused-cleared.png");
  EXPECT_EQ(textPixels(cleared, nullptr), 0);
  EXPECT_TRUE(log.Take().empty()) << "nothing newer while paused";

  // Running again to the end, the pictures up to the next key frame are
  // whole: the samples stepped through while paused were decoded, not
  // skipped. (A loaded machine's renderer may drop late ones.)
  ASSERT_EQ(player.Run(), 1);
  EXPECT_TRUE(WaitForEvent(player, EC_COMPLETE, kPatienceMs));
  const std::vector<PictureLog::Picture> resumed = log.Take();
  EXPECT_FALSE(resumed.empty());
  for (const PictureLog::Picture& picture : resumed) {
    double psnr = 0;
    NearestPicture(picture.pixels, &psnr);
    EXPECT_GE(psnr, pausedPsnr - 1) << "dB against ffmpeg's picture";
  }
  EXPECT_EQ(player.Stop(0), 1);
}
