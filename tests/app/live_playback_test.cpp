// The main window's playback on the real engine: a channel command becomes
// the simulated tuner's picture in the window's framebuffer, the station's
// tone in the captured sound and its name on the OSD line; snapshots with the
// real decoder; a recording made by the source filter plays through to its end.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "ChannelLookup.h"
#include "EnginePlayer.h"
#include "EngineSurface.h"
#include "MenuWndPlayback.h"
#include "OsdText.h"
#include "PlayerMessages.h"
#include "base/unicode.h"
#include "broadcast_checks.h"
#include "paths/pathmap.h"
#include "display/framebuffer.h"
#include "engine_test_support.h"
#include "kernel/clock.h"
#include "scratch_folder.h"

namespace {

using namespace broadcast_checks;

constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr RECT kVideo{0, 0, 320, 180};
constexpr DWORD kPatienceMs = 20000;

class TestApp : public CWinApp {
 public:
  TestApp() : CWinApp(u"Pelko") { SetRegistryKey(u""); }
};

TestApp& App() {
  static TestApp& app = *new TestApp();
  return app;
}

// The main window's playback with the layout a frame would give: the
// picture at the top of a 320 x 240 window.
class LiveWindow : public CMenuWndPlayback {
 public:
  LiveWindow() {
    App();
    WNDCLASSW wc{};
    wc.lpfnWndProc = &LiveWindow::Proc;
    wc.lpszClassName = u"Pelko_1Seg";
    RegisterClassW(&wc);
    s_window = this;
    m_hMainWnd = CreateWindowExW(0, u"Pelko_1Seg", u"Pelko", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr,
                                 nullptr, nullptr, nullptr);
  }
  ~LiveWindow() override {
    StopPlayback(0);
    DestroyWindow(m_hMainWnd);
    s_window = nullptr;
  }

  // Runs the window's messages until done answers true or ms pass.
  bool PumpUntil(const std::function<bool()>& done, DWORD ms) {
    const ULONGLONG end = GetTickCount64() + ms;
    while (GetTickCount64() < end) {
      MSG msg;
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
      if (done()) return true;
      Sleep(10);
    }
    return done();
  }
  CEnginePlayer* Engine() { return dynamic_cast<CEnginePlayer*>(Player()); }
  CEngineSurface* EngineSurface() { return dynamic_cast<CEngineSurface*>(Surface()); }

  int completions = 0;
  std::vector<LONG_PTR> snapshotResults;

 protected:
  void RecomputeVideoLayout(int) override {
    if (CEngineSurface* surface = EngineSurface()) {
      surface->Object().SetWindowRect(RECT{0, 0, kWidth, kHeight});
      surface->Object().SetVideoRect(kVideo);
      surface->Object().m_videoWidth = kVideo.right;
      surface->Object().m_videoHeight = kVideo.bottom;
    }
    if (CEnginePlayer* player = Engine()) player->Engine().SetVideoWindowPosition(kVideo, 0, 0, 0, 0);
  }
  // As the frame decides: with the Video Renderer the decoder draws the OSD into the picture.
  void UpdateDrawOnImage(int* value) override {
    if (CEnginePlayer* player = Engine(); player != nullptr && value != nullptr && player->Engine().m_usesVideoRenderer)
      *value = 1;
  }
  // The frame's OSD look, handed to the decoder.
  void ApplyOsdStyle() override {
    OsdStyle style;
    style.color = m_osd.fontColor;
    style.fontSize = m_osd.fontSize;
    if (CEnginePlayer* player = Engine()) player->Engine().SetOSDStyle(style);
  }
  void OnPlaybackComplete() override {
    ++completions;
    CMenuWndPlayback::OnPlaybackComplete();
  }

 private:
  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (s_window != nullptr && window == s_window->m_hMainWnd) {
      if (message == WM_GRAPH_NOTIFY) return s_window->OnGraphNotify(wParam, lParam);
      if (message == WM_TIMER) {
        s_window->OnTimer(wParam);
        return 0;
      }
    }
    return DefWindowProcW(window, message, wParam, lParam);
  }
  static LiveWindow* s_window;
};

LiveWindow* LiveWindow::s_window = nullptr;

std::string RunCommand(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  pclose(pipe);
  return out;
}

// Pixels of the OSD's yellow, which the broadcast's picture never shows.
int YellowPixels(HWND window) {
  int count = 0;
  for (int y = kVideo.top; y < kVideo.bottom; ++y) {
    for (int x = kVideo.left; x < kVideo.right; ++x) {
      DWORD argb = 0;
      PelkoFramebufferPixel(window, x, y, &argb);
      const int r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
      if (r > 180 && g > 180 && b < 90) ++count;
    }
  }
  return count;
}

// The pixels of a BMP file as ffmpeg reads them, RGB top row first.
std::vector<BYTE> BmpRgb(const std::string& path) {
  const std::string raw = RunCommand("ffmpeg -v error -i " + path + " -f rawvideo -pix_fmt rgb24 -");
  return std::vector<BYTE>(raw.begin(), raw.end());
}

class LivePlayback : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { LiveEnvironment::Register(); }
  static void TearDownTestSuite() { LiveEnvironment::Unregister(); }
  void SetUp() override {
    LiveEnvironment::OpenTuner();
    App().WriteProfileInt(u"Settings\\general", u"region", 31);
  }
  void TearDown() override { LiveEnvironment::CloseTuner(); }

  // The index of the sample station on UHF 27 in the region's list.
  static int StationIndex() {
    for (int index = 0; index < GetChannelCount(); ++index) {
      int khz = 0, rate = 0;
      CString broadcaster, station;
      if (GetChannelInfo(index, &khz, &broadcaster, &station, &rate) && khz == kStationKHz) return index;
    }
    return -1;
  }

  ScratchFolder folder{"pelko-live-playback"};
};

TEST_F(LivePlayback, AChannelCommandShowsTheStationWithItsToneAndName) {
  const std::string wav = folder.Native("sound.wav");
  setenv("PELKO_AUDIO_CAPTURE", wav.c_str(), 1);
  const int index = StationIndex();
  ASSERT_GE(index, 0);
  {
    LiveWindow window;
    window.m_osd.duration = 4;
    DrawnFrames frames;
    const ULONGLONG started = GetTickCount64();
    window.OnChannelCommand(ID_CHANNEL_FIRST + index);
    ASSERT_NE(window.Player(), nullptr) << "the channel started";
    CString station;
    {
      int khz = 0, rate = 0;
      CString broadcaster;
      GetChannelInfo(index, &khz, &broadcaster, &station, &rate);
    }
    WCHAR title[256] = {};
    GetWindowTextW(window.m_hMainWnd, title, 256);
    EXPECT_EQ(std::u16string(title), std::u16string(station) + u" - Pelko");
    EXPECT_EQ(GetPriorityClass(GetCurrentProcess()), (DWORD)HIGH_PRIORITY_CLASS);
    // The name is drawn into the picture until the hide timer clears it. On a
    // loaded machine the first picture may come after the timer ran out: then
    // the name is shown again as the pointer over the picture would.
    ASSERT_TRUE(window.PumpUntil([&] { return frames.Count() >= 1; }, kPatienceMs)) << "a picture";
    if (GetTickCount64() - started > 2000) window.ShowOsdMessage(1, kOsdName, (const WCHAR*)station);
    EXPECT_TRUE(window.PumpUntil([&] { return YellowPixels(window.m_hMainWnd) > 50; }, 3000)) << "the name shown";
    const std::string named = folder.Native("named.png");
    EXPECT_TRUE(PelkoSaveWindowImage(window.m_hMainWnd, PelkoUtf8ToUtf16(named).c_str()));
    if (const char* keep = std::getenv("PELKO_KEEP_SHOTS"))
      std::filesystem::copy_file(named, std::string(keep) + "/named.png",
                                 std::filesystem::copy_options::overwrite_existing);
    // The hide timer (four seconds) clears it.
    EXPECT_TRUE(window.PumpUntil([&] { return YellowPixels(window.m_hMainWnd) == 0; }, 8000)) << "the name cleared";
    ASSERT_TRUE(window.PumpUntil([&] { return frames.Count() >= 30; }, kPatienceMs)) << "two seconds of pictures";

    // A few saved images, a fifth of a second apart: a picture that reached
    // the window late on a loaded machine spoils one of them, not all.
    std::vector<std::vector<BYTE>> areas;
    const std::string shot = folder.Native("channel.png");
    for (int i = 0; i < 5; ++i) {
      window.PumpUntil([] { return false; }, 200);
      EXPECT_TRUE(PelkoSaveWindowImage(window.m_hMainWnd, PelkoUtf8ToUtf16(shot).c_str()));
      const std::string area =
          RunCommand("ffmpeg -v error -i " + shot + " -vf crop=320:180:0:0 -f rawvideo -pix_fmt rgb24 -");
      areas.emplace_back(area.begin(), area.end());
    }
    const double psnr = BestPsnrAgainstFfmpeg(areas, std::string(SAMPLE_BROADCAST) + "/uhf27.ts");
    // The decoder draws the OSD into the picture; with the line empty the
    // picture is the decoder's plain conversion, as in file playback.
    EXPECT_GE(psnr, 45.0) << "picture area against ffmpeg's decode";
    if (const char* keep = std::getenv("PELKO_KEEP_SHOTS"))
      std::filesystem::copy_file(shot, std::string(keep) + "/channel.png",
                                 std::filesystem::copy_options::overwrite_existing);

    // Snapshots through the real decoder: a numbered BMP in the station's
    // folder, then the clipboard.
    window.m_strCaptureFolder = PelkoFromNativePath(folder.Native("captures")).c_str();
    CreateDirectoryW(window.m_strCaptureFolder, nullptr);
    window.CapturePicture();
    const std::string bmp =
        folder.Native("captures/" + PelkoUtf16ToUtf8(std::u16string(station)) + "/" +
                      PelkoUtf16ToUtf8(std::u16string(station)) + "_001.bmp");
    // Written whole: the pixels at least, after the headers.
    auto written = [&] {
      std::error_code error;
      return std::filesystem::file_size(bmp, error) >= 320u * 180 * 3 && !error;
    };
    EXPECT_TRUE(window.PumpUntil(written, 10000)) << bmp;
    window.PumpUntil([] { return false; }, 300);
    EXPECT_EQ(RunCommand("ffprobe -v error -select_streams v:0 -show_entries stream=width,height -of csv=p=0 " + bmp),
              "320,180\n");
    if (const char* keep = std::getenv("PELKO_KEEP_SHOTS"))
      std::filesystem::copy_file(bmp, std::string(keep) + "/snapshot.bmp",
                                 std::filesystem::copy_options::overwrite_existing);
    EXPECT_GE(BestPsnrAgainstFfmpeg({BmpRgb(bmp)}, std::string(SAMPLE_BROADCAST) + "/uhf27.ts"), 30.0)
        << "the snapshot against ffmpeg's decode";
    if (OpenClipboard(nullptr)) {
      EmptyClipboard();
      CloseClipboard();
    }
    window.CopyPicture();
    EXPECT_TRUE(window.PumpUntil([] { return IsClipboardFormatAvailable(CF_DIB) != FALSE; }, 5000));
    if (OpenClipboard(nullptr)) {
      HANDLE dib = GetClipboardData(CF_DIB);
      const auto* header = dib != nullptr ? static_cast<const BITMAPINFOHEADER*>(GlobalLock(dib)) : nullptr;
      ASSERT_NE(header, nullptr);
      EXPECT_EQ(header->biWidth, 320);
      EXPECT_EQ(std::abs(header->biHeight), 180);
      GlobalUnlock(dib);
      CloseClipboard();
    }

    // Three seconds recorded by the source filter, then played as a file to its end.
    const CString recording = PelkoFromNativePath(folder.Native("recording.ts")).c_str();
    auto* live = dynamic_cast<CDMBPlayer*>(&window.Engine()->Engine());
    ASSERT_NE(live, nullptr);
    ASSERT_EQ(live->StartRecording(recording), 1);
    window.PumpUntil([] { return false; }, 3000);
    EXPECT_EQ(live->StopRecording(), 1);
    window.StopPlayback(0);
    EXPECT_EQ(GetPriorityClass(GetCurrentProcess()), (DWORD)NORMAL_PRIORITY_CLASS);

    ASSERT_TRUE(window.PlayFile(recording, 0));
    EXPECT_EQ(std::u16string(window.Player()->SourceName()), std::u16string(recording));
    EXPECT_TRUE(window.PumpUntil([&] { return window.completions == 1; }, kPatienceMs)) << "EC_COMPLETE";
    // Nothing follows in the play list: the view stops.
    EXPECT_EQ(window.Player(), nullptr);
  }
  unsetenv("PELKO_AUDIO_CAPTURE");

  int rate = 0, channels = 0;
  const std::vector<int16_t> sound = ReadWav(wav, &rate, &channels);
  ASSERT_GT(rate, 0);
  ASSERT_GT(sound.size(), static_cast<size_t>(rate)) << "a second of sound at least";
  const double own = TonePower(sound, rate, kStationToneHz), other = TonePower(sound, rate, kStationToneHz * 1.25);
  EXPECT_GT(own, 100 * other) << "the station's tone";
}

}  // namespace
