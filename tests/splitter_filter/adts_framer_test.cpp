// The audio pin's ADTS framing: whole frames out, whatever the packet cuts.
#include "filter/adts_framer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;

// One ADTS frame of `length` bytes (header included), filled with `fill`.
Bytes Frame(int length, BYTE fill) {
  Bytes f(length, fill);
  f[0] = 0xFF;
  f[1] = 0xF1;
  f[2] = 0x50;
  f[3] = static_cast<BYTE>(0x80 | ((length >> 11) & 3));
  f[4] = static_cast<BYTE>((length >> 3) & 0xFF);
  f[5] = static_cast<BYTE>(((length & 7) << 5) | 0x1F);
  f[6] = 0xFC;
  return f;
}

Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

struct Out {
  Bytes bytes;
  REFERENCE_TIME start;
  bool sync;
  bool discontinuity;
  bool broadcastTime;
};

class FramerTest : public ::testing::Test {
 protected:
  HRESULT Push(const Bytes& data, REFERENCE_TIME start = CPacket::INVALID_TIME, bool withTime = false,
               bool discontinuity = false) {
    CPacket packet;
    packet.m_kind = kPacketAudio;
    packet.SetSize(static_cast<int>(data.size()));
    if (!data.empty()) std::memcpy(packet.m_data, data.data(), data.size());
    packet.m_start = start;
    packet.m_stop = start == CPacket::INVALID_TIME ? start : start + 1;
    packet.m_syncPoint = start != CPacket::INVALID_TIME;
    packet.m_discontinuity = discontinuity;
    if (withTime) {
      auto* record = static_cast<SYSTEMTIME*>(std::malloc(sizeof(SYSTEMTIME)));
      *record = SYSTEMTIME{2025, 4, 0, 1, 20, 0, 5, 0};
      packet.SetBroadcastTime(record);
    }
    return framer.Push(
        &packet,
        [this](CPacket* frame) {
          out.push_back({Bytes(frame->m_data, frame->m_data + frame->GetDataSize()), frame->m_start,
                         frame->m_syncPoint != FALSE, frame->m_discontinuity != FALSE,
                         frame->m_broadcastTime != nullptr});
          return refusal;
        },
        [this] { ++prerollCleared; });
  }

  CAdtsFramer framer;
  std::vector<Out> out;
  HRESULT refusal = S_OK;
  int prerollCleared = 0;
};

TEST_F(FramerTest, ThreeWholeFramesAndAHalfGiveThreeFramesTheFirstTimed) {
  Bytes a = Frame(20, 1), b = Frame(24, 2), c = Frame(30, 3), d = Frame(40, 4);
  Bytes halfD(d.begin(), d.begin() + 15);
  EXPECT_EQ(Push(Join({a, b, c, halfD}), 1000, false, true), S_OK);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0].bytes, a);
  EXPECT_EQ(out[0].start, 1000);
  EXPECT_TRUE(out[0].sync);
  EXPECT_TRUE(out[0].discontinuity);
  EXPECT_EQ(out[1].bytes, b);
  EXPECT_EQ(out[1].start, CPacket::INVALID_TIME);
  EXPECT_FALSE(out[1].sync);
  EXPECT_FALSE(out[1].discontinuity);
  EXPECT_EQ(out[2].bytes, c);
  EXPECT_EQ(framer.PendingSize(), 15);

  // The next packet's time belongs to the first frame that starts in it.
  EXPECT_EQ(Push(Join({Bytes(d.begin() + 15, d.end()), Frame(12, 5)}), 2000), S_OK);
  ASSERT_EQ(out.size(), 5u);
  EXPECT_EQ(out[3].bytes, d);
  EXPECT_EQ(out[3].start, CPacket::INVALID_TIME);
  EXPECT_EQ(out[4].bytes, Frame(12, 5));
  EXPECT_EQ(out[4].start, 2000);
}

TEST_F(FramerTest, EachPacketOfOneFrameGivesItsFrameItsOwnTime) {
  for (int i = 0; i < 4; ++i) Push(Frame(20 + i, static_cast<BYTE>(i)), 1000 * (i + 1));
  ASSERT_EQ(out.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(out[i].start, 1000 * (i + 1)) << i;
    EXPECT_TRUE(out[i].sync);
  }
}

TEST_F(FramerTest, BytesBeforeTheFirstSyncAreDropped) {
  Bytes a = Frame(20, 1), b = Frame(16, 2);
  Push(Join({Bytes{0x12, 0x34, 0x56}, a, b}), 500);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].bytes, a);
  EXPECT_EQ(out[0].start, 500);
  EXPECT_EQ(out[1].bytes, b);
}

TEST_F(FramerTest, ASyncWordSplitAcrossPacketsJoins) {
  Bytes a = Frame(20, 1), b = Frame(16, 2);
  Push(Bytes{0x00, 0x00, 0xFF}, 700);
  EXPECT_TRUE(out.empty());
  Push(Join({Bytes(a.begin() + 1, a.end()), b}));
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].bytes, a);
  EXPECT_EQ(out[0].start, 700);
  EXPECT_EQ(out[1].start, CPacket::INVALID_TIME);
}

TEST_F(FramerTest, ALoneFFNotFollowedBySyncIsDropped) {
  Bytes a = Frame(20, 1), b = Frame(16, 2);
  Push(Bytes{0xFF});
  Push(Join({Bytes{0x00}, a, b}), 900);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].bytes, a);
  EXPECT_EQ(out[0].start, 900);
}

// A frame whose length is out of step with the bytes behind it (bytes of it
// were lost) goes; cutting resumes at the next sync held, if there is one.
TEST_F(FramerTest, OutOfStepLengthsResumeAtTheNextSyncHeld) {
  struct Case {
    const char* name;
    Bytes data;
    std::vector<Bytes> frames;
  };
  Bytes zeroLength = Frame(20, 1);
  zeroLength[3] = 0x80;
  zeroLength[4] = 0;
  zeroLength[5] = 0x1F;
  const Bytes cut = Frame(30, 1);
  const Bytes cutShort(cut.begin(), cut.begin() + 20);  // its last 10 bytes lost
  const Case cases[] = {
      {"length 0", Join({zeroLength, Frame(16, 2)}), {Frame(16, 2)}},
      {"cut short", Join({cutShort, Frame(20, 2), Frame(18, 3)}), {Frame(20, 2), Frame(18, 3)}},
      {"no sync behind", Join({Frame(20, 1), Bytes(30, 0x11)}), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    out.clear();
    framer.Reset();
    Push(c.data, 100);
    std::vector<Bytes> frames;
    for (const Out& o : out) {
      frames.push_back(o.bytes);
      // The time stamp belonged to the frame that went.
      EXPECT_EQ(o.start, CPacket::INVALID_TIME);
    }
    EXPECT_EQ(frames, c.frames);
  }
  EXPECT_FALSE(framer.HasPending());
}

TEST_F(FramerTest, ResetDropsTheHalfFrame) {
  Bytes a = Frame(40, 1);
  Push(Bytes(a.begin(), a.begin() + 20), 100);
  EXPECT_TRUE(framer.HasPending());
  framer.Reset();
  Push(Join({Bytes(a.begin() + 20, a.end()), Frame(16, 2), Frame(16, 3)}), 200);
  // The tail of the first frame is no frame; the next whole ones are.
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].bytes, Frame(16, 2));
}

TEST_F(FramerTest, TheBroadcastTimeOfAPacketThatStartsTheBufferReachesAFrame) {
  Bytes a = Frame(20, 1), b = Frame(16, 2);
  Push(Join({a, b}), 100, true);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_TRUE(out[0].broadcastTime);
}

TEST_F(FramerTest, TheBroadcastTimeOfAPacketWithoutSyncWaitsForTheNextFrame) {
  Bytes a = Frame(20, 1), b = Frame(16, 2);
  Push(Bytes{0x01, 0x02, 0x03}, 100, true);
  Push(Join({a, b}), 200);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_TRUE(out[0].broadcastTime);
}

TEST_F(FramerTest, AFrameAtOrAfterTheTargetClearsThePrerollCarry) {
  Bytes a = Frame(20, 1), b = Frame(16, 2);
  CPacket packet;
  packet.SetSize(static_cast<int>(a.size() + b.size()));
  std::memcpy(packet.m_data, Join({a, b}).data(), a.size() + b.size());
  packet.m_start = 0;
  packet.m_stop = 1;
  packet.m_preroll = TRUE;
  std::vector<bool> preroll;
  framer.Push(
      &packet,
      [&](CPacket* frame) {
        preroll.push_back(frame->m_preroll != FALSE);
        return S_OK;
      },
      [this] { ++prerollCleared; });
  ASSERT_EQ(preroll.size(), 2u);
  EXPECT_FALSE(preroll[0]);
  EXPECT_EQ(prerollCleared, 1);
}

TEST_F(FramerTest, ARefusedFrameStopsTheCuttingAndKeepsTheRest) {
  refusal = E_FAIL;
  Bytes a = Frame(20, 1), b = Frame(16, 2), c = Frame(16, 3);
  EXPECT_EQ(Push(Join({a, b, c}), 100), E_FAIL);
  EXPECT_EQ(out.size(), 1u);
  EXPECT_EQ(framer.PendingSize(), 32);
}

// The demux thread leaves the delivery thread asleep for bytes that open a
// longer frame: for those, the framer must have nothing to cut yet, and any
// bytes it could cut from must wake it.
TEST_F(FramerTest, OnlyBytesOpeningALongerFrameAreLeftForTheNextPacket) {
  struct Row {
    Bytes bytes;
    bool opensLonger;
    int line;
  };
  auto head = [](int length, int kept) {
    Bytes frame = Frame(length, 0x11);
    frame.resize(kept);
    return frame;
  };
  Bytes mpegAudio = Frame(300, 0x11);
  mpegAudio[1] = 0xFB;  // layer bits not 0: an MPEG audio header, not ADTS
#define ROW(bytes, opensLonger) Row{bytes, opensLonger, __LINE__}
  const Row rows[] = {
      ROW(head(300, 170), true),                            // a PES start: the frame ends in the next packet
      ROW(head(2100, 184), true),                           // a length with its top bits in the fourth byte
      ROW(Frame(170, 0x11), false),                         // the whole frame fits
      ROW(Join({Frame(100, 0x11), head(300, 60)}), false),  // a whole frame before the next one's start
      ROW(Join({Bytes{0x00}, head(300, 169)}), false),      // no sync at the start
      ROW(head(300, 5), false),                             // too short to hold the length
      ROW(Bytes(mpegAudio.begin(), mpegAudio.begin() + 170), false),
  };
#undef ROW
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    EXPECT_EQ(CAdtsFramer::OpensLongerFrame(row.bytes.data(), static_cast<int>(row.bytes.size())), row.opensLonger);
    if (!row.opensLonger) continue;
    framer.Reset();
    out.clear();
    ASSERT_EQ(Push(row.bytes, 0), S_OK);
    EXPECT_TRUE(out.empty());
  }
}

}  // namespace
