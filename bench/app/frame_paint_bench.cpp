// Painting the main window's frame (bars through a memory bitmap, side
// borders and the channel-list strip) against one full-client BitBlt of the
// same size, timed in turn in one run. The counter "ratio" is the frame's
// time over the copy's; the goal is at most 4.
#include <benchmark/benchmark.h>

#include <windows.h>

#include <chrono>

#include "FrameBars.h"
#include "FrameLayout.h"

using Clock = std::chrono::steady_clock;

namespace {

struct Surface {
  Surface(int width, int height) {
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    dc = CreateCompatibleDC(nullptr);
    old = SelectObject(dc, bitmap);
  }
  ~Surface() {
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bitmap);
  }
  HBITMAP bitmap;
  HDC dc;
  HGDIOBJ old;
};

void BM_PaintFrameOverBitBlt(benchmark::State& state) {
  const int W = static_cast<int>(state.range(0));
  const int H = static_cast<int>(state.range(1));
  Surface window(W, H), back(W, H);
  FrameBitmaps bitmaps;
  LoadTopAndSideBitmaps(bitmaps, window.dc);
  LoadBottomBitmapsFor(bitmaps, kLayoutVideo, window.dc);
  const FrameMetrics metrics = MetricsOf(bitmaps, kLayoutVideo);
  if (!bitmaps.Loaded()) {
    state.SkipWithError("the frame's art did not load");
    return;
  }
  double ours = 0;
  double theirs = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    PaintFrameBars(window.dc, kLayoutVideo, W, H, metrics, bitmaps, nullptr);
    DrawSideBorderPieces(window.dc, W, H, false, metrics, bitmaps);
    const auto middle = Clock::now();
    BitBlt(window.dc, 0, 0, W, H, back.dc, 0, 0, SRCCOPY);
    const auto end = Clock::now();
    ours += std::chrono::duration<double>(middle - start).count();
    theirs += std::chrono::duration<double>(end - middle).count();
  }
  state.counters["ratio"] = theirs > 0 ? ours / theirs : 0;
  state.counters["frame_us"] = state.iterations() ? 1e6 * ours / state.iterations() : 0;
  state.counters["bitblt_us"] = state.iterations() ? 1e6 * theirs / state.iterations() : 0;
}
BENCHMARK(BM_PaintFrameOverBitBlt)->Args({640, 480})->Args({1920, 1080})->Unit(benchmark::kMicrosecond);

}  // namespace
