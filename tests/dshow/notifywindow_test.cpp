// The graph's notification reaches a real window's message queue, and the
// window's handler drains the events as the player's dispatcher does.
#include <gtest/gtest.h>

#include <vector>

#include "dshow_fixture.h"
#include "testpushsource.h"
#include "testsink.h"
#include "windows.h"

namespace {

constexpr UINT kGraphNotify = WM_USER + 2;

}  // namespace

// Uses a real window and message queue in place of a poster hook. Messages merely announce that
// events may be waiting; the events themselves are read from the graph.
TEST(NotifyWindowTest, EventsArePostedToTheWindowAndDrainedThere) {
  ComThread com;
  WNDCLASSW windowClass{};
  // The default procedure is enough, because the test takes messages with PeekMessageW and never
  // dispatches them.
  windowClass.lpfnWndProc = DefWindowProcW;
  windowClass.lpszClassName = u"PelkoGraphNotifyTest";
  ASSERT_NE(RegisterClassW(&windowClass), 0);
  HWND window = CreateWindowExW(0, u"PelkoGraphNotifyTest", u"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);

  IGraphBuilder* graph = nullptr;
  ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                             reinterpret_cast<void**>(&graph)),
            S_OK);
  IMediaControl* control = nullptr;
  IMediaEventEx* events = nullptr;
  graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control));
  graph->QueryInterface(IID_IMediaEventEx, reinterpret_cast<void**>(&events));
  // The event interface travels as the instance value, so it comes back in lParam and a handler
  // can tell which graph posted the message.
  ASSERT_EQ(events->SetNotifyWindow(reinterpret_cast<OAHWND>(window), kGraphNotify,
                                    reinterpret_cast<LONG_PTR>(events)),
            S_OK);

  auto* source = Hold(new CTestPushSource(VideoType(), 32, 5, 400000));
  auto* sink = Hold(new CTestSink(GUID_NULL));
  graph->AddFilter(source, u"Source");
  graph->AddFilter(sink, u"Sink");
  IPin* out = FirstPin(source, PINDIR_OUTPUT);
  ASSERT_EQ(graph->ConnectDirect(out, sink->InputPin(), nullptr), S_OK);
  out->Release();
  ASSERT_EQ(control->Run(), S_OK);

  // Pump the window's messages until the completion has been drained.
  std::vector<long> drained;
  // Gives up after 2000 rounds of 5 ms, about 10 seconds.
  for (int i = 0; i < 2000 && (drained.empty() || drained.back() != EC_COMPLETE); ++i) {
    MSG msg;
    while (PeekMessageW(&msg, window, 0, 0, PM_REMOVE)) {
      ASSERT_EQ(msg.message, kGraphNotify);
      ASSERT_EQ(msg.lParam, reinterpret_cast<LPARAM>(events));
      long code = 0;
      LONG_PTR p1 = 0, p2 = 0;
      // Reads until the queue is empty, because several events may have been queued by the time
      // one message is handled. A later message may then find nothing, which is harmless.
      while (events->GetEvent(&code, &p1, &p2, 0) == S_OK) {
        drained.push_back(code);
        events->FreeEventParams(code, p1, p2);
      }
    }
    if (drained.empty() || drained.back() != EC_COMPLETE) PelkoSleep(5);
  }
  ASSERT_FALSE(drained.empty());
  EXPECT_EQ(drained.back(), EC_COMPLETE);
  EXPECT_EQ(sink->SampleCount(), 5u);

  control->Stop();
  // Notifications are switched off before the window is destroyed, so the graph holds no handle to
  // a dead window.
  events->SetNotifyWindow(0, 0, 0);
  events->Release();
  control->Release();
  source->Release();
  sink->Release();
  // With the interfaces and filters released first, this must be the graph's last reference.
  EXPECT_EQ(graph->Release(), 0u);
  DestroyWindow(window);
}
