// Processor time of decoding a stream through the libavcodec source beside
// `ffmpeg -threads 1 -i x.ts -map 0:v -f null -` on the same stream, and
// the 4:2:0 conversions into YUY2 and RGB32 beside libswscale's unscaled
// conversion. Each pair is measured in the same run; the ratios follow the
// table (below 1: faster than the peer).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <random>
#include <string>

extern "C" {
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

#include "ColorSpace.h"
#include "GeneratedVideo.h"
#include "OutputFormat.h"
#include "ProcessClocks.h"
#include "TcolorConverter.h"
#include "TglobalSettingsVideo.h"
#include "TvideoSource.h"

namespace {

using namespace bench_clocks;
using namespace decoder_bench;

// Mean seconds per iteration of each benchmark, for the ratios.
std::map<std::string, double>& Results() {
  // Lives until the process ends, so main can still read what the benchmarks stored.
  static std::map<std::string, double> r;
  return r;
}

// Feeds the whole stream, unit by unit, to a new source in each pass. Creating the source is
// timed; destroying it is not, as that follows the second clock reading. The used and got outputs
// are not looked at, so this measures decoding without checking the pictures.
void BM_DecodeSource(benchmark::State& state) {
  const VideoStream& s = GeneratedVideo("pelko-bench-decoder.ts");
  double cpu = 0;
  for (auto _ : state) {
    const double start = ProcessSeconds();
    auto source = TvideoSource::create(nullptr, nullptr, CODEC_ID_H264, makeFourCC('H', '2', '6', '4'), 320, 180);
    int used = 0;
    bool got = false;
    for (const auto& u : s.units) source->decode(nullptr, u.data(), int(u.size()), &used, &got, nullptr);
    cpu += ProcessSeconds() - start;
  }
  // Stored as processor seconds per pass under the key main looks up; the counter divides further
  // by the stream's length.
  Results()["decode"] = cpu / double(state.iterations());
  state.counters["cpu_s_per_stream_s"] = cpu / double(state.iterations()) / kStreamSeconds;
}
BENCHMARK(BM_DecodeSource)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_DecodeFfmpeg(benchmark::State& state) {
  const VideoStream& s = GeneratedVideo("pelko-bench-decoder.ts");
  const std::string command = "ffmpeg -v error -threads 1 -i " + s.path + " -map 0:v -f null - 2>/dev/null";
  double cpu = 0;
  for (auto _ : state) {
    // The decoding runs in a child process, so its time is taken from the children's clock around
    // a call that waits for the end.
    const double start = ChildSeconds();
    if (std::system(command.c_str()) != 0) {
      // Returning here stores no result, and main then leaves the decode ratio out.
      state.SkipWithError("ffmpeg did not run");
      return;
    }
    cpu += ChildSeconds() - start;
  }
  Results()["decode-ffmpeg"] = cpu / double(state.iterations());
  state.counters["cpu_s_per_stream_s"] = cpu / double(state.iterations()) / kStreamSeconds;
}
BENCHMARK(BM_DecodeFfmpeg)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// A 4:2:0 picture with chroma halved both ways: 320x180 has 57600 luma bytes and 160 * 90 = 14400
// in each chroma plane.
struct Planes420 {
  // v takes its size from u, which works because u is declared, and so initialised, before it.
  Planes420(int w, int h) : width(w), height(h), y(size_t(w) * h), u(size_t(w / 2) * (h / 2)), v(u.size()) {
    // The fixed seed gives both converters the same noise, so neither gets easier input.
    std::mt19937 rng(1);
    for (auto* p : {&y, &u, &v})
      for (auto& b : *p) b = uint8_t(rng());
  }
  int width, height;
  std::vector<uint8_t> y, u, v;
};

// bpp is the bytes per output pixel, 2 for YUY2 and 4 for RGB32, and sets both buffer size and
// stride: 320x180 in YUY2 takes 115200 bytes in rows of 640.
void BM_ConvertOurs(benchmark::State& state, uint32_t csp, int bpp) {
  const int width = 320, height = int(state.range(0));
  Planes420 in(width, height);
  std::vector<uint8_t> out(size_t(width) * height * size_t(bpp));
  // Declared before the converter, which receives its address, so it is also destroyed after it.
  const PictureAdjustCoeffs neutral = PictureAdjustCoeffs::neutral();
  TcolorConverter converter(nullptr, width, height, &neutral);
  const uint8_t* src[3] = {in.y.data(), in.u.data(), in.v.data()};
  const ptrdiff_t srcStride[3] = {width, width / 2, width / 2};
  // Both output formats are packed, so only the first plane is used.
  uint8_t* dst[3] = {out.data(), nullptr, nullptr};
  const ptrdiff_t dstStride[3] = {width * bpp, 0, 0};
  for (auto _ : state) {
    converter.convert(CSP_420P, src, srcStride, height, csp, dst, dstStride);
    // Makes the compiler treat the output as read, so the conversion's writes cannot be dropped.
    benchmark::ClobberMemory();
  }
}

void BM_ConvertSwscale(benchmark::State& state, AVPixelFormat format, int bpp) {
  const int width = 320, height = int(state.range(0));
  Planes420 in(width, height);
  std::vector<uint8_t> out(size_t(width) * height * size_t(bpp));
  // Source and destination sizes are equal, so no scaling takes place. The context is made once
  // outside the loop, as the converter is on the other side.
  SwsContext* c =
      sws_getContext(width, height, AV_PIX_FMT_YUV420P, width, height, format, SWS_POINT, nullptr, nullptr, nullptr);
  const uint8_t* src[4] = {in.y.data(), in.u.data(), in.v.data(), nullptr};
  const int srcStride[4] = {width, width / 2, width / 2, 0};
  uint8_t* dst[4] = {out.data(), nullptr, nullptr, nullptr};
  const int dstStride[4] = {width * bpp, 0, 0, 0};
  for (auto _ : state) {
    sws_scale(c, src, srcStride, 0, height, dst, dstStride);
    benchmark::ClobberMemory();
  }
  sws_freeContext(c);
}

// The captured name and the argument form the run's name, such as BM_ConvertOurs/yuy2/180. Main
// builds the same strings, so a rename here must be repeated there or the ratio silently
// disappears.
BENCHMARK_CAPTURE(BM_ConvertOurs, yuy2, uint32_t(CSP_YUY2), 2)->Arg(180)->Arg(240);
BENCHMARK_CAPTURE(BM_ConvertSwscale, yuy2, AV_PIX_FMT_YUYV422, 2)->Arg(180)->Arg(240);
BENCHMARK_CAPTURE(BM_ConvertOurs, rgb32, uint32_t(CSP_RGB32), 4)->Arg(180)->Arg(240);
BENCHMARK_CAPTURE(BM_ConvertSwscale, rgb32, AV_PIX_FMT_BGRA, 4)->Arg(180)->Arg(240);

// Collects each run's mean time, keyed by the benchmark's name.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Prints the table as usual, then keeps the time per iteration. Runs that failed or had no
  // iterations are left out, and a repeated name keeps its last time.
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs)
      if (!r.error_occurred && r.iterations) times[r.benchmark_name()] = r.GetAdjustedCPUTime();
  }
  std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
  av_log_set_level(AV_LOG_QUIET);
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nRatios to the peer measured in this run (below 1: faster):\n");
  // The decode ratio comes from the benchmarks' own clock readings, because the library's
  // processor time would miss ffmpeg's child process. The conversions run in this process, so the
  // reporter's times serve for them.
  const auto& r = Results();
  if (r.count("decode") && r.count("decode-ffmpeg") && r.at("decode-ffmpeg") > 0)
    std::printf("  decode processor time / ffmpeg -threads 1:  %.2f  (goal <= 1.2)\n",
                r.at("decode") / r.at("decode-ffmpeg"));
  for (const char* kind : {"yuy2", "rgb32"})
    for (const char* height : {"180", "240"}) {
      const std::string ours = std::string("BM_ConvertOurs/") + kind + "/" + height;
      const std::string theirs = std::string("BM_ConvertSwscale/") + kind + "/" + height;
      // Both runs must be there, so a filtered run skips the line. The two times share one unit,
      // which cancels in the ratio.
      if (reporter.times.count(ours) && reporter.times.count(theirs))
        std::printf("  420P -> %-5s 320x%s / libswscale:  %.2f  (goal <= 1)\n", kind, height,
                    reporter.times[ours] / reporter.times[theirs]);
    }
  benchmark::Shutdown();
  return 0;
}
