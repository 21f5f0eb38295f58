// The playback engine beside ffmpeg, in the same run, on the sample broadcast.
//
//   bench_engine [benchmark flags]
//
// live_playback     the live graph (simulated tuner, source filter, splitter,
//                   the player's own decoders, both renderers with the null
//                   sound output) plays a station for kLiveSeconds after a
//                   warm-up; the process's processor time (user + system)
//                   per second of stream, against `ffmpeg -threads 1 -i x.ts -f null -`
//                   decoding the same seconds of the same station's file.
//                   The goal is a ratio of at most 2. ffmpeg decodes the
//                   whole 192 s file, so that its start-up counts little.
// channel_change    each station in turn built, run and timed to its first
//                   drawn picture on the layer clock, after one untimed
//                   start of each station; the goal is one GOP
//                   (1 s in the sample) plus 200 ms. The changes start at
//                   points spread over the GOP. The tuner's own waits come
//                   first (500 ms before its first lock reading, 520 ms
//                   before the first read of the stream), so the time from
//                   the tuner's first packet to the picture is given apart.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "DMBPlayer.h"
#include "DrawnPictures.h"
#include "LiveBroadcast.h"
#include "ProcessClocks.h"
#include "device/tuner_control.h"
#include "kernel/clock.h"

namespace {

using bench_clocks::ChildSeconds;
using bench_clocks::ProcessSeconds;
using namespace live_bench;

constexpr int kLiveSeconds = 10;
constexpr DWORD kWarmUpMs = 3000;
constexpr int kSampleSeconds = 192;  // each station's file in the sample broadcast
constexpr uint64_t kGopMs = 1000;  // the sample's keyframe interval
constexpr double kChangeGoalMs = kGopMs + 200;
constexpr DWORD kPatienceMs = 10000;

struct Station {
  int khz;
  const char* file;
};
constexpr Station kStations[] = {{kSampleStationKHz, "uhf27.ts"}, {545143, "uhf25.ts"}, {521143, "uhf21.ts"}};

// The live graph of one station, built and run as the main window does.
struct LivePlayer {
  CDMBPlayer player;
  HRESULT Start(const Station& station) {
    if (!player.CreateGraph()) return E_FAIL;
    player.SetSourceName(u"bench");
    player.m_sourceKind = kSourceLive;
    HRESULT hr = player.BuildGraph_DMB(nullptr, 0, 0, 0x00050005, 0, 0, 320, 180, 0, 0, 0, station.khz, 416);
    if (FAILED(hr)) {
      std::fprintf(stderr, "bench_engine: the live build failed (0x%08x)\n", static_cast<unsigned>(hr));
      return hr;
    }
    player.Stop(0);
    return player.Run() ? S_OK : E_FAIL;
  }
};

void BM_LivePlayback(benchmark::State& state) {
  if (!PrepareLiveBroadcast()) {
    state.SkipWithError("the filters or the simulated tuner are not there");
    return;
  }
  double engine = 0, peer = 0, start = 0;
  for (auto _ : state) {
    {
      const double beforeStart = ProcessSeconds();
      LivePlayer live;
      if (FAILED(live.Start(kStations[0]))) {
        state.SkipWithError("the live graph did not build");
        return;
      }
      // Loading the filter servers and the tuner's broadcast is the start's
      // cost, counted apart from playing.
      Sleep(kWarmUpMs);
      const double before = ProcessSeconds();
      start += before - beforeStart;
      // One real sleep: the layer's Sleep wakes every 200 ms, and this
      // thread's wake-ups are the bench's, not the player's.
      std::this_thread::sleep_for(std::chrono::seconds(kLiveSeconds));
      engine += ProcessSeconds() - before;
      live.player.Stop(1);
    }

    const double childrenBefore = ChildSeconds();
    // The whole file, so that ffmpeg's start is spread over many seconds.
    const std::string command = "ffmpeg -v error -threads 1 -i '" + SampleBroadcastFile(kStations[0].file) + "' -f null -";
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError("ffmpeg did not run");
      return;
    }
    peer += ChildSeconds() - childrenBefore;
  }
  const double seconds = static_cast<double>(kLiveSeconds) * static_cast<double>(state.iterations());
  const double peerSeconds = static_cast<double>(kSampleSeconds) * static_cast<double>(state.iterations());
  state.counters["cpu_ms_per_stream_s"] = 1000 * engine / seconds;
  state.counters["ffmpeg_cpu_ms_per_stream_s"] = 1000 * peer / peerSeconds;
  state.counters["ratio_to_ffmpeg"] = (engine / seconds) / (peer / peerSeconds);
  state.counters["start_cpu_ms"] = 1000 * start / static_cast<double>(state.iterations());
}

// Builds and runs the station's graph as a channel change does; the layer
// clock's time of its first drawn picture, 0 when none came in time.
uint64_t ChangeTo(const Station& station, DrawnPictures& pictures, uint64_t began) {
  pictures.Reset();
  LivePlayer live;
  if (FAILED(live.Start(station))) return 0;
  while (pictures.Count() == 0 && PelkoNow() - began < kPatienceMs)
    WaitForSingleObject(pictures.DrawnEvent(), kPatienceMs);
  const uint64_t drawn = pictures.Count() > 0 ? pictures.FirstDrawnMs() : 0;
  live.player.Stop(1);
  return drawn;
}

void BM_ChannelChange(benchmark::State& state) {
  if (!PrepareLiveBroadcast()) {
    state.SkipWithError("the filters or the simulated tuner are not there");
    return;
  }
  std::vector<double> changes, afterData;
  DrawnPictures pictures;
  // A station's first tune loads its broadcast into the simulated tuner, a
  // cost of the simulation and not of the engine: each is tuned once first.
  for (const Station& station : kStations) {
    if (ChangeTo(station, pictures, PelkoNow()) == 0) {
      state.SkipWithError("the live graph showed no picture");
      return;
    }
  }
  const uint64_t total = static_cast<uint64_t>(state.max_iterations) * std::size(kStations);
  uint64_t started = 0;
  for (auto _ : state) {
    for (const Station& station : kStations) {
      // Each change starts at its own point of the GOP, the points spread
      // evenly over it: changes made at a steady pace all met the stream at
      // the same point, a fixed wait for the next keyframe.
      const uint64_t phase = started++ * kGopMs / total;
      Sleep(static_cast<DWORD>((phase + kGopMs - PelkoNow() % kGopMs) % kGopMs));
      const uint64_t began = PelkoNow();
      const uint64_t drawn = ChangeTo(station, pictures, began);
      // A change that shows nothing counts as waiting the whole patience.
      changes.push_back(static_cast<double>(drawn != 0 ? drawn - began : kPatienceMs));
      if (drawn == 0) continue;
      const uint64_t firstData = PelkoTunerFirstPacketMs();
      if (firstData >= began && firstData <= drawn) afterData.push_back(static_cast<double>(drawn - firstData));
    }
  }
  if (changes.empty()) return;
  std::sort(changes.begin(), changes.end());
  state.counters["median_ms"] = changes[changes.size() / 2];
  state.counters["worst_ms"] = changes.back();
  state.counters["ratio_to_goal"] = changes.back() / kChangeGoalMs;
  if (afterData.empty()) return;
  std::sort(afterData.begin(), afterData.end());
  state.counters["from_data_median_ms"] = afterData[afterData.size() / 2];
  state.counters["from_data_worst_ms"] = afterData.back();
}

}  // namespace

BENCHMARK(BM_LivePlayback)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_ChannelChange)->Iterations(7)->Unit(benchmark::kSecond);
