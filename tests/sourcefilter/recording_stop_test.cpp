// Nothing lost: recordings stopped, or replaced by the next one, while the
// capture thread writes are whole runs of the broadcast's packets.
#include "device/tuner_protocol.h"
#include "source_fixture.h"

using namespace sf_test;

TEST_F(SourceFilterTest, RecordingStoppedWhileCaptureWritesIsCompleteAndClosed) {
  PelkoSetClockSpeed(4.0);
  SourceGraph graph;
  ASSERT_EQ(graph.Tuner()->Tune(nullptr, kStationKHz, 0), S_OK);
  Broadcast broadcast;
  Sleep(2000);
  for (int i = 0; i < 6; ++i) {
    const std::u16string path = ScratchPath("stop" + std::to_string(i) + ".ksv");
    ASSERT_EQ(graph.Tuner()->StartRecording(path.c_str()), S_OK);
    Sleep(DWORD(1000 + 300 * i));
    // Every other recording ends by the next one starting.
    if (i % 2 == 0) {
      ASSERT_EQ(graph.Tuner()->StopRecording(), S_OK);
      EXPECT_EQ(graph.Tuner()->IsRecording(), S_FALSE);
    }
  }
  ASSERT_EQ(graph.Tuner()->StopRecording(), S_OK);
  for (int i = 0; i < 6; ++i) {
    const std::vector<BYTE> recording = ReadWholeFile(Native(ScratchPath("stop" + std::to_string(i) + ".ksv")));
    ASSERT_GT(recording.size(), 400u + 100 * kPacket) << i;
    ASSERT_EQ((recording.size() - 400) % kPacket, 0u) << i;
    const std::vector<BYTE> packets(recording.begin() + 400, recording.end());
    const int64_t first = broadcast.Locate(packets);
    ASSERT_GE(first, 0) << i;
    EXPECT_EQ(broadcast.Matching(packets, 0, first), packets.size() / kPacket) << i;
  }
}

TEST_F(SourceFilterTest, StopEndsACaptureLoopHeldByThePauseEventWithoutCuttingItOff) {
  SourceGraph graph;
  ASSERT_EQ(graph.Tuner()->Tune(nullptr, kStationKHz, 0), S_OK);
  Sleep(1500);
  // The pause event every stream buffer of the process shares: reset, it
  // holds the capture loop in a wait of up to 3 s.
  HANDLE pause = CreateEventW(nullptr, TRUE, TRUE, u"PauseEvent");
  ASSERT_NE(pause, nullptr);
  ResetEvent(pause);
  Sleep(300);
  PelkoTunerClearCallLog();
  EXPECT_EQ(graph.Tuner()->Stop(), S_OK);
  SetEvent(pause);
  CloseHandle(pause);
  // The loop ended by itself and stopped the stream, then Stop did so again.
  int stops = 0;
  for (const auto& call : PelkoTunerCallLog())
    if (call.code == pelko_tuner::kIoctlStopStream) ++stops;
  EXPECT_EQ(stops, 2);
}
