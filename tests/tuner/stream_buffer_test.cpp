// The library's stream buffer against the simulated tuner: capture, read,
// lost sync and the tuner going away.
#include <map>

#include "StreamBuffer.h"
#include "TunerSlots.h"
#include "test_window.h"
#include "tuner_fixture.h"

using namespace tuner_test;

namespace {

class StreamBufferTest : public TunerTest {
 protected:
  void OpenOnStation() {
    ASSERT_EQ(DMB_OpenDevice(nullptr, 0), 0);
    ASSERT_TRUE(DMB_SetChannel(kStationKHz, 0));
  }
};

// Checks that each 188-byte packet starts with the sync byte and that the
// continuity counters of each PID run on.
void ExpectPacketsInOrder(const std::vector<BYTE>& bytes, std::map<int, int>& continuity) {
  for (size_t at = 0; at + 188 <= bytes.size(); at += 188) {
    const BYTE* p = bytes.data() + at;
    ASSERT_EQ(p[0], 0x47) << at;
    int pid = ((p[1] & 0x1F) << 8) | p[2];
    int cc = p[3] & 0x0F;
    if (pid == 0x1FFF || !(p[3] & 0x10)) continue;
    if (continuity.count(pid)) { EXPECT_EQ(cc, (continuity[pid] + 1) & 0x0F) << "pid " << pid << " at " << at; }
    continuity[pid] = cc;
  }
}

}  // namespace

TEST_F(StreamBufferTest, ReadsCompleteAlignedPacketsInOrder) {
  OpenOnStation();
  // Late packets must still enter the ring on packet boundaries.
  PelkoTunerFaults faults;
  faults.shiftEvery = 7;
  PelkoTunerSetFaults(faults);
  CStreamBuffer buffer(nullptr, 0);
  EXPECT_TRUE(buffer.IsKindOf(RUNTIME_CLASS(CObject)));
  EXPECT_STREQ(buffer.GetRuntimeClass()->m_lpszClassName, "CStreamBuffer");
  std::map<int, int> continuity;
  int packets = 0;
  for (int tries = 0; tries < 200 && packets < 600; ++tries) {
    std::vector<BYTE> chunk(188 * 20);
    HRESULT hr = buffer.Read(chunk.data(), int64_t(chunk.size()));
    ASSERT_NE(hr, E_FAIL);
    if (hr != 0) continue;
    ExpectPacketsInOrder(chunk, continuity);
    packets += 20;
  }
  EXPECT_GE(packets, 600);
  EXPECT_TRUE(buffer.IsRunning());
  EXPECT_EQ(buffer.GetSize(), 0x200000);
  buffer.Stop();
  EXPECT_FALSE(buffer.IsRunning());
}

TEST_F(StreamBufferTest, ShortReadWithoutSignalCopiesNothing) {
  ASSERT_EQ(DMB_OpenDevice(nullptr, 0), 0);
  DMB_SetChannel(kEmptyKHz, 0);  // no station: the stream stays empty
  CStreamBuffer buffer(nullptr, 0);
  std::vector<BYTE> out(188, 0xEE);
  EXPECT_EQ(buffer.Read(out.data(), 188), 1);
  EXPECT_EQ(out[0], 0xEE);
  DMB_CloseDevice(nullptr, 0);
  EXPECT_EQ(buffer.Read(out.data(), 188), E_FAIL);
  EXPECT_EQ(out[0], 0xEE);
}

TEST_F(StreamBufferTest, LostSyncPostsToTheWindowAndEndsCapture) {
  OpenOnStation();
  PelkoTunerFaults faults;
  faults.transportErrorEvery = 1;
  PelkoTunerSetFaults(faults);
  TestWindow window;
  TunerSlotOf(0).sync = {};
  CStreamBuffer buffer(window.Handle(), 0);
  std::vector<BYTE> out(188 * 400);
  // 300 bad packets are stored; the 301st ends capture.
  buffer.Read(out.data(), int64_t(out.size()));
  ASSERT_TRUE(window.WaitFor(WM_TUNER_SYNC_LOST));
  const MSG& m = TestWindow::Received().back();
  EXPECT_EQ(m.wParam, 0u);
  EXPECT_EQ(reinterpret_cast<SyncRecord*>(m.lParam), &TunerSlotOf(0).sync);
  EXPECT_EQ(TunerSlotOf(0).sync.words[3], kSyncLostMark);
  for (int i = 0; i < 500 && buffer.IsRunning(); ++i) Sleep(10);
  EXPECT_FALSE(buffer.IsRunning());
  EXPECT_EQ(buffer.GetAvailable(), 300 * 188);
}
