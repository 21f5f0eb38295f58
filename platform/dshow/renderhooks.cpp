/*
 * Passes drawn frames to one process-wide hook, writes DIB pixels as PNG, and forwards capture
 * requests to the concrete renderer classes. A renderer can ask the two flag functions whether a
 * frame is worth preparing before it reports one. Setting and reporting share a lock, so a report
 * sees a hook together with its own context.
 */
#include "dshow/renderhooks.h"

#include <png.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "dshow/dsoundrender.h"
#include "dshow/videorenderer.h"

namespace {

std::mutex g_hookLock;
PelkoDrawnFrameHook g_hook = nullptr;
void* g_hookContext = nullptr;
// Atomic copies of the hook's state, so they can be read without waiting for a hook that is
// running.
std::atomic<bool> g_hookSet{false};
std::atomic<bool> g_hookWantsPixels{false};

}  // namespace

void PelkoSetDrawnFrameHook(PelkoDrawnFrameHook hook, void* context, bool withPixels) {
  // The lock is also held while the hook runs, so after this call returns the old hook is no
  // longer running. A hook must not call this itself: the mutex is not recursive.
  std::lock_guard<std::mutex> guard(g_hookLock);
  g_hook = hook;
  g_hookContext = context;
  g_hookSet = hook != nullptr;
  g_hookWantsPixels = hook != nullptr && withPixels;
}

bool PelkoDrawnFrameHookSet() { return g_hookSet; }

bool PelkoDrawnFrameHookWantsPixels() { return g_hookWantsPixels; }

void PelkoReportDrawnFrame(const PelkoDrawnFrame& frame) {
  std::lock_guard<std::mutex> guard(g_hookLock);
  // A frame made without pixels while a hook that wants them was being set is not reported.
  if (g_hook != nullptr && (frame.pixels != nullptr || !g_hookWantsPixels)) g_hook(frame, g_hookContext);
}

bool PelkoWriteFramePng(const char* path, const BYTE* pixels, const BITMAPINFOHEADER& header) {
  FILE* file = std::fopen(path, "wb");
  if (file == nullptr) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return false;
  }
  const int width = header.biWidth;
  const int height = std::abs(header.biHeight);
  const int bytesPerPixel = header.biBitCount / 8;
  // DIB rows are padded to 4 bytes: 5 pixels at 24 bpp are 15 bytes and take 16.
  const size_t stride = ((static_cast<size_t>(width) * header.biBitCount + 31) / 32) * 4;
  png_init_io(png, file);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<png_byte> row(static_cast<size_t>(width) * 3);
  for (int y = 0; y < height; ++y) {
    // A positive height means the bottom row is stored first: with height 480, y 0 reads stored
    // row 479.
    const BYTE* in = pixels + static_cast<size_t>(header.biHeight < 0 ? y : height - 1 - y) * stride;
    for (int x = 0; x < width; ++x) {
      // DIB pixels are stored blue, green, red, and PNG wants red first. The fourth byte of a 32
      // bpp pixel is skipped.
      row[x * 3] = in[x * bytesPerPixel + 2];
      row[x * 3 + 1] = in[x * bytesPerPixel + 1];
      row[x * 3 + 2] = in[x * bytesPerPixel];
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(file);
  return true;
}

BOOL PelkoSaveCurrentFrame(IBaseFilter* videoRenderer, const char* pngPath) {
  // The cast gives null both for a null filter and for a filter of another class.
  auto* renderer = dynamic_cast<CVideoRenderer*>(videoRenderer);
  if (renderer == nullptr || pngPath == nullptr) return FALSE;
  return renderer->SaveCurrentFrame(pngPath) ? TRUE : FALSE;
}

BOOL PelkoCaptureAudio(IBaseFilter* audioRenderer, const char* wavPath) {
  auto* renderer = dynamic_cast<CDSoundRender*>(audioRenderer);
  if (renderer == nullptr) return FALSE;
  return renderer->CaptureTo(wavPath != nullptr ? wavPath : "") ? TRUE : FALSE;
}
