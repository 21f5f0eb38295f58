// Presenting one 320x180 RGB32 frame in a 640x360 video window (the sample
// copied, then scaled bilinear into the window's framebuffer), against a
// bare pixman bilinear scale of the same frame measured in the same run.
// Goal: ratio at most 1.5.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <chrono>
#include <vector>

#include "streams.h"
#include "testpushsource.h"

namespace {

// The window is exactly twice the frame each way, and the scale of 0.5 in PixmanScaleSeconds
// depends on that.
constexpr int kWidth = 320, kHeight = 180;
constexpr int kWindowWidth = 640, kWindowHeight = 360;

// The negative height makes the image top-down, so its first row in memory is the top one, as in
// the buffer pixman reads. SetFormat copies the header, so the local one may go out of scope.
CMediaType Rgb32Type() {
  CMediaType type(&MEDIATYPE_Video);
  type.SetSubtype(&MEDIASUBTYPE_RGB32);
  VIDEOINFOHEADER v{};
  v.bmiHeader = {sizeof(BITMAPINFOHEADER), kWidth, -kHeight, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  type.SetFormatType(&FORMAT_VideoInfo);
  type.SetFormat(reinterpret_cast<const BYTE*>(&v), sizeof(v));
  return type;
}

// Returns the first pin of the wanted direction with a reference the caller must release, or null
// when the enumeration ends without one. Pins passed over are released here.
IPin* PinOf(IBaseFilter* filter, PIN_DIRECTION wanted) {
  IEnumPins* pins = nullptr;
  filter->EnumPins(&pins);
  IPin* pin = nullptr;
  IPin* found = nullptr;
  while (found == nullptr && pins->Next(1, &pin, nullptr) == S_OK) {
    PIN_DIRECTION dir;
    pin->QueryDirection(&dir);
    if (dir == wanted) found = pin; else pin->Release();
  }
  pins->Release();
  return found;
}

// The bare peer: pixman scaling the frame into a window-sized image.
double PixmanScaleSeconds(const std::vector<uint32_t>& frame, std::vector<uint32_t>& window, int64_t count) {
  auto begin = std::chrono::steady_clock::now();
  for (int64_t i = 0; i < count; ++i) {
    // Both images wrap the vectors' memory without copying it, so the unrefs below leave the
    // pixels alone. Creating them on each pass makes their setup part of the measured time.
    pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight,
                                                   const_cast<uint32_t*>(frame.data()), kWidth * 4);
    pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, kWindowWidth, kWindowHeight, window.data(),
                                                   kWindowWidth * 4);
    pixman_transform_t scale;
    // Pixman's transform leads from destination to source, so doubling the size takes 0.5. The
    // centre of column 639 falls at 639.5 * 0.5 = 319.75, between the centres of source columns
    // 319 and 320. Column 320 does not exist, and PIXMAN_REPEAT_PAD repeats the edge there instead
    // of blending in transparent black.
    pixman_transform_init_scale(&scale, pixman_double_to_fixed(0.5), pixman_double_to_fixed(0.5));
    pixman_image_set_transform(src, &scale);
    pixman_image_set_filter(src, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    pixman_image_set_repeat(src, PIXMAN_REPEAT_PAD);
    pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, kWindowWidth, kWindowHeight);
    pixman_image_unref(src);
    pixman_image_unref(dst);
    benchmark::DoNotOptimize(window.data());
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
}

// Builds a running graph once, times only the loop that feeds the renderer, then runs pixman for
// the same number of iterations. The library may call this again with another iteration count, so
// each call builds its own graph and takes it down.
void BM_PresentFrame320x180In640x360(benchmark::State& state) {
  CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  IGraphBuilder* graph = nullptr;
  CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                   reinterpret_cast<void**>(&graph));
  IMediaControl* control = nullptr;
  graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control));
  // The source gives the connection its media type; the timed frames are handed to the renderer's
  // input pin by the loop itself. The extra reference keeps the object alive until the last line,
  // beyond the graph's own.
  auto* source = new CTestPushSource(Rgb32Type(), kWidth * kHeight * 4, 0, 400000);
  source->AddRef();
  IBaseFilter* renderer = nullptr;
  CoCreateInstance(CLSID_VideoRenderer, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                   reinterpret_cast<void**>(&renderer));
  graph->AddFilter(source, u"source");
  graph->AddFilter(renderer, u"Video Renderer");
  IPin* out = PinOf(source, PINDIR_OUTPUT);
  IPin* in = PinOf(renderer, PINDIR_INPUT);
  graph->Connect(out, in);
  IVideoWindow* window = nullptr;
  renderer->QueryInterface(IID_IVideoWindow, reinterpret_cast<void**>(&window));
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = DefWindowProcW;
  wc.lpszClassName = u"PelkoBenchOwner";
  // On a repeated call the class is already registered; this call then fails and the earlier
  // registration serves.
  RegisterClassExW(&wc);
  HWND owner = CreateWindowExW(0, u"PelkoBenchOwner", u"", WS_POPUP | WS_VISIBLE, 0, 0, kWindowWidth, kWindowHeight,
                               nullptr, nullptr, nullptr, nullptr);
  window->put_Owner(reinterpret_cast<OAHWND>(owner));
  window->put_WindowStyle(WS_CHILD);
  window->SetWindowPosition(0, 0, kWindowWidth, kWindowHeight);
  window->put_Visible(-1);
  control->Run();
  Sleep(50);

  // Untimed samples are presented at once.
  IMemInputPin* input = nullptr;
  in->QueryInterface(IID_IMemInputPin, reinterpret_cast<void**>(&input));
  IMemAllocator* allocator = nullptr;
  CoCreateInstance(CLSID_MemoryAllocator, nullptr, CLSCTX_INPROC_SERVER, IID_IMemAllocator,
                   reinterpret_cast<void**>(&allocator));
  // One buffer of 320 * 180 * 4 = 230400 bytes. GetBuffer waits until the previous sample is fully
  // released, so frames go through one at a time. The size must be set before Commit.
  ALLOCATOR_PROPERTIES wanted{1, kWidth * kHeight * 4, 1, 0}, got{};
  allocator->SetProperties(&wanted, &got);
  allocator->Commit();
  std::vector<uint32_t> frame(kWidth * kHeight);
  // Neighbouring pixels differ, and the top byte is forced to opaque: index 0 gives 0xFF000000,
  // index 1 gives 0xFF3779B1.
  for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<uint32_t>(i * 2654435761u) | 0xFF000000u;

  auto begin = std::chrono::steady_clock::now();
  for (auto _ : state) {
    IMediaSample* sample = nullptr;
    allocator->GetBuffer(&sample, nullptr, nullptr, 0);
    BYTE* data = nullptr;
    sample->GetPointer(&data);
    // This copy counts towards the presenting time; the pixman side has no such step.
    std::memcpy(data, frame.data(), frame.size() * 4);
    sample->SetActualDataLength(static_cast<long>(frame.size() * 4));
    sample->SetTime(nullptr, nullptr);
    input->Receive(sample);
    sample->Release();
  }
  double present = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  std::vector<uint32_t> target(kWindowWidth * kWindowHeight);
  double peer = PixmanScaleSeconds(frame, target, state.iterations());
  state.counters["pixman_us"] = peer * 1e6 / static_cast<double>(state.iterations());
  // Both times cover the same number of iterations, so the totals divide directly: 0.3 s against
  // 0.2 s gives 1.5.
  state.counters["ratio_to_pixman"] = present / peer;

  control->Stop();
  allocator->Decommit();
  allocator->Release();
  input->Release();
  // The video window is detached first, because destroying the owner would destroy its child
  // windows too.
  window->put_Owner(0);
  window->Release();
  DestroyWindow(owner);
  out->Release();
  in->Release();
  control->Release();
  graph->Release();
  renderer->Release();
  source->Release();
}
BENCHMARK(BM_PresentFrame320x180In640x360)->Unit(benchmark::kMicrosecond);

}  // namespace
