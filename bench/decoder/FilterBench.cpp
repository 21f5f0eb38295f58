// Processor time of the video decoder filter per stream second, turning
// every access unit into an RGB32 output sample with an OSD text layer
// blended in, beside `ffmpeg -threads 1 -i x.ts -map 0:v -pix_fmt bgra -f
// null -` on the same stream, measured in the same run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

extern "C" {
#include <libavutil/log.h>
}

#include "GeneratedVideo.h"
#include "IQuarn.h"
#include "OsdStyle.h"
#include "OutputFormat.h"
#include "ProcessClocks.h"
#include "TffDecoderVideo.h"

namespace {

using namespace bench_clocks;
using namespace decoder_bench;

// REFERENCE_TIME counts 100 ns units, so a frame lasts 66.6666 ms, about 15 frames a second.
constexpr REFERENCE_TIME kFrame = 666666;

CMediaType VideoType(const GUID& subtype, int width, int height, int bitCount, DWORD fourcc) {
  VIDEOINFOHEADER info{};
  info.rcSource = info.rcTarget = RECT{0, 0, width, height};
  info.AvgTimePerFrame = kFrame;
  // The image size is in bytes: the 320x180 output at 32 bits gives 320 * 180 * 32 / 8 = 230400,
  // the same as the benchmark's outBuffer.
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, height, 1, WORD(bitCount), fourcc,
                    DWORD(width * height * bitCount / 8), 0, 0, 0, 0};
  CMediaType type(&MEDIATYPE_Video);
  type.SetSubtype(&subtype);
  type.SetFormatType(&FORMAT_VideoInfo);
  type.SetFormat(reinterpret_cast<const BYTE*>(&info), sizeof(info));
  return type;
}

// A function-local static, so the map exists from its first use; the benchmarks fill it and main
// reads it after they have run.
std::map<std::string, double>& Results() {
  static std::map<std::string, double> r;
  return r;
}

void BM_FilterWithOsd(benchmark::State& state) {
  // Fetched before the loop, so generating the stream stays out of the measured time.
  const VideoStream& s = GeneratedVideo("pelko-bench-filter.ts");
  const CMediaType input = VideoType(PelkoGuidFromFourCC(makeFourCC('h', '2', '6', '4')), 320, 192, 24,
                                     makeFourCC('H', '2', '6', '4'));
  const CMediaType output = VideoType(MEDIASUBTYPE_RGB32, 320, 180, 32, 0);
  std::vector<BYTE> outBuffer(320 * 180 * 4), inBuffer;
  double cpu = 0;
  for (auto _ : state) {
    // The clock covers the whole life of a decoder: construction, type agreement, OSD setup,
    // decoding and the release.
    const double start = ProcessSeconds();
    HRESULT hr = S_OK;
    auto* decoder = new TffDecoderVideo(u"TQuarnDecoder", u"DARVOLT Video Filter", nullptr, &hr, 0x101);
    decoder->AddRef();
    decoder->SetMarginMode(0);
    if (decoder->CheckInputType(&input) != S_OK || decoder->SetMediaType(PINDIR_INPUT, &input) != S_OK ||
        decoder->SetMediaType(PINDIR_OUTPUT, &output) != S_OK) {
      state.SkipWithError("the decoder refused the types");
      decoder->Release();
      return;
    }
    OsdStyle style;
    style.fontSize = 24;
    style.color = 0xFFFFFF;
    style.topMargin = 10;
    decoder->SetOsdStyle(&style);
    decoder->SetOsdText(u"チャンネル 21  音量 50", FALSE);
    REFERENCE_TIME time = 0;
    for (const auto& u : s.units) {
      // The sample takes a writable pointer, while the units are const and shared by the
      // iterations, so each unit is copied first; the copy counts in the measured time.
      inBuffer.assign(u.begin(), u.end());
      CMediaSample in(u"in", nullptr, nullptr, inBuffer.data(), long(inBuffer.size()));
      in.SetActualDataLength(long(inBuffer.size()));
      // Timestamps run on without gaps: 0 to 666666, then 666666 to 1333332.
      REFERENCE_TIME stop = time + kFrame;
      in.SetTime(&time, &stop);
      in.SetSyncPoint(TRUE);
      CMediaSample out(u"out", nullptr, nullptr, outBuffer.data(), long(outBuffer.size()));
      decoder->Transform(&in, &out);
      time = stop;
    }
    decoder->Release();
    cpu += ProcessSeconds() - start;
  }
  Results()["filter"] = cpu / double(state.iterations());
  // Averaged over the iterations, then over the stream's seconds: 2 s of processor time in 5
  // iterations is 0.4 s a pass, and 0.4 / 20 = 0.02.
  state.counters["cpu_s_per_stream_s"] = cpu / double(state.iterations()) / kStreamSeconds;
}
BENCHMARK(BM_FilterWithOsd)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_FfmpegToBgra(benchmark::State& state) {
  const VideoStream& s = GeneratedVideo("pelko-bench-filter.ts");
  const std::string command =
      "ffmpeg -v error -threads 1 -i " + s.path + " -map 0:v -pix_fmt bgra -f null - 2>/dev/null";
  double cpu = 0;
  for (auto _ : state) {
    const double start = ChildSeconds();
    // std::system returns only when the command has ended, so ffmpeg's work is complete before the
    // clock is read again.
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError("ffmpeg did not run");
      return;
    }
    cpu += ChildSeconds() - start;
  }
  Results()["ffmpeg"] = cpu / double(state.iterations());
  state.counters["cpu_s_per_stream_s"] = cpu / double(state.iterations()) / kStreamSeconds;
}
BENCHMARK(BM_FfmpegToBgra)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  av_log_set_level(AV_LOG_QUIET);
  CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  const auto& r = Results();
  // An entry is missing when its benchmark was filtered out on the command line or stopped with an
  // error, and then no ratio is printed. Both are for one pass over the same stream, so its length
  // cancels: 0.26 / 0.20 prints 1.30.
  if (r.count("filter") && r.count("ffmpeg") && r.at("ffmpeg") > 0)
    std::printf("\nfilter with OSD into RGB32, processor time / ffmpeg -threads 1 to bgra:  %.2f  (goal <= 1.3)\n",
                r.at("filter") / r.at("ffmpeg"));
  benchmark::Shutdown();
  return 0;
}
