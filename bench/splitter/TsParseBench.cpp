// MB/s of the transport-stream parser over a stored stream held in memory,
// and of `ffmpeg -i f.ts -map 0 -c copy -f null -` over the same file.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "fuzz_support.h"
#include "jst_time.h"
#include "parse/ts_demux.h"
#include "sample_stations.h"
#include "scratch_folder.h"
#include "stream_generator.h"

namespace {

// A minute of the sample broadcast, written once to a file for ffmpeg.
const std::string& Stream(std::string* path = nullptr) {
  static std::string bytes, file;
  if (bytes.empty()) {
    broadcast::StreamOptions o;
    o.durationSeconds = 60;
    o.startTime = broadcast::ParseJst("2025-04-01T20:00:00");
    broadcast::GeneratedStream g = broadcast::GenerateStream(broadcast::SampleStation(0, o.startTime), 0, o);
    bytes.assign(g.bytes.begin(), g.bytes.end());
    static const ScratchFolder folder("pelko-bench-splitter");
    file = folder.Native("stream.ts");
    std::ofstream(file, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
  }
  if (path) *path = file;
  return bytes;
}

void BM_ParseStoredStream(benchmark::State& state) {
  const std::string& bytes = Stream();
  for (auto _ : state) {
    fuzz_support::MemoryReader reader(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), false);
    HRESULT hr;
    CSplitterParserBase parser(nullptr, &reader, &hr, 0, 0, false);
    Demuxer* d = NewDemuxer(&parser, DEMUXER_TYPE_TS, -1, -1, -1);
    parser.m_demuxer = d;
    TsCheckFile(&parser, d);
    DemuxOpenTs(&parser, d);
    size_t taken = 0;
    while (true) {
      for (DemuxStream* ds : {d->video, d->audio, d->caption}) {
        int length;
        while (DemuxStreamTakePacket(ds, &length, nullptr)) taken += size_t(length);
      }
      if (!DemuxerFillBuffer(d, d->video)) break;
    }
    benchmark::DoNotOptimize(taken);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_ParseStoredStream)->Unit(benchmark::kMillisecond);

// The reference: ffmpeg's stream copy of the same file (process start included).
void BM_FfmpegStreamCopy(benchmark::State& state) {
  std::string path;
  const std::string& bytes = Stream(&path);
  const std::string command = "ffmpeg -v error -i " + path + " -map 0 -c copy -f null - 2>/dev/null";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError("ffmpeg did not run");
      break;
    }
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_FfmpegStreamCopy)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
