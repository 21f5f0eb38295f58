// Formatting and conversion on the hot paths: trace lines, OSD texts, ANSI names.
#include <benchmark/benchmark.h>

#include "base/base.h"
#include "mfc/cstring.h"

static void CStringFormatTraceLine(benchmark::State& state) {
  // Declared outside the loop, so constructing the string is not timed, only formatting into it.
  CString line;
  const CString filter(u"Darv1SegSF");
  for (auto _ : state) {
    line.Format(u"%s: pid=%04X pts=%I64d size=%d", filter, 0x1FF0, 1234567890123ll, 188);
    benchmark::DoNotOptimize(line.GetString());
  }
}
BENCHMARK(CStringFormatTraceLine);

static void CStringFormatOsdText(benchmark::State& state) {
  CString text;
  for (auto _ : state) {
    // Gives 音量 75%  01:23:45  -3.5 dB; the doubled percent sign prints one.
    text.Format(u"音量 %d%%  %02d:%02d:%02d  %.1f dB", 75, 1, 23, 45, -3.5);
    benchmark::DoNotOptimize(text.GetString());
  }
}
BENCHMARK(CStringFormatOsdText);

static void SwprintfIntegers(benchmark::State& state) {
  WCHAR buffer[64];
  for (auto _ : state) {
    benchmark::DoNotOptimize(swprintf(buffer, 64, u"%d/%d/%d %d:%d:%d", 2026, 12, 14, 16, 30, 5));
  }
}
BENCHMARK(SwprintfIntegers);

static void ShiftJisToWide(benchmark::State& state) {
  // Shift-JIS bytes, which CP_ACP reads as such only where the ANSI code page is Japanese. The
  // length -1 converts the terminator too: 11 characters plus 1, well inside 64.
  const char text[] = "\x93\xfa\x96\x7b\x83\x65\x83\x8c\x83\x72 NHK\x91\x8d\x8d\x87";  // 日本テレビ NHK総合
  WCHAR out[64];
  for (auto _ : state) {
    benchmark::DoNotOptimize(MultiByteToWideChar(CP_ACP, 0, text, -1, out, 64));
  }
}
BENCHMARK(ShiftJisToWide);

static void AsciiToCString(benchmark::State& state) {
  for (auto _ : state) {
    // Built inside the loop, so each pass pays for the widening, the construction and the
    // destruction.
    CString s("Settings\\general");
    benchmark::DoNotOptimize(s.GetString());
  }
}
BENCHMARK(AsciiToCString);
