// The viewer's commands on the real main window playing the simulated
// tuner's station: the picture takes the broadcast's 16:9 shape, a brightness
// step brightens what the window shows, and volume level 25 sounds 25 dB
// below level 50 in the audio renderer's capture. Recordings of the station
// dropped on the window play, and resume where they were stopped.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>

#include "ChannelLookup.h"
#include "EnginePlayer.h"
#include "OsdText.h"
#include "base/unicode.h"
#include "device/tuner_control.h"
#include "display/framebuffer.h"
#include "dshow/renderhooks.h"
#include "engine_test_support.h"
#include "live_main_window.h"
#include "paths/knownfolders.h"
#include "paths/pathmap.h"
#include "scratch_folder.h"
#include "shell_test_support.h"
#include "user/input_injection.h"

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

// How wide the OSD's yellow text spans in the picture, in pixels.
int OsdWidth(CMenuWnd* window) {
  const CRect video = window->VideoRect();
  RECT at{};
  GetWindowRect(window->m_hWnd, &at);
  POINT origin{0, 0};
  ClientToScreen(window->m_hWnd, &origin);
  int left = video.right, right = video.left - 1;
  for (int y = video.top; y < video.bottom; ++y)
    for (int x = video.left; x < video.right; ++x) {
      DWORD argb = 0;
      PelkoFramebufferPixel(window->m_hWnd, x + origin.x - at.left, y + origin.y - at.top, &argb);
      const int r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
      if (r > 180 && g > 180 && b < 90) {
        left = std::min(left, x);
        right = std::max(right, x);
      }
    }
  return right < left ? 0 : right - left + 1;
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

class ViewingLive : public live_window::LiveMainWindow {
 protected:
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
  // A recording of the station's first seconds: the recorder's 400-byte header, then the stream.
  CString MakeRecording(const std::string& name, int seconds) {
    std::ifstream in(std::string(SAMPLE_BROADCAST) + "/uhf27.ts", std::ios::binary);
    std::vector<char> stream(std::istreambuf_iterator<char>(in), {});
    // 9 745 920 bytes carry 192 s: whole packets for the seconds asked.
    const size_t bytes = std::min(stream.size(), size_t(seconds) * (9745920 / 192) / 188 * 188);
    std::ofstream out(m_folder.Native(name), std::ios::binary);
    const std::vector<char> header(400, 0);
    out.write(header.data(), std::streamsize(header.size()));
    out.write(stream.data(), std::streamsize(bytes));
    return PelkoFromNativePath(m_folder.Native(name)).c_str();
  }
  // Drops the file on the window and waits for its pictures.
  void DropAndPlay(CMenuWnd* window, const std::string& name, DrawnFrames& frames) {
    const std::string path = m_folder.Native(name);
    const char* paths[] = {path.c_str()};
    RECT rect{};
    GetWindowRect(window->m_hWnd, &rect);
    ASSERT_TRUE(PelkoInjectDrop(paths, 1, rect.left + 100, rect.top + 100));
    ASSERT_TRUE(PumpUntil([&] { return window->Player() != nullptr; }, kPatienceMs)) << name << " plays";
    EXPECT_EQ(std::u16string(window->Player()->SourceName()), PelkoFromNativePath(path));
    const int now = frames.Count();
    EXPECT_TRUE(PumpUntil([&] { return frames.Count() >= now + 3; }, kPatienceMs)) << name << " shows pictures";
  }
  ScratchFolder m_folder{"pelko-viewing-live"};
};

LONGLONG StoredPosition(int slot) {
  CString key;
  key.Format(u"pos%02d", slot);
  LPBYTE raw = nullptr;
  UINT size = 0;
  if (!AfxGetApp()->GetProfileBinary(u"Settings\\recentmedia", key, &raw, &size)) return -1;
  const std::unique_ptr<BYTE[]> data(raw);
  LONGLONG position = 0;
  if (size == 8) std::memcpy(&position, data.get(), 8);
  return size == 8 ? position : -1;
}

std::string StoredName(int slot) {
  CString key;
  key.Format(u"name%02d", slot);
  const CString name = AfxGetApp()->GetProfileString(u"Settings\\recentmedia", key, u"");
  return PelkoUtf16ToUtf8(std::u16string(name));
}

TEST_F(ViewingLive, TheStationsPictureTakesItsShapeBrightensAndItsSoundFollowsTheVolume) {
  CMenuWnd* window = StartWindow();
  ASSERT_NE(window, nullptr);
  const HWND hwnd = window->m_hWnd;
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

  // This system's decoders offer no property pages: asking opens nothing and the pictures go on.
  EXPECT_EQ(SendMessageW(hwnd, WM_SHOW_SOURCE_PROPERTIES, 0, 0), 1);
  EXPECT_EQ(SendMessageW(hwnd, WM_SHOW_FILTER_PROPERTIES, 0, 0), 1);

  // Level 50 is full sound, level 25 lies 25 dB below it.
  SendMessageW(hwnd, WM_SET_VOLUME, 50, 0);
  const std::string full = Capture(window, "full.wav", frames);
  SendMessageW(hwnd, WM_SET_VOLUME, 25, 0);
  const std::string quarter = Capture(window, "quarter.wav", frames);
  const double fullDb = MeanVolume(full), quarterDb = MeanVolume(quarter);
  EXPECT_LT(fullDb, 0.0);
  EXPECT_NEAR(fullDb - quarterDb, 25.0, 0.5) << fullDb << " dB and " << quarterDb << " dB";
}

// Snapshots asked for faster than pictures come, back to back and then 20 ms
// apart as a hurried hand types them: each request the player takes writes
// a whole file, the numbers follow on without a gap, and a refused request
// spends no number.
TEST_F(ViewingLive, EverySnapshotTakenIsWrittenWholeAndTheNumbersHaveNoGaps) {
  CMenuWnd* window = StartWindow();
  ASSERT_NE(window, nullptr);
  const int index = app_test::StationIndex(kStationKHz);
  ASSERT_GE(index, 0);
  DrawnFrames frames;
  window->OnChannelCommand(ID_CHANNEL_FIRST + index);
  ASSERT_NE(window->Player(), nullptr) << "the channel started";
  ASSERT_TRUE(PumpUntil([&] { return frames.Count() >= 8; }, kPatienceMs)) << "pictures";
  const std::string captures = m_folder.Native("captures");
  std::filesystem::remove_all(captures);
  std::filesystem::create_directories(captures);
  window->m_strCaptureFolder = PelkoFromNativePath(captures).c_str();

  // The OSD line empty on the picture to begin with.
  window->ShowOsdMessage(1, kOsdClear);
  frames.WaitFor(frames.Count() + 3, kPatienceMs);
  ASSERT_EQ(OsdWidth(window), 0) << "the OSD line was not cleared";

  int taken = 0, refused = 0;
  for (const DWORD gapMs : {0u, 20u}) {
    int refusedHere = 0;
    for (int i = 0; i < 20; ++i) {
      const int before = window->m_nCaptureNum;
      SendMessageW(window->m_hWnd, WM_COMMAND, ID_CAPTURE, 0);
      const int spent = window->m_nCaptureNum - before;
      ASSERT_TRUE(spent == 0 || spent == 1) << spent << " numbers for one request";
      taken += spent;
      refusedHere += 1 - spent;
      if (gapMs != 0) PumpUntil([] { return false; }, gapMs);
    }
    refused += refusedHere;
    // Back to back, the last word is the refusal's long line ("キャプチャ" for a
    // file saved would come only with the window's messages, not read meanwhile).
    if (gapMs == 0 && refusedHere > 0) {
      frames.WaitFor(frames.Count() + 3, kPatienceMs);
      Keep(window->m_hWnd, "snapshot_refused.png");
      EXPECT_GT(OsdWidth(window), 150) << "no refusal on the picture";
    }
  }
  std::printf("snapshots: %d taken, %d refused\n", taken, refused);
  ASSERT_GE(taken, 1);

  // The station's folder holds exactly the files taken, 1 to taken, each whole.
  std::filesystem::path station;
  for (const auto& entry : std::filesystem::directory_iterator(captures)) station = entry.path();
  ASSERT_FALSE(station.empty()) << "no station folder";
  const std::string title = station.filename().string();
  constexpr uintmax_t kWhole = 26 + 320 * 180 * 3;
  auto written = [&] {
    for (int n = 1; n <= taken; ++n) {
      char name[32];
      std::snprintf(name, sizeof name, "_%03d.bmp", n);
      std::error_code error;
      if (std::filesystem::file_size(station / (title + name), error) != kWhole || error) return false;
    }
    return true;
  };
  EXPECT_TRUE(PumpUntil(written, kPatienceMs)) << "a file taken was not written whole";
  PumpUntil([] { return false; }, 300);  // nothing more comes
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(station)) {
    ++files;
    EXPECT_EQ(entry.file_size(), kWhole) << entry.path();
  }
  EXPECT_EQ(files, taken);
}

bool Registered(const WCHAR* clsidKey) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, clsidKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

// Filter servers whose registration was lost are registered again from the
// installation folder when a channel starts, and the channel plays.
TEST_F(ViewingLive, AChannelStartRegistersLostFilterServersAgainAndPlays) {
  constexpr const WCHAR* kSourceKey = u"CLSID\\{E846201A-5A69-4622-8F49-C6582B89C744}\\InprocServer32";
  constexpr const WCHAR* kSplitterKey = u"CLSID\\{63108C3D-A3E8-420B-8BFA-849C8FEDF852}\\InprocServer32";
  CMenuWnd* window = StartWindow();
  ASSERT_NE(window, nullptr);
  // The player as installed: its folder holds regsvr32 and the servers under their built names.
  const std::string installed = std::string(SOURCE_FILTER_MODULE).substr(0, std::string(SOURCE_FILTER_MODULE).rfind('/'));
  ASSERT_EQ(installed, PelkoProgramFolder());
  AfxGetApp()->WriteProfileString(u"", u"Install_Dir", PelkoFromNativePath(installed).c_str());
  LiveEnvironment::Unregister();
  ASSERT_FALSE(Registered(kSourceKey));
  ASSERT_FALSE(Registered(kSplitterKey));

  const int index = app_test::StationIndex(kStationKHz);
  ASSERT_GE(index, 0);
  DrawnFrames frames;
  // A start that fails shows the playback error box: closed, so that the test goes on to say so.
  app_test::RunInNextMessageLoop([] {
    if (HWND box = FindWindowW(u"#32770", u"再生エラー")) PostMessageW(box, WM_COMMAND, IDOK, 0);
  });
  window->OnChannelCommand(ID_CHANNEL_FIRST + index);
  EXPECT_TRUE(Registered(kSourceKey));
  EXPECT_TRUE(Registered(kSplitterKey));
  ASSERT_NE(window->Player(), nullptr) << "the channel started";
  EXPECT_TRUE(PumpUntil([&] { return frames.Count() >= 8; }, kPatienceMs)) << "pictures";
  app_test::KeepWindowPicture(window->m_hWnd, "registered_again_playing.png");
  ClosePlayer();
  LiveEnvironment::Register();
}

TEST_F(ViewingLive, ADroppedRecordingResumesWhereItStoppedAfterARestartAndStartsOverOnceEnded) {
  constexpr LONGLONG kFrame = 10000000 / 15;  // one picture at 15 per second
  AfxGetApp()->WriteProfileInt(u"Settings\\general", u"play_at_latest", 1);
  for (int slot = 0; slot < 10; ++slot) {  // what earlier runs left
    CString key;
    key.Format(u"name%02d", slot);
    AfxGetApp()->WriteProfileString(u"Settings\\recentmedia", key, u"");
  }
  AfxGetApp()->WriteProfileInt(u"Settings\\general", u"region", 31);
  const CString half = MakeRecording("half.ksv", 12);
  CMenuWnd* window = StartPlayer();
  ASSERT_NE(window, nullptr);
  KeepPlaylistInHome(window);
  DrawnFrames frames;
  DropAndPlay(window, "half.ksv", frames);
  ASSERT_TRUE(PumpUntil([&] { return window->Player()->GetCurrentPosition() >= 2 * 10000000LL; }, kPatienceMs));
  // A recording keeps the broadcast's 320 x 180 shape.
  EXPECT_EQ(window->DisplayWidth(), 320);
  EXPECT_EQ(window->DisplayHeight(), 180);
  SendMessageW(window->m_hWnd, WM_COMMAND, ID_STOP, 0);
  ASSERT_EQ(window->Player(), nullptr);
  EXPECT_EQ(StoredName(0), PelkoUtf16ToUtf8(std::u16string(half)));
  const LONGLONG stopped = StoredPosition(0);
  EXPECT_GE(stopped, 2 * 10000000LL);
  EXPECT_LT(stopped, 6 * 10000000LL);

  // After a restart the same recording comes back where it stopped.
  ClosePlayer();
  window = StartPlayer();
  ASSERT_NE(window, nullptr);
  KeepPlaylistInHome(window);
  // The list the start read from the shared program folder: nothing should follow the recording.
  window->ClearPlaylist();
  ASSERT_TRUE(window->PlayFile(half, 0));
  EXPECT_NEAR(double(window->Player()->GetCurrentPosition()), double(stopped), double(kFrame));
  ASSERT_TRUE(frames.WaitFor(frames.Count() + 3, kPatienceMs)) << "pictures from there on";
  EXPECT_GE(window->Player()->GetCurrentPosition(), stopped);

  // Played to its end it leaves the list, and starts from the beginning next time.
  SendMessageW(window->m_hWnd, WM_COMMAND, ID_SEEK_TO_END, 0);
  ASSERT_TRUE(PumpUntil([&] { return window->Player() == nullptr; }, kPatienceMs)) << "the end stops the view";
  EXPECT_EQ(StoredName(0), "");
  ASSERT_TRUE(window->PlayFile(half, 0));
  EXPECT_LT(window->Player()->GetCurrentPosition(), kFrame);
  SendMessageW(window->m_hWnd, WM_COMMAND, ID_STOP, 0);

  // Eleven more media: the list keeps ten, the newest first; the oldest go.
  auto stored = [&](const std::string& name) { return PelkoUtf16ToUtf8(PelkoFromNativePath(m_folder.Native(name))); };
  for (int i = 0; i <= 10; ++i) {
    const std::string name = "short" + std::to_string(i) + ".ksv";
    ASSERT_TRUE(window->PlayFile(MakeRecording(name, 2), 0)) << name;
    SendMessageW(window->m_hWnd, WM_COMMAND, ID_STOP, 0);
  }
  EXPECT_EQ(StoredName(0), stored("short10.ksv"));
  EXPECT_EQ(StoredName(9), stored("short1.ksv"));
  for (int slot = 0; slot < 10; ++slot) {
    EXPECT_NE(StoredName(slot), stored("short0.ksv"));
    EXPECT_NE(StoredName(slot), stored("half.ksv"));
  }
  AfxGetApp()->WriteProfileInt(u"Settings\\general", u"play_at_latest", 0);
}

}  // namespace
