// State and clock changes racing the streaming threads: stop, flush (seeks),
// pause, step and a new graph clock while samples are on their way to both
// renderers. Every round ends stopped, with nothing left blocked. Worth
// running under ThreadSanitizer when the renderers' locking changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "dshow/refclock.h"
#include "video_fixture.h"

namespace {

// Forty quick pictures and `soundSamples` blocks of sound, each from a push
// source into its renderer, in one graph.
struct BothRenderers {
  TestGraph g;
  CTestPushSource* video = Held(new CTestPushSource(RgbVideoType(MEDIASUBTYPE_RGB32, kVideoWidth, -kVideoHeight, 32),
                                                    kFrameBytes, 40, kFrameTime / 4, 2));
  CTestPushSource* audio;
  ComRef<IBaseFilter> videoRenderer, audioRenderer;
  bool linked = false;

  explicit BothRenderers(int soundSamples)
      : audio(Held(new CTestPushSource(PcmType(2, 48000, 16), 1920, soundSamples, 100000, 3))) {
    CoCreateInstance(CLSID_VideoRenderer, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, videoRenderer.OutVoid());
    CoCreateInstance(CLSID_DSoundRender, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, audioRenderer.OutVoid());
    g.Add(video, u"video");
    g.Add(audio, u"audio");
    g.Add(videoRenderer.get(), u"Video Renderer");
    g.Add(audioRenderer.get(), u"Default DirectSound Device");
    linked = g.Link(video, videoRenderer.get()) == S_OK && g.Link(audio, audioRenderer.get()) == S_OK;
  }
  ~BothRenderers() {
    g.graph->RemoveFilter(video);
    g.graph->RemoveFilter(audio);
    video->Release();
    audio->Release();
  }
};

}  // namespace

TEST_F(NullAudio, StopFlushAndStepRaceStreaming) {
  std::mt19937 random(17);
  for (int round = 0; round < 12; ++round) {
    BothRenderers both(400);
    ASSERT_TRUE(both.linked);
    TestGraph& g = both.g;
    ComRef<IVideoFrameStep> step;
    g.graph->QueryInterface(IID_IVideoFrameStep, step.OutVoid());
    for (int move = 0; move < 8; ++move) {
      switch (random() % 5) {
        case 0: g.control->Run(); break;
        case 1: g.control->Pause(); break;
        case 2: step->Step(1 + random() % 3, nullptr); break;
        case 3: {
          LONGLONG at = static_cast<LONGLONG>(random() % 30) * kFrameTime / 4;
          g.seeking->SetPositions(&at, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning);
          break;
        }
        default: g.control->Stop(); break;
      }
      Sleep(random() % 15);
    }
    EXPECT_EQ(g.control->Stop(), S_OK) << "round " << round;
    OAFilterState state = -1;
    EXPECT_EQ(g.control->GetState(1000, &state), S_OK) << "round " << round;
    EXPECT_EQ(state, State_Stopped) << "round " << round;
  }
}

// The graph's clock changed again and again while both renderers read it
// for every sample: each reading is of a clock still alive, and the stream
// still plays to its end.
TEST_F(NullAudio, ClockChangesRaceStreaming) {
  BothRenderers both(100);
  ASSERT_TRUE(both.linked);
  TestGraph& g = both.g;
  IBaseFilter* videoRenderer = both.videoRenderer.get();
  IBaseFilter* audioRenderer = both.audioRenderer.get();
  ASSERT_EQ(g.control->Run(), S_OK);
  // Each clock goes as soon as the renderers hold the next one.
  for (int i = 0; i < 300; ++i) {
    HRESULT hr = S_OK;
    auto* clock = new CSystemClock(u"changing clock", nullptr, &hr);
    clock->AddRef();
    videoRenderer->SetSyncSource(i % 7 == 6 ? nullptr : clock);
    audioRenderer->SetSyncSource(clock);
    clock->Release();
    Sleep(1);
  }
  const std::vector<long> events = g.EventsUntil(EC_COMPLETE, 20000);
  EXPECT_NE(std::find(events.begin(), events.end(), EC_COMPLETE), events.end());
  EXPECT_EQ(g.control->Stop(), S_OK);
  videoRenderer->SetSyncSource(nullptr);
  audioRenderer->SetSyncSource(nullptr);
}
