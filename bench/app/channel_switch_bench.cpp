// One channel switch of the main window (PlayChannel until the first picture
// is drawn) beside the engine's own build and run of the same channel, both
// in processor time of the whole process and timed in turn in one run, on the
// simulated tuner playing the sample broadcast. The counter "ratio" is the
// window's time over the engine's; the goal is at most 1.3.
#include <benchmark/benchmark.h>

#include <time.h>

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>

#include "ChannelLookup.h"
#include "DMBPlayer.h"
#include "Darv_1Seg.h"
#include "MenuWndPlayback.h"
#include "device/tuner_control.h"
#include "dshow/renderhooks.h"

namespace {

constexpr DWORD kPatienceMs = 20000;
constexpr int kRegion = 31;  // Tokyo, where the sample stations are
constexpr int kStationKHz = 557143;
constexpr int kStationBitRate = 416;

double ProcessorSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

class BenchApp : public CWinApp {
 public:
  BenchApp() : CWinApp(u"Pelko") { SetRegistryKey(u""); }
};

// Counts the pictures any video renderer draws.
class DrawnPictures {
 public:
  DrawnPictures() { PelkoSetDrawnFrameHook(&DrawnPictures::OnFrame, this); }
  ~DrawnPictures() { PelkoSetDrawnFrameHook(nullptr, nullptr); }
  int Count() {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_count;
  }

 private:
  static void OnFrame(const PelkoDrawnFrame&, void* context) {
    auto* self = static_cast<DrawnPictures*>(context);
    std::lock_guard<std::mutex> lock(self->m_lock);
    ++self->m_count;
  }
  std::mutex m_lock;
  int m_count = 0;
};

// The main window's playback in a plain 320 x 240 window of its class.
class SwitchWindow : public CMenuWndPlayback {
 public:
  SwitchWindow() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = &SwitchWindow::Proc;
    wc.lpszClassName = u"Pelko_1Seg";
    RegisterClassW(&wc);
    s_window = this;
    m_hMainWnd = CreateWindowExW(0, u"Pelko_1Seg", u"Pelko", WS_POPUP | WS_VISIBLE, 0, 0, 320, 240, nullptr, nullptr,
                                 nullptr, nullptr);
  }
  HWND Handle() const { return m_hMainWnd; }
  ~SwitchWindow() override {
    StopPlayback(0);
    DestroyWindow(m_hMainWnd);
    s_window = nullptr;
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
  static inline SwitchWindow* s_window = nullptr;
};

// Handles the thread's messages until a picture beyond `seen` is drawn.
bool PumpUntilPicture(DrawnPictures& pictures, int seen) {
  const ULONGLONG end = GetTickCount64() + kPatienceMs;
  while (GetTickCount64() < end) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    if (pictures.Count() > seen) return true;
    Sleep(1);
  }
  return false;
}

int Regsvr32(const char* arguments, const char* module) {
  return std::system((std::string(PELKO_REGSVR32) + " " + arguments + " " + module).c_str());
}

// The filter servers registered, the simulated tuner open on the sample broadcast, sound to nowhere.
bool PrepareLive() {
  static const bool ready = [] {
    setenv("PELKO_AUDIO", "null", 1);
    // The decoders are found beside the program, as the player finds them.
    setenv("PELKO_PROGRAM_DIR", PELKO_PROGRAM_DIR, 0);
    setenv("PELKO_TUNER_DIR", SAMPLE_BROADCAST, 1);
    PelkoTunerSetPresence(true, false);
    PelkoTunerReloadBroadcast();
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    static BenchApp app;
    app.WriteProfileInt(u"Settings\\general", u"region", kRegion);
    return Regsvr32("/s", SOURCE_FILTER_MODULE) == 0 && Regsvr32("/s", SPLITTER_MODULE) == 0 &&
           DMB_OpenDevice(nullptr, 0) == 0;
  }();
  return ready;
}

int SampleStationIndex() {
  for (int index = 0; index < GetChannelCount(); ++index) {
    int khz = 0, rate = 0;
    CString broadcaster, station;
    if (GetChannelInfo(index, &khz, &broadcaster, &station, &rate) && khz == kStationKHz) return index;
  }
  return -1;
}

void BM_ChannelSwitchBesideTheEngine(benchmark::State& state) {
  if (!PrepareLive()) {
    state.SkipWithError("the simulated tuner or the filter servers are not there");
    return;
  }
  const int index = SampleStationIndex();
  if (index < 0) {
    state.SkipWithError("the sample station is not in the region's list");
    return;
  }
  SwitchWindow window;
  DrawnPictures pictures;
  double ours = 0, theirs = 0;
  for (auto _ : state) {
    int seen = pictures.Count();
    double start = ProcessorSeconds();
    if (!window.PlayChannel(u"Video", index, 0) || !PumpUntilPicture(pictures, seen)) {
      state.SkipWithError("the window's channel gave no picture");
      return;
    }
    ours += ProcessorSeconds() - start;
    state.PauseTiming();
    window.StopPlayback(0);
    state.ResumeTiming();

    seen = pictures.Count();
    start = ProcessorSeconds();
    {
      // As the window builds it: its window, colour key, captions off, no overlay sizes.
      CDMBPlayer player;
      const bool built = player.CreateGraph() &&
                         player.BuildGraph_DMB(window.Handle(), 0, 0, 0x00050005, 0, 1, 0, 0, 0, 0, index,
                                               kStationKHz, kStationBitRate) == S_OK &&
                         player.Stop(0) == 1 && player.Run() == 1;
      if (!built || !PumpUntilPicture(pictures, seen)) {
        state.SkipWithError("the engine's channel gave no picture");
        return;
      }
      theirs += ProcessorSeconds() - start;
      state.PauseTiming();
      player.Stop(0);
    }
    state.ResumeTiming();
  }
  const double n = (double)state.iterations();
  state.counters["window_ms"] = ours / n * 1000;
  state.counters["engine_ms"] = theirs / n * 1000;
  state.counters["ratio"] = theirs > 0 ? ours / theirs : 0;
}
BENCHMARK(BM_ChannelSwitchBesideTheEngine)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
