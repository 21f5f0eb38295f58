// Presenting a whole 640x480 framebuffer as the display thread does (copy
// into the streaming texture, draw, present) against SDL's own
// SDL_UpdateTexture + SDL_RenderCopy + SDL_RenderPresent of the same pixels,
// timed in turn in one run. The counter "ratio" is ours over SDL's.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>

#include "display/presented_window.h"

using namespace pelko;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kWidth = 640, kHeight = 480;

void BM_PresentFramebuffer640x480(benchmark::State& state) {
  // An off-screen video driver: the cost measured is the layer's, not an X server's.
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    state.SkipWithError("SDL video does not start");
    return;
  }
  {
    display::TopLevelState look;
    look.rect = RECT{0, 0, kWidth, kHeight};
    std::unique_ptr<display::PresentedWindow> ours = display::PresentedWindow::Create(look, nullptr);
    SDL_Window* peerWindow = SDL_CreateWindow("", 0, 0, kWidth, kHeight, SDL_WINDOW_BORDERLESS);
    SDL_Renderer* peer = SDL_CreateRenderer(peerWindow, -1, 0);
    SDL_Texture* texture =
        SDL_CreateTexture(peer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, kWidth, kHeight);
    std::shared_ptr<gdi::Bitmap> frame = gdi::MakeBitmap(kWidth, kHeight, 32, false, true);
    auto* pixels = reinterpret_cast<uint32_t*>(frame->bits);
    for (int i = 0; i < kWidth * kHeight; ++i) pixels[i] = static_cast<uint32_t>(i * 2654435761u);

    double oursSeconds = 0, peerSeconds = 0;
    for (auto _ : state) {
      const auto start = Clock::now();
      ours->Upload(*frame);
      ours->Show();
      const auto middle = Clock::now();
      SDL_UpdateTexture(texture, nullptr, frame->bits, frame->stride);
      SDL_RenderCopy(peer, texture, nullptr, nullptr);
      SDL_RenderPresent(peer);
      const auto end = Clock::now();
      oursSeconds += std::chrono::duration<double>(middle - start).count();
      peerSeconds += std::chrono::duration<double>(end - middle).count();
    }
    state.counters["ratio"] = peerSeconds > 0 ? oursSeconds / peerSeconds : 0;
    state.SetItemsProcessed(state.iterations());
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(peer);
    SDL_DestroyWindow(peerWindow);
  }
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
BENCHMARK(BM_PresentFramebuffer640x480)->Unit(benchmark::kMicrosecond);

}  // namespace
