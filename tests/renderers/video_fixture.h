// A video renderer fed by a push source of numbered RGB32 frames (each
// frame's bytes hold its number), with a record of every frame drawn.
#pragma once

#include <mutex>
#include <vector>

#include "renderer_fixture.h"
#include "testpushsource.h"

// Links a push source to a video renderer in a filter graph and logs each frame the renderer
// reports as drawn. The media type built here sets how both ends read the frame bytes, and the
// chain's constructor uses it to create the source before linking. Frame records arrive through a
// hook set globally, so a recorder declared before the chain outlives it and is still listening
// while the graph stops.
constexpr int kVideoWidth = 320;
constexpr int kVideoHeight = 180;
constexpr REFERENCE_TIME kFrameTime = 400000;  // 40 ms
constexpr long kFrameBytes = kVideoWidth * kVideoHeight * 4;

// A negative height means the top row comes first in memory, a positive one the bottom row.
// biSizeImage stays 0, which BI_RGB permits.
inline CMediaType RgbVideoType(const GUID& subtype, int width, int height, WORD bits, bool info2 = false) {
  CMediaType type(&MEDIATYPE_Video);
  type.SetSubtype(&subtype);
  BITMAPINFOHEADER h{};
  h.biSize = sizeof(h);
  h.biWidth = width;
  h.biHeight = height;
  h.biPlanes = 1;
  h.biBitCount = bits;
  h.biCompression = BI_RGB;
  if (info2) {
    VIDEOINFOHEADER2 v{};
    v.AvgTimePerFrame = kFrameTime;
    v.bmiHeader = h;
    type.SetFormatType(&FORMAT_VideoInfo2);
    type.SetFormat(reinterpret_cast<const BYTE*>(&v), sizeof(v));
  } else {
    VIDEOINFOHEADER v{};
    v.AvgTimePerFrame = kFrameTime;
    v.bmiHeader = h;
    type.SetFormatType(&FORMAT_VideoInfo);
    type.SetFormat(reinterpret_cast<const BYTE*>(&v), sizeof(v));
  }
  return type;
}

struct DrawnRecord {
  int number;  // the frame's first byte
  REFERENCE_TIME start;
  REFERENCE_TIME drawnAt;
  // Negative when the frame was shown as it came instead of waiting for the clock.
  REFERENCE_TIME dueAt;
};

class DrawnFrames {
 public:
  DrawnFrames() { PelkoSetDrawnFrameHook(&DrawnFrames::Hook, this); }
  ~DrawnFrames() { PelkoSetDrawnFrameHook(nullptr, nullptr); }
  // Returns a copy made under the lock, so callers can walk it while the hook is still appending.
  std::vector<DrawnRecord> All() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_frames;
  }
  size_t Count() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_frames.size();
  }

 private:
  static void Hook(const PelkoDrawnFrame& frame, void* self) {
    auto* me = static_cast<DrawnFrames*>(self);
    std::lock_guard<std::mutex> guard(me->m_lock);
    me->m_frames.push_back({frame.pixels[0], frame.sampleStart, frame.drawnAt, frame.dueAt});
  }
  std::mutex m_lock;
  std::vector<DrawnRecord> m_frames;
};

// Source → Video Renderer in a graph, the renderer's window owned by a popup.
struct VideoChain {
  // Declared first so it is destroyed last, after the interface references below are released.
  TestGraph g;
  CTestPushSource* source;
  ComRef<IBaseFilter> renderer;
  ComRef<IVideoWindow> window;
  ComRef<IBasicVideo> basic;
  ComRef<IVideoFrameStep> step;
  HWND owner = nullptr;

  explicit VideoChain(LONGLONG frames, const CMediaType& type = RgbVideoType(MEDIASUBTYPE_RGB32, kVideoWidth,
                                                                              -kVideoHeight, 32),
                      long sampleBytes = kFrameBytes, long buffers = 2) {
    source = Held(new CTestPushSource(type, sampleBytes, frames, kFrameTime, buffers));
    CoCreateInstance(CLSID_VideoRenderer, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, renderer.OutVoid());
    g.Add(source, u"source");
    g.Add(renderer.get(), u"Video Renderer");
    g.Link(source, renderer.get());
    g.graph->QueryInterface(IID_IVideoWindow, window.OutVoid());
    g.graph->QueryInterface(IID_IBasicVideo, basic.OutVoid());
    g.graph->QueryInterface(IID_IVideoFrameStep, step.OutVoid());
  }
  ~VideoChain() {
    g.control->Stop();
    // Destroying a window also destroys its children, so the renderer's window must leave the
    // owner first.
    if (window) window->put_Owner(0);
    if (owner != nullptr) DestroyWindow(owner);
    g.graph->RemoveFilter(source);
    source->Release();
  }
  // The renderer's window as a child filling a popup of the given size.
  void Own(int width, int height) {
    // A class name can be registered once per process, so the static keeps later chains from
    // registering it again.
    static const bool registered = [] {
      WNDCLASSEXW wc{};
      wc.cbSize = sizeof(wc);
      wc.lpfnWndProc = DefWindowProcW;
      wc.lpszClassName = u"PelkoRendererOwner";
      return RegisterClassExW(&wc) != 0;
    }();
    (void)registered;
    owner = CreateWindowExW(0, u"PelkoRendererOwner", u"owner", WS_POPUP | WS_VISIBLE, 0, 0, width, height, nullptr,
                            nullptr, nullptr, nullptr);
    window->put_Owner(reinterpret_cast<OAHWND>(owner));
    window->put_WindowStyle(WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
    // A WS_POPUP window without borders is all client area: at 640 by 360, a 320 by 180 frame is
    // drawn at twice its size.
    window->SetWindowPosition(0, 0, width, height);
    window->put_Visible(-1);
  }
  // Waits up to msTimeout for a pending state change; result, which must not be null, tells a
  // settled state from one still in transition.
  OAFilterState State(long msTimeout, HRESULT* result) {
    OAFilterState state = 0;
    *result = g.control->GetState(msTimeout, &state);
    return state;
  }
};
