// MB/s and processor time of a stored stream demultiplexed through the whole
// filter (source in memory → splitter → null sinks on "Video" and "Audio", in
// a graph, from Run to EC_COMPLETE), and of `ffmpeg -i f.ts -map 0 -c copy
// -f null -` over the same file. "process_cpu_s" counts every thread of the
// process (demux, delivery, reader) or of ffmpeg, per iteration.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "SplitterBenchGraph.h"
#include "jst_time.h"
#include "sample_stations.h"
#include "scratch_folder.h"
#include "stream_generator.h"
#include "streams.h"
#include "testreaders.h"

namespace {

double CpuSeconds(int who) {
  rusage usage{};
  getrusage(who, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// A minute of the sample broadcast, written once to a file for ffmpeg.
const std::vector<BYTE>& Stream(std::string* path = nullptr) {
  static std::vector<BYTE> bytes;
  static std::string file;
  if (bytes.empty()) {
    broadcast::StreamOptions options;
    options.durationSeconds = 60;
    options.startTime = broadcast::ParseJst("2025-04-01T20:00:00");
    broadcast::GeneratedStream stream =
        broadcast::GenerateStream(broadcast::SampleStation(0, options.startTime), 0, options);
    bytes.assign(stream.bytes.begin(), stream.bytes.end());
    static const ScratchFolder folder("pelko-bench-splitter-filter");
    file = folder.Native("stream.ts");
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  if (path != nullptr) *path = file;
  return bytes;
}

// One pass of the whole stream; false when the graph would not build or end.
bool DemuxOnce(const std::vector<BYTE>& bytes) {
  HRESULT hr = S_OK;
  auto* source = new CTestFileSource(&hr);
  source->SetData(bytes, MEDIASUBTYPE_MPEG2_TRANSPORT);
  return RunSplitterToNullSinks(source, false, 0, 60000);
}

void BM_SplitterFilterStoredStream(benchmark::State& state) {
  CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  const std::vector<BYTE>& bytes = Stream();
  double cpu = CpuSeconds(RUSAGE_SELF);
  for (auto _ : state) {
    if (!DemuxOnce(bytes)) {
      state.SkipWithError("the graph did not run to its end");
      break;
    }
  }
  state.counters["process_cpu_s"] =
      benchmark::Counter((CpuSeconds(RUSAGE_SELF) - cpu) / static_cast<double>(state.iterations()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
  CoUninitialize();
}
BENCHMARK(BM_SplitterFilterStoredStream)->Unit(benchmark::kMillisecond)->UseRealTime();

// The reference: ffmpeg's stream copy of the same file (process start included).
void BM_FfmpegStreamCopy(benchmark::State& state) {
  std::string path;
  const std::vector<BYTE>& bytes = Stream(&path);
  const std::string command = "ffmpeg -v error -i " + path + " -map 0 -c copy -f null - 2>/dev/null";
  double cpu = CpuSeconds(RUSAGE_CHILDREN);
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError("ffmpeg did not run");
      break;
    }
  }
  state.counters["process_cpu_s"] =
      benchmark::Counter((CpuSeconds(RUSAGE_CHILDREN) - cpu) / static_cast<double>(state.iterations()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_FfmpegStreamCopy)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
