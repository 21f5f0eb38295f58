#include <gtest/gtest.h>

#include "generated_streams.h"

namespace {

TEST(Mp4Descriptors, DescriptorLengths) {
  int used = 0;
  const BYTE four[4] = {0x80, 0x80, 0x80, 0x05};
  EXPECT_EQ(Mp4ReadDescriptorLength(four, 4, &used), 5);
  EXPECT_EQ(used, 4);
  const BYTE one[1] = {0x7F};
  EXPECT_EQ(Mp4ReadDescriptorLength(one, 1, &used), 0x7F);
  EXPECT_EQ(used, 1);
  EXPECT_EQ(Mp4ReadDescriptorLength(one, 0, &used), 0);
  EXPECT_EQ(used, 1);
}

struct Mp4Fixture : ::testing::Test {
  MemoryAsyncReader reader{ByteVector(10, 0)};
  FakeOwner owner;
  HRESULT hr = S_OK;
  CSplitterParserBase parser{&owner, &reader, &hr, 0, 0, false};
  Demuxer* demuxer = nullptr;
  TsPmt pmt;
  void SetUp() override {
    demuxer = NewDemuxer(&parser, DEMUXER_TYPE_TS, -1, -1, -1);
    parser.m_demuxer = demuxer;
    pmt.streams.push_back({0x200, TS_TYPE_NONE, 0, {}, {}, 3});
  }
  // ES descriptor for ES_ID 3 with a decoder configuration and an SL configuration.
  ByteVector EsDescriptor(int objectType, int streamType, const ByteVector& sl) {
    ByteVector decoder = {BYTE(objectType), BYTE(streamType << 2 | 1), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                          0x05, 0x02, 0x11, 0x90};
    ByteVector body = {0x00, 0x03, 0x00, 0x04, BYTE(decoder.size())};
    body.insert(body.end(), decoder.begin(), decoder.end());
    body.push_back(0x06);
    body.push_back(BYTE(sl.size()));
    body.insert(body.end(), sl.begin(), sl.end());
    ByteVector es = {0x03, BYTE(body.size())};
    es.insert(es.end(), body.begin(), body.end());
    return es;
  }
};

TEST_F(Mp4Fixture, EsDescriptorTypesTheStreamAndBindsAudioOnce) {
  ByteVector es = EsDescriptor(0x40, 5, {0x02});
  Mp4ParseDescriptors(&parser, &pmt, es.data(), int(es.size()), nullptr);
  ASSERT_EQ(pmt.mp4Descriptors.size(), 1u);
  EXPECT_EQ(pmt.mp4Descriptors[0].decoder.objectType, TS_AUDIO_AAC);
  EXPECT_EQ(pmt.mp4Descriptors[0].decoder.decoderSpecificInfoLength, 2);
  EXPECT_TRUE(pmt.mp4Descriptors[0].decoder.sl.useTimeStamps);
  EXPECT_EQ(pmt.streams[0].type, TS_SL_PES);
  EXPECT_EQ(demuxer->audio->id, 0x200);
  // Audio already bound: a second configuration leaves it.
  pmt.streams.push_back({0x201, TS_TYPE_NONE, 0, {}, {}, 3});
  Mp4ParseDescriptors(&parser, &pmt, es.data(), int(es.size()), nullptr);
  EXPECT_EQ(demuxer->audio->id, 0x200);
  EXPECT_EQ(pmt.mp4Descriptors.size(), 1u);  // replaced by ES_ID
}

TEST_F(Mp4Fixture, UnknownVisualObjectTypeIsDropped) {
  ByteVector es = EsDescriptor(0x6A, 4, {0x02});
  Mp4ParseDescriptors(&parser, &pmt, es.data(), int(es.size()), nullptr);
  EXPECT_TRUE(pmt.mp4Descriptors.empty());
}

TEST_F(Mp4Fixture, DescriptorsThatOverrunTheirListEndIt) {
  ByteVector es = EsDescriptor(0x21, 4, {0x02});
  es[1] = 0x7F;  // claims far more than the list holds
  Mp4ParseDescriptors(&parser, &pmt, es.data(), int(es.size()), nullptr);
  EXPECT_TRUE(pmt.mp4Descriptors.empty());
  // A decoder-specific info longer than the record's 4096 bytes is cut.
  ByteVector big(5000, 0x12);
  Mp4EsDescriptor record = {};
  Mp4ParseDecoderSpecificInfo(&parser, &pmt, big.data(), int(big.size()), &record.decoder);
  EXPECT_EQ(record.decoder.decoderSpecificInfoLength, 4096);
}

TEST_F(Mp4Fixture, SlPacketHeaders) {
  // Predefined 0 with access-unit start and end flags, idle flag, time
  // stamps of 33 bits at 90 kHz.
  ByteVector sl = {0x00, 0xC6, 0x00, 0x01, 0x5F, 0x90, 0, 0, 0, 0, 33, 0, 0, 0, 0, 0};
  ByteVector es = EsDescriptor(0x21, 4, sl);
  Mp4ParseDescriptors(&parser, &pmt, es.data(), int(es.size()), nullptr);
  ASSERT_EQ(pmt.mp4Descriptors.size(), 1u);
  EXPECT_EQ(pmt.mp4Descriptors[0].decoder.sl.timeStampResolution, 90000u);
  TsEsStream out = {};
  out.payloadSize = 1000;
  // start 1, end 0, idle 1: the payload size is cleared and the data used from its start.
  const BYTE idle[4] = {0xA0, 0, 0, 0};
  EXPECT_EQ(TsParseSlPacket(&parser, &pmt, idle, 4, 0x200, &out), -1);
  EXPECT_EQ(out.payloadSize, 0);
  // start 1, end 1, idle 0, DTS 0, CTS 1, CTS = 90000 (1 s).
  BYTE timed[16] = {};
  timed[0] = 0xC8;  // start, end, idle 0, DTS flag 0, CTS flag 1
  // CTS of 33 bits from bit 5.
  unsigned long long cts = 90000;
  for (int i = 0; i < 33; ++i)
    if ((cts >> (32 - i)) & 1) timed[(5 + i) / 8] |= BYTE(0x80 >> ((5 + i) % 8));
  out = {};
  const int header = TsParseSlPacket(&parser, &pmt, timed, 16, 0x200, &out);
  EXPECT_EQ(header, 5);
  EXPECT_EQ(out.synced, 1);
  EXPECT_FLOAT_EQ(out.pts, 1.0f);
  EXPECT_EQ(out.subtype, TS_VIDEO_AVC);
  // No PMT, no data: 0; PID without ES_ID entry: -1.
  EXPECT_EQ(TsParseSlPacket(&parser, nullptr, timed, 16, 0x200, &out), 0);
  EXPECT_EQ(TsParseSlPacket(&parser, &pmt, timed, 16, 0x300, &out), -1);
}

TEST_F(Mp4Fixture, SlConfigPredefinedTwoHasFlagsButNoTimeStamps) {
  Mp4EsDescriptor record = {};
  const BYTE predefined2[1] = {0x02};
  Mp4ParseSlConfig(predefined2, 1, &record);
  EXPECT_TRUE(record.decoder.sl.useTimeStamps);
  EXPECT_EQ(record.decoder.sl.timeStampLength, 0);
  const BYTE truncated[3] = {0x00, 0x01, 0xFF};  // predefined 0 with its fields cut off
  Mp4ParseSlConfig(truncated, 3, &record);
  EXPECT_TRUE(record.decoder.sl.durationPresent);
  EXPECT_EQ(record.decoder.sl.timeScale, 0u);
}

}  // namespace
