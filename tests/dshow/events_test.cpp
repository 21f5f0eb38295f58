/*
 * Exercises the filter graph's event queue without any filters: events go in through
 * IMediaEventSink and come out through IMediaEventEx, both interfaces of one graph object. A
 * counting function replaces the window poster, so the tests can tell queuing an event apart from
 * posting a message about it. The cases cover the wait handle, notification settings, ownership of
 * event parameters and default handling of completion.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

#include "dshow_fixture.h"

namespace {

// Atomic because the poster may be called from whichever thread raises an event.
std::atomic<int> g_posts{0};

BOOL WINAPI CountPost(HWND, UINT, WPARAM, LPARAM) {
  ++g_posts;
  return TRUE;
}

}  // namespace

class GraphEventsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IMediaEventEx,
                               reinterpret_cast<void**>(&events_)),
              S_OK);
    ASSERT_EQ(events_->QueryInterface(IID_IMediaEventSink, reinterpret_cast<void**>(&sink_)), S_OK);
    // Reset for each test, since the counter is global and outlives the fixture.
    g_posts = 0;
    PelkoSetEventPoster(&CountPost);
  }
  void TearDown() override {
    // The poster is set globally, not per graph, so it is removed before the graph goes away.
    PelkoSetEventPoster(nullptr);
    sink_->Release();
    events_->Release();
  }

  ComThread com_;
  IMediaEventEx* events_ = nullptr;
  IMediaEventSink* sink_ = nullptr;
};

TEST_F(GraphEventsTest, QueuesFromAnyThreadAndSignalsItsHandle) {
  OAEVENT handle = 0;
  ASSERT_EQ(events_->GetEventHandle(&handle), S_OK);
  HANDLE event = reinterpret_cast<HANDLE>(handle);
  // A zero timeout polls the handle: it is unsignalled while the queue is empty, signalled once
  // events wait, and unsignalled again after the drain.
  EXPECT_EQ(WaitForSingleObject(event, 0), static_cast<DWORD>(WAIT_TIMEOUT));

  constexpr int kThreads = 4;
  constexpr int kEach = 50;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([this, t] {
      for (int i = 0; i < kEach; ++i) sink_->Notify(EC_USER + t, i, t);
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(WaitForSingleObject(event, 0), static_cast<DWORD>(WAIT_OBJECT_0));
  EXPECT_EQ(g_posts.load(), 0);  // no window yet

  // Each thread uses its own code and each event its own index, giving 4 * 50 = 200 distinct
  // pairs. A lost event would leave the set smaller.
  std::set<std::pair<long, LONG_PTR>> seen;
  long code = 0;
  LONG_PTR p1 = 0, p2 = 0;
  while (events_->GetEvent(&code, &p1, &p2, 0) == S_OK) seen.insert({code, p1});
  EXPECT_EQ(seen.size(), static_cast<size_t>(kThreads * kEach));
  EXPECT_EQ(WaitForSingleObject(event, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_EQ(events_->GetEvent(&code, &p1, &p2, 20), E_ABORT);
}

TEST_F(GraphEventsTest, PostsTheNotifyMessageUnlessTold) {
  ASSERT_EQ(events_->SetNotifyWindow(0x10, 0x402, 5), S_OK);
  sink_->Notify(EC_USER, 0, 0);
  EXPECT_EQ(g_posts.load(), 1);
  ASSERT_EQ(events_->SetNotifyFlags(AM_MEDIAEVENT_NONOTIFY), S_OK);
  sink_->Notify(EC_USER, 0, 0);
  EXPECT_EQ(g_posts.load(), 1);
  // Flags are cleared first, so the missing window alone accounts for the count staying at 1.
  ASSERT_EQ(events_->SetNotifyFlags(0), S_OK);
  ASSERT_EQ(events_->SetNotifyWindow(0, 0x402, 5), S_OK);
  sink_->Notify(EC_USER, 0, 0);
  EXPECT_EQ(g_posts.load(), 1);
}

TEST_F(GraphEventsTest, FreesOnlyTheParametersItOwns) {
  // EC_OLE_EVENT carries two strings that FreeEventParams releases (the
  // sanitizer run would report them otherwise).
  sink_->Notify(EC_OLE_EVENT, reinterpret_cast<LONG_PTR>(SysAllocString(u"caption")),
                reinterpret_cast<LONG_PTR>(SysAllocStringByteLen("\x01\x02\x03", 3)));
  // Private codes carry plain values, which must be left alone.
  sink_->Notify(0x8300, 0x1234, 0x5678);
  long code = 0;
  LONG_PTR p1 = 0, p2 = 0;
  ASSERT_EQ(events_->GetEvent(&code, &p1, &p2, 0), S_OK);
  ASSERT_EQ(code, EC_OLE_EVENT);
  EXPECT_EQ(std::u16string(reinterpret_cast<BSTR>(p1)), u"caption");
  // The second string is binary with an odd length, so it is measured in bytes, not characters.
  EXPECT_EQ(SysStringByteLen(reinterpret_cast<BSTR>(p2)), 3u);
  EXPECT_EQ(events_->FreeEventParams(code, p1, p2), S_OK);
  ASSERT_EQ(events_->GetEvent(&code, &p1, &p2, 0), S_OK);
  EXPECT_EQ(code, 0x8300);
  EXPECT_EQ(events_->FreeEventParams(code, p1, p2), S_OK);

  // Undelivered events are freed with the graph.
  sink_->Notify(EC_OLE_EVENT, reinterpret_cast<LONG_PTR>(SysAllocString(u"left over")), 0);
}

TEST_F(GraphEventsTest, CompletionNeedsDefaultHandlingToBeCounted) {
  // Without renderers no completion is owed; with default handling off an
  // EC_COMPLETE passes straight through.
  sink_->Notify(EC_COMPLETE, S_OK, 0);
  long code = 0;
  LONG_PTR p1 = 0, p2 = 0;
  // The completion was swallowed by default handling, so the queue is still empty.
  EXPECT_EQ(events_->GetEvent(&code, &p1, &p2, 0), E_ABORT);
  ASSERT_EQ(events_->CancelDefaultHandling(EC_COMPLETE), S_OK);
  sink_->Notify(EC_COMPLETE, S_OK, 0);
  ASSERT_EQ(events_->GetEvent(&code, &p1, &p2, 0), S_OK);
  EXPECT_EQ(code, EC_COMPLETE);
  EXPECT_EQ(events_->CancelDefaultHandling(EC_REPAINT), E_INVALIDARG);
}
