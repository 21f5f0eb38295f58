// One channel switch of the main window (PlayChannel until the first picture
// is drawn) beside the engine's own build and run of the same channel, both
// in processor time of the whole process and timed in turn in one run, on the
// simulated tuner playing the sample broadcast. The counter "ratio" is the
// window's time over the engine's; the goal is at most 1.3.
#include <benchmark/benchmark.h>

#include "DMBPlayer.h"
#include "DrawnPictures.h"
#include "LiveBroadcast.h"
#include "LiveWindow.h"
#include "ProcessClocks.h"

namespace {

using bench_clocks::ProcessSeconds;
using namespace live_bench;

constexpr DWORD kPatienceMs = 20000;

void BM_ChannelSwitchBesideTheEngine(benchmark::State& state) {
  if (!LiveWindow::Prepare()) {
    state.SkipWithError("the simulated tuner or the filter servers are not there");
    return;
  }
  const int index = LiveWindow::SampleStationIndex();
  if (index < 0) {
    state.SkipWithError("the sample station is not in the region's list");
    return;
  }
  LiveWindow window;
  DrawnPictures pictures;
  auto windowStart = [&] {
    const int seen = pictures.Count();
    if (window.PlayChannel(u"Video", index, 0) && window.PumpUntilPicture(pictures, seen, kPatienceMs)) return true;
    state.SkipWithError("the window's channel gave no picture");
    return false;
  };
  // The first start of the process loads the filter servers, the decoders
  // and the station's broadcast: neither side is charged with it.
  if (!windowStart()) return;
  window.StopPlayback(0);
  double ours = 0, theirs = 0;
  for (auto _ : state) {
    double start = ProcessSeconds();
    if (!windowStart()) return;
    ours += ProcessSeconds() - start;
    state.PauseTiming();
    window.StopPlayback(0);
    state.ResumeTiming();

    const int seen = pictures.Count();
    start = ProcessSeconds();
    {
      // As the window builds it: its window, colour key, captions off, no overlay sizes.
      CDMBPlayer player;
      const bool built = player.CreateGraph() &&
                         player.BuildGraph_DMB(window.Handle(), 0, 0, 0x00050005, 0, 1, 0, 0, 0, 0, index,
                                               kSampleStationKHz, kSampleStationBitRate) == S_OK &&
                         player.Stop(0) == 1 && player.Run() == 1;
      if (!built || !window.PumpUntilPicture(pictures, seen, kPatienceMs)) {
        state.SkipWithError("the engine's channel gave no picture");
        return;
      }
      theirs += ProcessSeconds() - start;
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
