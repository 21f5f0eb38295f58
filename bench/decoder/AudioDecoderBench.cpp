// Processor time of the audio decoder's decode loop (ADTS frames into
// 48 kHz stereo PCM, one frame per sample as the splitter delivers them)
// beside `ffmpeg -threads 1 -i x.aac -ar 48000 -f null -` (its process start
// included) on the same ADTS, taken from a generated broadcast. Both are
// measured in the same run; the ratio follows the table.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/log.h>
}

#include "AacSampleDecoder.h"
#include "jst_time.h"
#include "ProcessClocks.h"
#include "sample_stations.h"
#include "stream_generator.h"

namespace {

using bench_clocks::ChildSeconds;
using bench_clocks::ProcessSeconds;

constexpr int kStreamSeconds = 20;

// One sound in two forms: the whole file for ffmpeg and the same ADTS cut into frames for the
// decoder.
struct Sound {
  std::string path;  // the ADTS as a file, for ffmpeg
  std::vector<std::vector<uint8_t>> frames;
};

// The process id keeps the files of runs at the same time apart.
std::string Temp(const std::string& name) {
  const char* dir = std::getenv("TMPDIR");
  return std::string(dir != nullptr ? dir : "/tmp") + "/pelko-bench-" + std::to_string(getpid()) + "-" + name;
}

// Builds the sound once and hands out the same object afterwards. If ffmpeg fails, the frames stay
// empty, which callers can test, and the next call tries again.
const Sound& TestSound() {
  static Sound s;
  if (!s.frames.empty()) return s;
  broadcast::StreamOptions o;
  o.durationSeconds = kStreamSeconds;
  o.startTime = broadcast::ParseJst("2025-04-01T20:00:00");
  const broadcast::GeneratedStream g = broadcast::GenerateStream(broadcast::SampleStation(0, o.startTime), 0, o);
  const std::string ts = Temp("audio.ts");
  s.path = Temp("audio.aac");
  // The temporary stream is closed at the end of this statement, so the file is complete before
  // ffmpeg opens it.
  std::ofstream(ts, std::ios::binary).write(reinterpret_cast<const char*>(g.bytes.data()), std::streamsize(g.bytes.size()));
  if (std::system(("ffmpeg -v error -y -i " + ts + " -map 0:a -c copy -f adts " + s.path).c_str()) != 0) return s;
  std::remove(ts.c_str());
  std::ifstream in(s.path, std::ios::binary);
  const std::vector<uint8_t> adts((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (size_t at = 0; at + 7 <= adts.size();) {
    // The 13-bit frame length, header included, is spread over three bytes: 2 bits, 8 bits and 3
    // bits. Bytes 80 2E 60 (hex) give 0 + 46 * 8 + 3 = 371.
    const size_t length = (size_t(adts[at + 3] & 3) << 11) | (size_t(adts[at + 4]) << 3) | (adts[at + 5] >> 5);
    // A length below the 7-byte header is invalid, and zero would keep the loop in place forever.
    // A frame cut off at the end is dropped.
    if (length < 7 || at + length > adts.size()) break;
    s.frames.emplace_back(adts.begin() + long(at), adts.begin() + long(at + length));
    at += length;
  }
  return s;
}

// Carry the results to main; a benchmark that fails or is filtered out leaves its value at 0.
double g_ours = 0, g_ffmpeg = 0;  // processor seconds per stream second

void BM_DecodeAmp(benchmark::State& state) {
  const Sound& s = TestSound();
  if (s.frames.empty()) {
    state.SkipWithError("no sound to decode");
    return;
  }
  const std::atomic<float> gain{1.0f};
  std::vector<uint8_t> output(48000);
  double cpu = 0;
  for (auto _ : state) {
    const double start = ProcessSeconds();
    // A new decoder for each pass starts without state from the last one. Its creation is timed,
    // but its destruction comes after the second clock reading.
    std::unique_ptr<CAacSampleDecoder> decoder = CAacSampleDecoder::Create();
    long bytes = 0;
    for (const auto& frame : s.frames) {
      bytes += decoder->Decode(frame.data(), long(frame.size()), output.data(), long(output.size()), gain, 1).bytes;
    }
    benchmark::DoNotOptimize(bytes);
    cpu += ProcessSeconds() - start;
  }
  // Per pass, then per second of sound: 1 s of processor time over 5 passes is 0.2 s each, or 0.01
  // for each of the 20 seconds.
  g_ours = cpu / double(state.iterations()) / kStreamSeconds;
  state.counters["cpu_s_per_stream_s"] = g_ours;
}
BENCHMARK(BM_DecodeAmp)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_DecodeFfmpeg(benchmark::State& state) {
  const Sound& s = TestSound();
  const std::string command = "ffmpeg -v error -threads 1 -i " + s.path + " -ar 48000 -f null - 2>/dev/null";
  double cpu = 0;
  for (auto _ : state) {
    // The work happens in another process, so the children's clock is read; std::system returns
    // only after the command has ended.
    const double start = ChildSeconds();
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError("ffmpeg did not run");
      return;
    }
    cpu += ChildSeconds() - start;
  }
  g_ffmpeg = cpu / double(state.iterations()) / kStreamSeconds;
  state.counters["cpu_s_per_stream_s"] = g_ffmpeg;
}
// Real time is used because this process mostly waits, and its own processor time would say little
// about ffmpeg.
BENCHMARK(BM_DecodeFfmpeg)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  av_log_set_level(AV_LOG_QUIET);  // the broadcast generator's encoders
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  std::printf("\nRatio to the peer measured in this run (below 1: faster):\n");
  // Needs both results, so a filtered run prints no ratio and nothing is divided by zero.
  if (g_ours > 0 && g_ffmpeg > 0) {
    std::printf("  AAC decode processor time / ffmpeg -threads 1 -ar 48000:  %.2f  (goal <= 2)\n", g_ours / g_ffmpeg);
  }
  std::remove(TestSound().path.c_str());
  benchmark::Shutdown();
  return 0;
}
