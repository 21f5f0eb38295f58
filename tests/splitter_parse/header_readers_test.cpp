#include <gtest/gtest.h>

#include "dshow/formats.h"
#include "dshow/uuids.h"
#include "generated_streams.h"
#include "parse/mpeg_headers.h"

namespace {

// The headers are packed: their fields are compared as copies, never bound to references.
template <typename T>
T Value(T field) {
  return field;
}

struct ReaderOver {
  explicit ReaderOver(ByteVector bytes) : up(std::move(bytes)), reader(nullptr, &up, &hr, 2068) {}
  MemoryAsyncReader up;
  HRESULT hr = S_OK;
  CSplitterHeaderReader reader;
};

TEST(HeaderReaders, TransportHeaderAndResync) {
  ByteVector packet = TsPacket(0x1081, true, ByteVector(100, 0x11), 5);
  ReaderOver r(Concat({packet, packet}));
  TsHeader h;
  ASSERT_TRUE(r.reader.ReadTsHeader(&h, false));
  EXPECT_EQ(Value(h.pid), 0x1081);
  EXPECT_EQ(Value(h.payloadUnitStart), 1);
  EXPECT_EQ(Value(h.continuityCounter), 5);
  EXPECT_EQ(Value(h.bytesLeft), 100u);
  EXPECT_EQ(Value(h.next), 188);

  ByteVector noField = packet;
  noField[4] = 0;  // adaptation field of length 0
  ReaderOver zero(noField);
  EXPECT_FALSE(zero.reader.ReadTsHeader(&h, false));

  // A false 0x47 at offset 5 whose successor 188 bytes on is no sync byte.
  ByteVector shifted(10, 0x00);
  shifted[5] = 0x47;
  ByteVector two = Concat({packet, packet});
  shifted.insert(shifted.end(), two.begin(), two.end());
  ReaderOver resync(shifted);
  ASSERT_TRUE(resync.reader.ReadTsHeader(&h, true));
  EXPECT_EQ(Value(h.next), 10 + 188);
}

TEST(HeaderReaders, PesHeaderTimeStampsAndPrefixes) {
  ByteVector pes = PesBytes(0xE0, 900000, ByteVector(10, 0));
  ReaderOver r(ByteVector(pes.begin() + 4, pes.end()));
  PesHeader h;
  ASSERT_TRUE(r.reader.ReadPesHeader(&h, 0xE0));
  EXPECT_EQ(Value(h.type), 2);
  EXPECT_EQ(Value(h.ptsPresent), 1);
  EXPECT_EQ(Value(h.pts), 100000000);  // 10 s in 100 ns units
  EXPECT_EQ(Value(h.length), 10);
  ByteVector wrongPrefix = pes;
  wrongPrefix[9] = uint8_t(0x31 | (wrongPrefix[9] & 0x0E));  // 0011 without a DTS
  ReaderOver bad(ByteVector(wrongPrefix.begin() + 4, wrongPrefix.end()));
  EXPECT_FALSE(bad.reader.ReadPesHeader(&h, 0xE0));
  EXPECT_FALSE(bad.reader.ReadPesHeader(&h, 0xF0));
}

ByteVector Adts(int length, bool protectionAbsent = true, int rateIndex = 6, int channels = 1) {
  ByteVector f(size_t(length), 0x21);
  f[0] = 0xFF;
  f[1] = protectionAbsent ? 0xF1 : 0xF0;
  f[2] = uint8_t(0x40 | rateIndex << 2 | channels >> 2);
  f[3] = uint8_t((channels & 3) << 6 | ((length >> 11) & 3));
  f[4] = uint8_t(length >> 3);
  f[5] = uint8_t(((length & 7) << 5) | 0x1F);
  f[6] = 0xFC;
  return f;
}

TEST(HeaderReaders, AdtsHeadersAndMediaType) {
  AacHeader h;
  ReaderOver shortFrame(Adts(9, false));
  EXPECT_FALSE(shortFrame.reader.ReadAacHeader(&h, 9, nullptr));
  ByteVector junk = {0x00, 0x12};
  ByteVector frame = Adts(300);
  junk.insert(junk.end(), frame.begin(), frame.end());
  ReaderOver r(junk);
  CMediaType mt;
  ASSERT_TRUE(r.reader.ReadAacHeader(&h, int(junk.size()), &mt));
  EXPECT_EQ(Value(h.frameLength), 300);
  EXPECT_EQ(Value(h.payloadLength), 293u);
  EXPECT_EQ(*mt.Subtype(), MEDIASUBTYPE_RAW_AAC1);
  const WAVEFORMATEX* wf = reinterpret_cast<const WAVEFORMATEX*>(mt.Format());
  EXPECT_EQ(wf->wFormatTag, 0xFF);
  EXPECT_EQ(wf->nChannels, 1);
  EXPECT_EQ(wf->nSamplesPerSec, 24000u);
  ASSERT_EQ(wf->cbSize, 2);
  EXPECT_EQ(reinterpret_cast<const BYTE*>(wf + 1)[0], 0x13);
  EXPECT_EQ(reinterpret_cast<const BYTE*>(wf + 1)[1], 0x08);
}

TEST(HeaderReaders, MpegVideoSequenceHeaders) {
  // MPEG-2: 720 x 576, aspect 3, frame_rate_code 3, then a sequence extension.
  ByteVector es = {0, 0, 1, 0xB3, 0x2D, 0x02, 0x40, 0x33, 0xFF, 0xFF, 0xE0, 0x00,
                   0, 0, 1, 0xB5, 0x14, 0x8A, 0x00, 0x01, 0x00, 0x00};
  es.resize(64, 0);
  ReaderOver r(es);
  MpegVideoHeader h = {};
  CMediaType mt;
  ASSERT_TRUE(r.reader.ReadSequenceHeader(&h, int(es.size()), &mt));
  EXPECT_EQ(Value(h.aspectX), 16u);
  EXPECT_EQ(Value(h.aspectY), 9u);
  EXPECT_EQ(Value(h.frameTime), 400000u);
  EXPECT_EQ(*mt.Subtype(), MEDIASUBTYPE_MPEG2_VIDEO);
  const MPEG2VIDEOINFO* vi = reinterpret_cast<const MPEG2VIDEOINFO*>(mt.Format());
  EXPECT_EQ(vi->hdr.AvgTimePerFrame, 400000);
  EXPECT_EQ(vi->cbSequenceHeader, 12u + 10u);  // both units with their start codes

  // MPEG-1, same header without an extension: 720 / 0.7031 + 0.5 = 1024, then reduced.
  ByteVector mpeg1(es.begin(), es.begin() + 12);
  mpeg1.resize(40, 0xAA);
  ReaderOver r1(mpeg1);
  MpegVideoHeader h1 = {};
  ASSERT_TRUE(r1.reader.ReadSequenceHeader(&h1, int(mpeg1.size()), nullptr));
  EXPECT_EQ(h1.aspectX * 576, h1.aspectY * 1024);
}

TEST(HeaderReaders, MpegAudioAc3AndDts) {
  // MPEG-1 layer II, 192 kbit/s, 48 kHz, stereo.
  ReaderOver mpa(ByteVector{0xFF, 0xFD, 0xA4, 0x00, 0, 0, 0, 0});
  MpegAudioHeader a;
  CMediaType mt;
  ASSERT_TRUE(mpa.reader.ReadMpegAudioHeader(&a, 8, false, &mt));
  EXPECT_EQ(Value(a.layer), 2);
  EXPECT_EQ(Value(a.sampleRate), 48000u);
  EXPECT_EQ(Value(a.frameLength), 576u);
  EXPECT_EQ(reinterpret_cast<const WAVEFORMATEX*>(mt.Format())->wFormatTag, 0x50);
  // AC-3: 48 kHz, frmsizecod 0x14 (192 kbit/s), bsid 8, acmod 2.
  ReaderOver ac3(ByteVector{0x0B, 0x77, 0x00, 0x00, 0x14, 0x40, 0x40, 0x00});
  Ac3Header c;
  CMediaType ac3Type;
  ASSERT_TRUE(ac3.reader.ReadAc3Header(&c, 8, &ac3Type));
  const WAVEFORMATEX* wf = reinterpret_cast<const WAVEFORMATEX*>(ac3Type.Format());
  EXPECT_EQ(wf->nChannels, 2);
  EXPECT_EQ(wf->nAvgBytesPerSec, 24000u);
  EXPECT_EQ(wf->nBlockAlign, 768);
  ReaderOver dts(ByteVector{0x7F, 0xFE, 0x80, 0x01, 0xFC, 0x7F, 0xFF, 0x1F, 0x00, 0x00, 0x00});
  DtsHeader d;
  EXPECT_TRUE(dts.reader.ReadDtsHeader(&d, 11, nullptr));
}

TEST(HeaderReaders, ContainerReadersEndOnUnknownOrMissingData) {
  // A PS2 chunk named "SSxx" ends the scan; the reader goes back to its start.
  ReaderOver ps2(ByteVector{'S', 'S', 'x', 'x', 4, 0, 0, 0, 'S', 'S', 'x', 'x'});
  Ps2AudioHeader p;
  EXPECT_TRUE(ps2.reader.ReadPs2AudioHeader(&p, nullptr));
  EXPECT_EQ(ps2.reader.GetPos(), 0);
  // The sync-packet reader with nothing in its stream table finds nothing to resync to.
  ReaderOver sync(ByteVector(4096, 0x80));
  SyncPacketHeader s;
  EXPECT_FALSE(sync.reader.ReadSyncPacketHeader(&s, true));
  // An H.264 header search with no parameter set in range fails.
  ReaderOver none(ByteVector(200, 0x00));
  MpegVideoHeader v;
  EXPECT_FALSE(none.reader.ReadH264Header(&v, 200, nullptr));
}

TEST(HeaderReaders, H264HeaderFromAGeneratedVideoPes) {
  const GeneratedTs& g = Generated("pts", 6);
  // The first video PES payload of the stream: the packets of PID 0x1081 up to the next unit start.
  ByteVector es;
  bool started = false;
  for (size_t pos = 0; pos + 188 <= g.bytes.size(); pos += 188) {
    const uint8_t* p = g.bytes.data() + pos;
    if ((((p[1] & 0x1F) << 8) | p[2]) != 0x1081) continue;
    const bool start = p[1] & 0x40;
    if (start && started) break;
    started |= start;
    if (!started) continue;
    int offset = 4 + ((p[3] & 0x20) ? 1 + p[4] : 0);
    es.insert(es.end(), p + offset, p + 188);
  }
  ASSERT_GT(es.size(), 20u);
  const size_t payload = 9 + es[8];
  ReaderOver r(ByteVector(es.begin() + long(payload), es.end()));
  MpegVideoHeader h;
  CMediaType mt;
  ASSERT_TRUE(r.reader.ReadH264Header(&h, int(es.size() - payload), &mt));
  EXPECT_EQ(Value(h.width), 320);
  EXPECT_EQ(Value(h.height), 192);  // coded size: cropping is not applied
  EXPECT_EQ(*mt.Subtype(), PelkoGuidFromFourCC(0x34363268));
  const MPEG2VIDEOINFO* vi = reinterpret_cast<const MPEG2VIDEOINFO*>(mt.Format());
  const BYTE* seq = reinterpret_cast<const BYTE*>(vi->dwSequenceHeader);
  EXPECT_EQ(seq[4] & 0x1F, 7);
  EXPECT_GT(vi->cbSequenceHeader, 8u);
}

}  // namespace
