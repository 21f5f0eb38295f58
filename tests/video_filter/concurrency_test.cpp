// The control interface from another thread while pictures stream: styles,
// OSD text, picture settings and immediate snapshots never hang the
// stream (and run clean under ThreadSanitizer, by hand).
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "OutputFormat.h"
#include "decoded_streams.h"
#include "filter_fixture.h"
#include "paths/pathmap.h"
#include "test_support.h"

namespace {

// In 100 ns units, so 10,000,000 / 666,666 gives about 15 pictures a second.
constexpr REFERENCE_TIME kFrame = 666666;

TEST(Concurrency, ControlCallsWhilePicturesStream) {
  MainWindowForSnapshots();
  const std::string folder = TempPath("concurrent-snapshots");
  std::filesystem::create_directories(folder);
  const std::u16string windowsFolder = PelkoFromNativePath(folder);
  DecoderGraph graph(H264Type(320, 192));
  ASSERT_EQ(graph.ConnectInput(), S_OK);
  const CMediaType rgb = VideoType(MEDIASUBTYPE_RGB32, 320, 180, 32);
  ASSERT_EQ(graph.ConnectOutput(&rgb), S_OK);
  ASSERT_EQ(graph.quarn->CreateOverlay(), S_OK);
  ASSERT_EQ(graph.g.control->Run(), S_OK);
  const std::vector<AccessUnit>& units = GeneratorStream(2).units;
  constexpr int kRounds = 3;
  std::atomic<bool> streaming{true};
  std::atomic<int> failedSends{0};
  // `start` runs on across the rounds, so repeating the same units still gives rising times.
  // Failed sends are only counted here and judged after the join.
  std::thread delivery([&] {
    REFERENCE_TIME start = 0;
    for (int round = 0; round < kRounds; ++round)
      for (const AccessUnit& u : units) {
        CUnitSource::Unit unit{u.data, true, start, start + kFrame, u.idr};
        if (graph.source->Send(unit) != S_OK) ++failedSends;
        start += kFrame;
      }
    streaming = false;
  });
  int calls = 0;
  // The calls go on until the last unit is delivered. Only EXPECT fits in this loop: an ASSERT
  // would return while `delivery` is still joinable, and destroying such a thread ends the
  // program. `calls` varies the values, so font sizes run from 16 to 27.
  while (streaming) {
    OsdStyle style;
    style.fontSize = 16 + calls % 12;
    style.aliasing = calls % 3;
    EXPECT_EQ(graph.quarn->SetOsdStyle(&style), S_OK);
    EXPECT_EQ(graph.quarn->SetOsdText(calls % 2 ? u"音量 50" : u"CH 21", calls % 5 == 0), S_OK);
    EXPECT_EQ(graph.quarn->SetCaptionText(u"字幕<br>second line"), S_OK);
    const int brightness = 100 + calls % 50;
    graph.quarn->PutParam(5, &brightness, 4);
    graph.quarn->RequestGrab();
    graph.quarn->Snapshot(windowsFolder.c_str(), u"live", 1, 0, calls, 0, calls % 4 == 0, 0);
    int now[2];
    graph.quarn->GetCurrentTime(now);
    ++calls;
  }
  delivery.join();
  EXPECT_GT(calls, 0);
  EXPECT_EQ(failedSends, 0);
  // One picture may be missing: 30 units in 3 rounds would need at least 89 samples.
  EXPECT_GE(graph.sink->SampleCount(), units.size() * kRounds - 1);
  graph.g.control->Stop();
  // The window outlives this test, so messages left in its queue would be counted by a later
  // caller of `PendingMessages`.
  PendingMessages(MainWindowForSnapshots(), WM_USER + 3471);
  std::filesystem::remove_all(folder);
}

}  // namespace
