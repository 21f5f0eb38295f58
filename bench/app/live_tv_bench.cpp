// The player's processor time per second of live television with picture and
// sound (the main window's playback on the real engine, the filter servers
// and the simulated tuner playing the sample broadcast's station in real
// time) beside ffmpeg decoding the same broadcast single-threaded to null, in
// one run. The counter "ratio" is the player's processor seconds per second
// of broadcast over ffmpeg's; the goal is at most 2.5.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "DrawnPictures.h"
#include "LiveBroadcast.h"
#include "LiveWindow.h"
#include "ProcessClocks.h"

namespace {

using bench_clocks::ChildSeconds;
using bench_clocks::ProcessSeconds;
using namespace live_bench;

constexpr DWORD kWarmUpMs = 3000;

std::string RunCommand(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[512];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  pclose(pipe);
  return out;
}

void BM_LiveTelevisionBesideFfmpeg(benchmark::State& state) {
  const DWORD seconds = static_cast<DWORD>(state.range(0));
  if (!LiveWindow::Prepare() || LiveWindow::SampleStationIndex() < 0) {
    state.SkipWithError("no tuner or no station");
    return;
  }
  const std::string stream = SampleBroadcastFile("uhf27.ts");
  const double streamSeconds =
      std::atof(RunCommand("ffprobe -v error -show_entries format=duration -of csv=p=0 " + stream).c_str());

  // The pictures drawn while measured: a player that drew none measured nothing.
  DrawnPictures pictures;
  for (auto _ : state) {
    double player = 0;
    {
      LiveWindow window;
      window.OnChannelCommand(ID_CHANNEL_FIRST + LiveWindow::SampleStationIndex());
      window.Pump(kWarmUpMs);
      const double before = ProcessSeconds();
      pictures.Reset();
      window.Pump(seconds * 1000);
      player = (ProcessSeconds() - before) / seconds;
      state.counters["pictures_per_s"] = double(pictures.Count()) / seconds;
    }
    const double childBefore = ChildSeconds();
    RunCommand("ffmpeg -v error -threads 1 -i " + stream + " -f null - 2>&1");
    const double ffmpeg = (ChildSeconds() - childBefore) / streamSeconds;
    state.counters["player_cpu_per_s"] = player;
    state.counters["ffmpeg_cpu_per_s"] = ffmpeg;
    state.counters["ratio"] = ffmpeg > 0 ? player / ffmpeg : 0;
  }
}

BENCHMARK(BM_LiveTelevisionBesideFfmpeg)->Arg(10)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
