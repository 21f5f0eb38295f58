// The capture thread as the stream buffers' readers see it: running from
// Start until its body returns, also when the body returns at once, and
// startable again afterwards.
#include <gtest/gtest.h>

#include <atomic>

#include "CaptureThread.h"

namespace {

struct Body {
  CaptureThread* thread = nullptr;
  bool waitForStop = false;
  std::atomic<int> runs{0};
};

DWORD WINAPI RunBody(LPVOID context) {
  Body& body = *static_cast<Body*>(context);
  ++body.runs;
  if (body.waitForStop) body.thread->WaitUnlessStopped(INFINITE);
  return 0;
}

bool EndsWithin(const CaptureThread& thread, DWORD ms) {
  for (DWORD waited = 0; thread.IsRunning() && waited < ms; waited += 5) Sleep(5);
  return !thread.IsRunning();
}

TEST(CaptureThread, RunsUntilItsBodyReturnsAndStartsAgain) {
  struct Case {
    int line;
    bool waitForStop;  // else the body returns at once
  } cases[] = {{__LINE__, false}, {__LINE__, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    CaptureThread thread;
    Body body;
    body.thread = &thread;
    body.waitForStop = c.waitForStop;
    EXPECT_FALSE(thread.IsRunning());
    for (int start = 1; start <= 2; ++start) {
      ASSERT_TRUE(thread.Start(RunBody, &body));
      if (c.waitForStop) {
        Sleep(50);
        EXPECT_TRUE(thread.IsRunning()) << "start " << start;
        thread.Stop();
        EXPECT_FALSE(thread.IsRunning()) << "start " << start;
      } else {
        EXPECT_TRUE(EndsWithin(thread, 2000)) << "start " << start;
      }
      EXPECT_EQ(body.runs, start);
    }
    thread.Stop();
  }
}

}  // namespace
