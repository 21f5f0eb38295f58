// Processor time the capture loop and a reader spend per second of live stream.
#include <benchmark/benchmark.h>

#include <ctime>
#include <vector>

#include "StreamBuffer.h"
#include "device/tuner_control.h"

namespace {

constexpr int kStationKHz = 557143;  // UHF 27 of the sample broadcast

void BM_CaptureOneSecondOfStream(benchmark::State& state) {
  setenv("PELKO_TUNER_DIR", SAMPLE_BROADCAST, 1);
  PelkoTunerReloadBroadcast();
  PelkoTunerSetPresence(true, false);
  if (DMB_OpenDevice(nullptr, 0) != 0 || !DMB_SetChannel(kStationKHz, 0)) {
    state.SkipWithError("the simulated tuner did not lock");
    return;
  }
  double cpuSeconds = 0, streamSeconds = 0;
  for (auto _ : state) {
    CStreamBuffer buffer(nullptr, 0);
    std::vector<BYTE> chunk(188 * 32);
    std::clock_t cpuStart = std::clock();
    uint64_t start = PelkoNow();
    while (PelkoNow() - start < 1000) buffer.Read(chunk.data(), int64_t(chunk.size()));
    buffer.Stop();
    streamSeconds += (PelkoNow() - start) / 1000.0;
    cpuSeconds += double(std::clock() - cpuStart) / CLOCKS_PER_SEC;
  }
  state.counters["cpu_ms_per_stream_s"] = 1000.0 * cpuSeconds / streamSeconds;
  DMB_CloseDevice(nullptr, 0);
}
BENCHMARK(BM_CaptureOneSecondOfStream)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
