// The blits of one video frame: a 320x240 picture stretched to 640x480 and a
// full-window copy, both between 32 bpp surfaces.
#include <benchmark/benchmark.h>

#include <windows.h>

namespace {

// Owns a 32 bpp bitmap selected into its own memory DC, so a benchmark can blit between two of
// them without a window.
struct Surface {
  Surface(int width, int height) {
    BITMAPINFO info{};
    // The negative height makes the bitmap top-down: row 0 comes first in memory.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    auto* pixels = static_cast<DWORD*>(bits);
    // Unsigned wrap-around spreads the values: pixel 1 is 2654435761, pixel 2 is 5308871522 -
    // 4294967296 = 1013904226.
    for (int i = 0; i < width * height; ++i) pixels[i] = static_cast<DWORD>(i * 2654435761u);
    dc = CreateCompatibleDC(nullptr);
    old = SelectObject(dc, bitmap);
  }
  ~Surface() {
    // A bitmap must not be deleted while it is selected into a DC, so the old one goes back first.
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bitmap);
  }
  HBITMAP bitmap;
  HDC dc;
  HGDIOBJ old;
};

void BM_StretchBlt320x240To640x480(benchmark::State& state) {
  Surface picture(320, 240), window(640, 480);
  SetStretchBltMode(window.dc, static_cast<int>(state.range(0)));
  for (auto _ : state) StretchBlt(window.dc, 0, 0, 640, 480, picture.dc, 0, 0, 320, 240, SRCCOPY);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StretchBlt320x240To640x480)->Arg(COLORONCOLOR)->Arg(HALFTONE)->Unit(benchmark::kMicrosecond);

void BM_BitBltFullWindow640x480(benchmark::State& state) {
  Surface back(640, 480), window(640, 480);
  for (auto _ : state) BitBlt(window.dc, 0, 0, 640, 480, back.dc, 0, 0, SRCCOPY);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BitBltFullWindow640x480)->Unit(benchmark::kMicrosecond);

}  // namespace
