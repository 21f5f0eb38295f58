// Processor time the capture loop and a reader spend per second of live stream
// (the whole process: capture thread, reader, the simulated device), and how
// often its threads were woken. Beside it, what a bare 10 ms sleep costs this
// machine at this moment: the capture's polls are 10 ms sleeps, and on a
// virtual or loaded machine their wake-ups, not the work between them, set
// most of the figure.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <ctime>
#include <thread>
#include <vector>

#include "StreamBuffer.h"
#include "device/tuner_control.h"

namespace {

constexpr int kStationKHz = 557143;  // UHF 27 of the sample broadcast
// Long enough that starting the capture thread weighs little.
constexpr uint64_t kSecondsPerPass = 3;

constexpr int kFloorSleeps = 200;

double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Processor time of one bare 10 ms sleep and its wake-up, in microseconds.
double SleepFloorMicroseconds() {
  const double start = ThreadCpuSeconds();
  for (int i = 0; i < kFloorSleeps; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return 1e6 * (ThreadCpuSeconds() - start) / kFloorSleeps;
}

// Voluntary context switches of every thread of the process: each is a
// thread that slept or waited and had to be woken.
double WakeUps() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_nvcsw);
}

void BM_CaptureOneSecondOfStream(benchmark::State& state) {
  setenv("PELKO_TUNER_DIR", SAMPLE_BROADCAST, 1);
  PelkoTunerReloadBroadcast();
  PelkoTunerSetPresence(true, false);
  if (DMB_OpenDevice(nullptr, 0) != 0 || !DMB_SetChannel(kStationKHz, 0)) {
    state.SkipWithError("the simulated tuner did not lock");
    return;
  }
  double cpuSeconds = 0, streamSeconds = 0, wakeUps = 0;
  for (auto _ : state) {
    CStreamBuffer buffer(nullptr, 0);
    std::vector<BYTE> chunk(188 * 32);
    std::clock_t cpuStart = std::clock();
    const double wakeStart = WakeUps();
    uint64_t start = PelkoNow();
    while (PelkoNow() - start < kSecondsPerPass * 1000) buffer.Read(chunk.data(), int64_t(chunk.size()));
    buffer.Stop();
    streamSeconds += (PelkoNow() - start) / 1000.0;
    cpuSeconds += double(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    wakeUps += WakeUps() - wakeStart;
  }
  state.counters["cpu_ms_per_stream_s"] = 1000.0 * cpuSeconds / streamSeconds;
  state.counters["wakeups_per_s"] = wakeUps / streamSeconds;
  state.counters["us_per_wakeup"] = 1e6 * cpuSeconds / wakeUps;
  state.counters["bare_sleep_us_per_wakeup"] = SleepFloorMicroseconds();
  DMB_CloseDevice(nullptr, 0);
}
BENCHMARK(BM_CaptureOneSecondOfStream)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
