// The player's processor time per second of live television with picture and
// sound (the main window's playback on the real engine, the filter servers
// and the simulated tuner playing the sample broadcast's station in real
// time) beside ffmpeg decoding the same broadcast single-threaded to null, in
// one run. The counter "ratio" is the player's processor seconds per second
// of broadcast over ffmpeg's; the goal is at most 2.5.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "ChannelLookup.h"
#include "Darv_1Seg.h"
#include <objbase.h>
#include "EnginePlayer.h"
#include "EngineSurface.h"
#include "MenuWndPlayback.h"
#include "device/tuner_control.h"
#include "dshow/renderhooks.h"

namespace {

constexpr int kStationKHz = 557143;  // the sample broadcast's station on UHF 27
constexpr DWORD kWarmUpMs = 3000;

double ProcessSeconds() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double ChildSeconds() {
  rusage u;
  getrusage(RUSAGE_CHILDREN, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

std::string RunCommand(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[512];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  pclose(pipe);
  return out;
}

class BenchApp : public CWinApp {
 public:
  BenchApp() : CWinApp(u"Pelko") { SetRegistryKey(u""); }
};

// The main window's playback in a plain window: what the player does for
// live television, without the frame around it.
class LiveWindow : public CMenuWndPlayback {
 public:
  LiveWindow() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = &LiveWindow::Proc;
    wc.lpszClassName = u"Pelko_1Seg";
    RegisterClassW(&wc);
    s_window = this;
    m_hMainWnd = CreateWindowExW(0, u"Pelko_1Seg", u"Pelko", WS_POPUP | WS_VISIBLE, 0, 0, 320, 240, nullptr, nullptr,
                                 nullptr, nullptr);
  }
  ~LiveWindow() override {
    StopPlayback(0);
    DestroyWindow(m_hMainWnd);
    s_window = nullptr;
  }
  void Pump(DWORD ms) {
    const ULONGLONG end = GetTickCount64() + ms;
    while (GetTickCount64() < end) {
      MSG msg;
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
  }

 protected:
  // The picture at the top of the window, as the frame would lay it out.
  void RecomputeVideoLayout(int) override {
    if (auto* surface = dynamic_cast<CEngineSurface*>(Surface())) {
      surface->Object().SetWindowRect(RECT{0, 0, 320, 240});
      surface->Object().SetVideoRect(RECT{0, 0, 320, 180});
      surface->Object().m_videoWidth = 320;
      surface->Object().m_videoHeight = 180;
    }
    if (auto* player = dynamic_cast<CEnginePlayer*>(Player()))
      player->Engine().SetVideoWindowPosition(RECT{0, 0, 320, 180}, 0, 0, 0, 0);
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
  static inline LiveWindow* s_window = nullptr;
};

int StationIndex() {
  for (int index = 0; index < GetChannelCount(); ++index) {
    int khz = 0, rate = 0;
    CString broadcaster, station;
    if (GetChannelInfo(index, &khz, &broadcaster, &station, &rate) && khz == kStationKHz) return index;
  }
  return -1;
}

void BM_LiveTelevisionBesideFfmpeg(benchmark::State& state) {
  const DWORD seconds = static_cast<DWORD>(state.range(0));
  static BenchApp& app = *new BenchApp();
  CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  const std::string regsvr32 = PELKO_REGSVR32;
  std::system((regsvr32 + " /s " SOURCE_FILTER_MODULE).c_str());
  std::system((regsvr32 + " /s " SPLITTER_MODULE).c_str());
  setenv("PELKO_AUDIO", "null", 1);
  setenv("PELKO_TUNER_DIR", SAMPLE_BROADCAST, 1);
  PelkoTunerSetPresence(true, false);
  PelkoTunerReloadBroadcast();
  app.WriteProfileInt(u"Settings\\general", u"region", 31);
  if (DMB_OpenDevice(nullptr, 0) != 0 || StationIndex() < 0) {
    state.SkipWithError("no tuner or no station");
    return;
  }
  const std::string stream = std::string(SAMPLE_BROADCAST) + "/uhf27.ts";
  const double streamSeconds =
      std::atof(RunCommand("ffprobe -v error -show_entries format=duration -of csv=p=0 " + stream).c_str());

  // The pictures drawn while measured: a player that drew none measured nothing.
  static std::atomic<int> drawn{0};
  PelkoSetDrawnFrameHook([](const PelkoDrawnFrame&, void*) { ++drawn; }, nullptr);
  for (auto _ : state) {
    double player = 0;
    {
      LiveWindow window;
      window.OnChannelCommand(ID_CHANNEL_FIRST + StationIndex());
      window.Pump(kWarmUpMs);
      const double before = ProcessSeconds();
      drawn = 0;
      window.Pump(seconds * 1000);
      player = (ProcessSeconds() - before) / seconds;
      state.counters["pictures_per_s"] = double(drawn) / seconds;
    }
    const double childBefore = ChildSeconds();
    RunCommand("ffmpeg -v error -threads 1 -i " + stream + " -f null - 2>&1");
    const double ffmpeg = (ChildSeconds() - childBefore) / streamSeconds;
    state.counters["player_cpu_per_s"] = player;
    state.counters["ffmpeg_cpu_per_s"] = ffmpeg;
    state.counters["ratio"] = ffmpeg > 0 ? player / ffmpeg : 0;
  }
  PelkoSetDrawnFrameHook(nullptr, nullptr);
  DMB_CloseDevice(nullptr, 0);
  CoUninitialize();
  std::system((regsvr32 + " /s /u " SOURCE_FILTER_MODULE).c_str());
  std::system((regsvr32 + " /s /u " SPLITTER_MODULE).c_str());
}

BENCHMARK(BM_LiveTelevisionBesideFfmpeg)->Arg(10)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
