// Glyph outlines as the caption words capture them: a two-character word of
// the default caption style, its font 64 times the text's 18 pixels.
#include <benchmark/benchmark.h>

#include <vector>

#include <windows.h>

namespace {

void BM_CaptureCaptionWordPath(benchmark::State& state) {
  HDC dc = CreateCompatibleDC(nullptr);
  HFONT font = CreateFontW(18 * 64, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0,
                           ANTIALIASED_QUALITY, 0, u"MS PGothic");
  HGDIOBJ old = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  std::vector<POINT> points;
  std::vector<BYTE> types;
  for (auto _ : state) {
    BeginPath(dc);
    TextOutW(dc, 0, 0, u"字幕", 2);
    CloseFigure(dc);
    EndPath(dc);
    const int count = GetPath(dc, nullptr, nullptr, 0);
    points.resize(count);
    types.resize(count);
    GetPath(dc, points.data(), types.data(), count);
    benchmark::DoNotOptimize(points.data());
  }
  state.SetItemsProcessed(state.iterations());
  SelectObject(dc, old);
  DeleteObject(font);
  DeleteDC(dc);
}
BENCHMARK(BM_CaptureCaptionWordPath)->Unit(benchmark::kMicrosecond);

}  // namespace
