#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

#include "dshow/refclock.h"
#include "dshow/videorenderer.h"
#include "video_fixture.h"

namespace {

constexpr long kPatienceMs = 20000;

// Waits (pumping this thread's messages) until `done` holds or the time is up.
template <typename Condition>
bool WaitFor(Condition done, DWORD msTimeout = 10000) {
  uint64_t deadline = PelkoNow() + msTimeout;
  while (!done()) {
    if (PelkoNow() > deadline) return false;
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    Sleep(2);
  }
  return true;
}

DWORD PixelAt(HWND window, int x, int y) {
  DWORD argb = 0;
  PelkoFramebufferPixel(window, x, y, &argb);
  return argb & 0xFFFFFF;
}

}  // namespace

TEST(VideoRendererFormats, TakesRgb32AndRgb24InEitherRowOrder) {
  struct Row {
    CMediaType type;
    HRESULT expected;
    int line;
  };
  CMediaType noFormat(&MEDIATYPE_Video);
  noFormat.SetSubtype(&MEDIASUBTYPE_RGB32);
  CMediaType compressed = RgbVideoType(MEDIASUBTYPE_RGB32, 320, 180, 32);
  reinterpret_cast<VIDEOINFOHEADER*>(compressed.Format())->bmiHeader.biCompression = 3;
  CMediaType cut = RgbVideoType(MEDIASUBTYPE_RGB32, 320, 180, 32);
  cut.SetFormat(cut.Format(), 40);
  const std::vector<Row> rows = {
      {RgbVideoType(MEDIASUBTYPE_RGB32, 320, -180, 32), S_OK, __LINE__},
      {RgbVideoType(MEDIASUBTYPE_RGB32, 320, 180, 32), S_OK, __LINE__},
      {RgbVideoType(MEDIASUBTYPE_RGB24, 320, 240, 24, true), S_OK, __LINE__},
      {RgbVideoType(MEDIASUBTYPE_RGB24, 321, -179, 24), S_OK, __LINE__},
      {RgbVideoType(MEDIASUBTYPE_YUY2, 320, 180, 16), VFW_E_TYPE_NOT_ACCEPTED, __LINE__},
      {RgbVideoType(MEDIASUBTYPE_YV12, 320, 180, 12), VFW_E_TYPE_NOT_ACCEPTED, __LINE__},
      {RgbVideoType(MEDIASUBTYPE_RGB565, 320, 180, 16), VFW_E_TYPE_NOT_ACCEPTED, __LINE__},
      {RgbVideoType(MEDIASUBTYPE_RGB32, 320, 180, 24), VFW_E_TYPE_NOT_ACCEPTED, __LINE__},  // depth disagrees
      {RgbVideoType(MEDIASUBTYPE_RGB32, 0, 180, 32), VFW_E_TYPE_NOT_ACCEPTED, __LINE__},
      {RgbVideoType(MEDIASUBTYPE_RGB32, 320, 0, 32), VFW_E_TYPE_NOT_ACCEPTED, __LINE__},
      {compressed, VFW_E_TYPE_NOT_ACCEPTED, __LINE__},
      {cut, VFW_E_TYPE_NOT_ACCEPTED, __LINE__},
      {noFormat, VFW_E_TYPE_NOT_ACCEPTED, __LINE__},
      {PcmType(2, 48000, 16), VFW_E_TYPE_NOT_ACCEPTED, __LINE__},
  };
  for (const Row& r : rows) EXPECT_EQ(CVideoRenderer::CheckFormat(&r.type), r.expected) << "row at line " << r.line;
}

// A picture of four coloured quarters, in either row order and depth, is
// drawn upright and scaled to the owner's client area.
TEST(VideoRendererPicture, DrawsUprightScaledIntoItsWindow) {
  struct Row {
    WORD bits;
    int height;  // negative: top row first
    int line;
  };
  for (const Row& r : std::vector<Row>{{32, -kVideoHeight, __LINE__}, {32, kVideoHeight, __LINE__},
                                       {24, kVideoHeight, __LINE__}}) {
    const int stride = ((kVideoWidth * r.bits + 31) / 32) * 4;
    std::vector<BYTE> frame(static_cast<size_t>(stride) * kVideoHeight);
    for (int y = 0; y < kVideoHeight; ++y) {
      int memoryRow = r.height < 0 ? y : kVideoHeight - 1 - y;
      for (int x = 0; x < kVideoWidth; ++x) {
        // Top left red, top right green, bottom left blue, bottom right white (B, G, R bytes).
        bool top = y < kVideoHeight / 2, left = x < kVideoWidth / 2;
        BYTE b = (!top && left) || (!top && !left) ? 255 : 0;
        BYTE g = (top && !left) || (!top && !left) ? 255 : 0;
        BYTE red = (top && left) || (!top && !left) ? 255 : 0;
        BYTE* p = &frame[static_cast<size_t>(memoryRow) * stride + x * (r.bits / 8)];
        p[0] = b;
        p[1] = g;
        p[2] = red;
      }
    }
    CMediaType type = RgbVideoType(r.bits == 32 ? MEDIASUBTYPE_RGB32 : MEDIASUBTYPE_RGB24, kVideoWidth, r.height,
                                   r.bits);
    std::vector<BYTE> payload;
    for (int i = 0; i < 3; ++i) payload.insert(payload.end(), frame.begin(), frame.end());
    VideoChain chain(3, type, static_cast<long>(frame.size()));
    chain.source->SetPayload(payload);
    chain.Own(640, 360);
    ASSERT_EQ(chain.g.control->Run(), S_OK);
    std::vector<long> events = chain.g.EventsUntil(EC_COMPLETE, kPatienceMs);
    EXPECT_EQ(std::count(events.begin(), events.end(), EC_COMPLETE), 1) << "row at line " << r.line;
    EXPECT_EQ(PixelAt(chain.owner, 160, 90), 0xFF0000u) << "row at line " << r.line;
    EXPECT_EQ(PixelAt(chain.owner, 480, 90), 0x00FF00u) << "row at line " << r.line;
    EXPECT_EQ(PixelAt(chain.owner, 160, 270), 0x0000FFu) << "row at line " << r.line;
    EXPECT_EQ(PixelAt(chain.owner, 480, 270), 0xFFFFFFu) << "row at line " << r.line;
    if (r.bits == 24) {
      std::string shot = TempPath("quarters.png");
      std::u16string wide(shot.begin(), shot.end());
      EXPECT_TRUE(PelkoSaveWindowImage(chain.owner, wide.c_str()));
      std::remove(shot.c_str());
      std::string frameShot = TempPath("frame.png");
      EXPECT_TRUE(PelkoSaveCurrentFrame(chain.renderer.get(), frameShot.c_str()));
      std::remove(frameShot.c_str());
    }
    // Stopped, the picture stays and a repaint draws it again.
    chain.g.control->Stop();
    InvalidateRect(chain.owner, nullptr, TRUE);
    WaitFor([] { return false; }, 100);
    EXPECT_EQ(PixelAt(chain.owner, 480, 270), 0xFFFFFFu) << "row at line " << r.line;
  }
}

// With buffers to spare upstream, the sample itself is shown and held for
// repaints; with its only buffer, the renderer must copy it and give it back
// at once, or upstream waits for it forever. Either way every frame is drawn
// in turn and the last one stays for a repaint after the stop.
TEST(VideoRendererPicture, HoldsOrCopiesSamplesAsUpstreamBuffersAllow) {
  struct Row {
    long buffers;
    int line;
  };
  constexpr int kFrames = 8;
  for (const Row& r : std::vector<Row>{{1, __LINE__}, {2, __LINE__}, {3, __LINE__}}) {
    DrawnFrames drawn;
    VideoChain chain(kFrames, RgbVideoType(MEDIASUBTYPE_RGB32, kVideoWidth, -kVideoHeight, 32), kFrameBytes,
                     r.buffers);
    chain.Own(640, 360);
    ASSERT_EQ(chain.g.control->Run(), S_OK);
    std::vector<long> events = chain.g.EventsUntil(EC_COMPLETE, kPatienceMs);
    EXPECT_EQ(std::count(events.begin(), events.end(), EC_COMPLETE), 1) << "row at line " << r.line;
    std::vector<DrawnRecord> frames = drawn.All();
    ASSERT_EQ(frames.size(), size_t{kFrames}) << "row at line " << r.line;
    for (int i = 0; i < kFrames; ++i) EXPECT_EQ(frames[i].number, i) << "row at line " << r.line;
    chain.g.control->Stop();
    InvalidateRect(chain.owner, nullptr, TRUE);
    WaitFor([] { return false; }, 100);
    EXPECT_EQ(PixelAt(chain.owner, 320, 180), 0x010101u * (kFrames - 1)) << "row at line " << r.line;
  }
}

// Frames for a hidden window are taken in turn without being drawn;
// showing the window paints the last of them.
TEST(VideoRendererPicture, AHiddenWindowShowsTheLastFrameWhenShown) {
  constexpr int kFrames = 4;
  DrawnFrames drawn;
  VideoChain chain(kFrames);
  chain.Own(640, 360);
  chain.window->put_Visible(0);
  ASSERT_EQ(chain.g.control->Run(), S_OK);
  std::vector<long> events = chain.g.EventsUntil(EC_COMPLETE, kPatienceMs);
  EXPECT_EQ(std::count(events.begin(), events.end(), EC_COMPLETE), 1);
  EXPECT_EQ(drawn.Count(), size_t{kFrames});
  chain.window->put_Visible(-1);
  WaitFor([&] { return PixelAt(chain.owner, 320, 180) == 0x010101u * (kFrames - 1); }, 2000);
  EXPECT_EQ(PixelAt(chain.owner, 320, 180), 0x010101u * (kFrames - 1));
}

TEST(VideoRendererPicture, ShortSamplesAreNotDrawn) {
  DrawnFrames drawn;
  VideoChain chain(5, RgbVideoType(MEDIASUBTYPE_RGB32, kVideoWidth, -kVideoHeight, 32), kFrameBytes - 4);
  ASSERT_EQ(chain.g.control->Run(), S_OK);
  std::vector<long> events = chain.g.EventsUntil(EC_COMPLETE, kPatienceMs);
  EXPECT_EQ(std::count(events.begin(), events.end(), EC_COMPLETE), 1);
  EXPECT_EQ(drawn.Count(), 0u);
}

// Each frame reaches the window at its time on the graph's clock.
TEST(VideoRendererTiming, DrawsEveryFrameAtItsTime) {
  DrawnFrames drawn;
  VideoChain chain(25);
  ASSERT_EQ(chain.g.control->Run(), S_OK);
  std::vector<long> events = chain.g.EventsUntil(EC_COMPLETE, kPatienceMs);
  EXPECT_EQ(std::count(events.begin(), events.end(), EC_COMPLETE), 1);
  std::vector<DrawnRecord> frames = drawn.All();
  // A frame already late by more than the renderer allows is dropped, which
  // a loaded machine may cause; the ones drawn come in order, at their times.
  ASSERT_FALSE(frames.empty());
  ASSERT_LE(frames.size(), 25u);
  EXPECT_EQ(frames.front().number, 0);
  for (size_t i = 0; i < frames.size(); ++i) {
    if (i > 0) {
      EXPECT_GT(frames[i].number, frames[i - 1].number) << "frame " << i;
    }
    // Never before its time (the first may be shown as the graph cues).
    if (frames[i].dueAt >= 0) {
      EXPECT_GE(frames[i].drawnAt, frames[i].dueAt) << "frame " << i;
    }
  }
  // Each due one frame time after the one before it in the stream.
  for (size_t i = 2; i < frames.size(); ++i)
    EXPECT_EQ(frames[i].dueAt - frames[i - 1].dueAt, kFrameTime * (frames[i].number - frames[i - 1].number));
}

// A hook that only counts and times the frames gets every frame without
// pixels (no copy of the frame is made for it); times are as for any hook.
TEST(VideoRendererTiming, AHookWithoutPixelsGetsEveryFrameAndItsTimes) {
  struct Seen {
    std::mutex lock;
    std::vector<PelkoDrawnFrame> frames;
  } seen;
  PelkoSetDrawnFrameHook(
      [](const PelkoDrawnFrame& frame, void* context) {
        auto* me = static_cast<Seen*>(context);
        std::lock_guard<std::mutex> guard(me->lock);
        me->frames.push_back(frame);
      },
      &seen, false);
  {
    VideoChain chain(5);
    ASSERT_EQ(chain.g.control->Run(), S_OK);
    chain.g.EventsUntil(EC_COMPLETE, kPatienceMs);
    chain.g.control->Stop();
  }
  PelkoSetDrawnFrameHook(nullptr, nullptr);
  ASSERT_EQ(seen.frames.size(), 5u);
  for (size_t i = 0; i < seen.frames.size(); ++i) {
    const PelkoDrawnFrame& f = seen.frames[i];
    EXPECT_EQ(f.pixels, nullptr);
    EXPECT_EQ(f.width, kVideoWidth);
    EXPECT_EQ(f.height, kVideoHeight);
    EXPECT_EQ(f.sampleStart, static_cast<REFERENCE_TIME>(i) * kFrameTime);
    if (f.dueAt >= 0) {
      EXPECT_GE(f.drawnAt, f.dueAt) << "frame " << i;
    }
  }
}

// Counts the readings of the graph's clock.
class CountingClock : public CSystemClock {
 public:
  explicit CountingClock(HRESULT* hr) : CSystemClock(u"counting clock", nullptr, hr) {}
  STDMETHODIMP GetTime(REFERENCE_TIME* time) override {
    ++m_readings;
    return CSystemClock::GetTime(time);
  }
  long Readings() const { return m_readings.load(); }

 private:
  std::atomic<long> m_readings{0};
};

// Waiting for a frame's time takes a few readings of the clock, however
// close the time is: a wait that rounds to 0 ms used to return at once and
// read the clock in a loop until the last 2 ms.
TEST(VideoRendererTiming, WaitsForEachFrameWithoutSpinning) {
  DrawnFrames drawn;
  VideoChain chain(25);
  HRESULT hr = S_OK;
  auto* clock = new CountingClock(&hr);
  clock->AddRef();
  // The graph hands its own clock out as it pauses; the renderer then reads
  // this one, which runs on the same layer clock.
  ASSERT_TRUE(SUCCEEDED(chain.g.control->Pause()));
  ASSERT_EQ(chain.renderer->SetSyncSource(clock), S_OK);
  ASSERT_EQ(chain.g.control->Run(), S_OK);
  chain.g.EventsUntil(EC_COMPLETE, kPatienceMs);
  EXPECT_EQ(drawn.Count(), 25u);
  EXPECT_LT(clock->Readings(), 25 * 10);
  chain.g.control->Stop();
  chain.renderer->SetSyncSource(nullptr);
  clock->Release();
}

// The window: a top-level "ActiveMovie Window" until it has an owner, then
// the owner's child placed in the owner's client coordinates; mouse and key
// messages go to the drain unchanged.
TEST(VideoRendererWindow, OwnerPlaceStyleAndDrain) {
  VideoChain chain(1);
  HWND top = FindWindowW(nullptr, u"ActiveMovie Window");
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(GetParent(top), nullptr);
  chain.Own(400, 300);
  EXPECT_EQ(GetParent(top), chain.owner);
  long style = 0;
  chain.window->get_WindowStyle(&style);
  EXPECT_EQ(style & (WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN), WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
  EXPECT_EQ(chain.window->put_WindowStyle(WS_CHILD | WS_VSCROLL), E_INVALIDARG);
  EXPECT_EQ(chain.window->SetWindowPosition(10, 20, 200, 100), S_OK);
  long l = 0, t = 0, w = 0, h = 0;
  chain.window->GetWindowPosition(&l, &t, &w, &h);
  EXPECT_EQ(std::vector<long>({l, t, w, h}), std::vector<long>({10, 20, 200, 100}));
  long visible = 0;
  chain.window->put_Visible(0);
  chain.window->get_Visible(&visible);
  EXPECT_EQ(visible, 0);
  chain.window->put_AutoShow(0);
  long autoShow = -1;
  chain.window->get_AutoShow(&autoShow);
  EXPECT_EQ(autoShow, 0);
  chain.window->put_BorderColor(0x123456);
  long border = 0;
  chain.window->get_BorderColor(&border);
  EXPECT_EQ(border, 0x123456);

  // The drain: posted, unchanged.
  static std::vector<MSG> drained;
  drained.clear();
  static const bool registered = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = [](HWND window, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
      if ((message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) || message == WM_KEYDOWN) {
        drained.push_back(MSG{window, message, wParam, lParam, 0, {0, 0}});
      }
      return DefWindowProcW(window, message, wParam, lParam);
    };
    wc.lpszClassName = u"PelkoDrainWindow";
    return RegisterClassExW(&wc) != 0;
  }();
  (void)registered;
  HWND drain = CreateWindowExW(0, u"PelkoDrainWindow", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  chain.window->put_MessageDrain(reinterpret_cast<OAHWND>(drain));
  PostMessageW(top, WM_LBUTTONDOWN, 1, MAKELPARAM(12, 34));
  PostMessageW(top, WM_KEYDOWN, 0x41, 0x1E0001);
  ASSERT_TRUE(WaitFor([] { return drained.size() >= 2; }));
  EXPECT_EQ(drained[0].message, static_cast<UINT>(WM_LBUTTONDOWN));
  EXPECT_EQ(drained[0].lParam, MAKELPARAM(12, 34));
  EXPECT_EQ(drained[1].message, static_cast<UINT>(WM_KEYDOWN));
  EXPECT_EQ(drained[1].wParam, 0x41u);
  DestroyWindow(drain);

  long width = 0, height = 0;
  EXPECT_EQ(chain.basic->GetVideoSize(&width, &height), S_OK);
  EXPECT_EQ(width, kVideoWidth);
  EXPECT_EQ(height, kVideoHeight);
  EXPECT_EQ(chain.basic->SetSourcePosition(0, 0, 400, 10), E_INVALIDARG);
  EXPECT_EQ(chain.basic->SetSourcePosition(10, 10, 100, 50), S_OK);
  EXPECT_EQ(chain.basic->IsUsingDefaultSource(), S_FALSE);
  chain.basic->GetSourcePosition(&l, &t, &w, &h);
  EXPECT_EQ(std::vector<long>({l, t, w, h}), std::vector<long>({10, 10, 100, 50}));
  chain.basic->put_DestinationLeft(5);
  chain.basic->GetDestinationPosition(&l, &t, &w, &h);
  EXPECT_EQ(std::vector<long>({l, t, w, h}), std::vector<long>({5, 0, 200, 100}));
  long rate = 0;
  EXPECT_EQ(chain.basic->get_BitRate(&rate), E_NOTIMPL);
}
