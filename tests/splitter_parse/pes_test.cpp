/*
 * Checks how PES packets in a transport stream become queued video, audio and caption packets, and
 * which time stamps they carry. Hand-built streams get their tables from WithTables, are opened in
 * an OpenedParser and emptied stream by stream with DrainStream. Generated streams go the same way
 * and are compared with ffprobe or with the generator's own record. PTS values go in as 90 kHz
 * ticks and come out in seconds, so 90000 is 1.0.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <sstream>

#include "generated_streams.h"

namespace {

// Each entry holds stream type, PID and descriptor bytes. The tests send video on 0x1081, audio on
// 0x1083 and captions on 0x1082.
const std::vector<PmtEntry> kOneSeg = {{0x1B, 0x1081, {}}, {0x0F, 0x1083, {}}, {0x06, 0x1082, {}}};

// The tables come first so that the PIDs are known before their data arrives: the PAT points
// program 1 to PID 0x1FC8, where the PMT lists the entries.
ByteVector WithTables(const ByteVector& packets, const std::vector<PmtEntry>& entries = kOneSeg) {
  return Concat({Concat(PacketizeSection(0, PatSection({{1, 0x1FC8}}))),
                 Concat(PacketizeSection(0x1FC8, PmtSection(1, 0, entries))), packets, NullPackets(20)});
}

// The frame length includes the 7 header bytes, so it must be at least 7. Its 13 bits are spread
// over bytes 3 to 5: for 20, byte 4 is 20 >> 3 = 2 and byte 5 is (4 << 5) | 0x1F = 0x9F.
ByteVector Adts(int length) {
  ByteVector f(size_t(length), 0x21);
  f[0] = 0xFF;
  f[1] = 0xF1;
  f[2] = 0x58;
  f[3] = uint8_t(0x40 | ((length >> 11) & 3));
  f[4] = uint8_t(length >> 3);
  f[5] = uint8_t(((length & 7) << 5) | 0x1F);
  f[6] = 0xFC;
  return f;
}

// ARIB caption PES data: data identifier, private stream id, header length,
// a data group of `groupBytes` and its CRC.
ByteVector CaptionPesData(int groupBytes) {
  // The group length is stored high byte first, so 300 becomes 0x01 0x2C. The two CRC bytes at the
  // end are fixed, not computed.
  ByteVector d = {0x80, 0xFF, 0xF0, 0x00, 0x00, 0x00, uint8_t(groupBytes >> 8), uint8_t(groupBytes)};
  d.insert(d.end(), size_t(groupBytes), 0x3F);
  d.insert(d.end(), {0x12, 0x34});
  return d;
}

TEST(TsPes, AudioPacketsAreQueuedPerTransportPacket) {
  // The PES is 14 + 400 = 414 bytes and fills transport packets with 184, 184 and 46. The queued
  // data is therefore 170, 184 and 46 bytes, and the later pieces repeat the time stamp of the PES
  // they belong to.
  ByteVector pes = PesBytes(0xC0, 90000, Concat({Adts(200), Adts(200)}));
  OpenedParser p(WithTables(Concat(PacketizePes(0x1083, pes))));
  std::vector<QueuedPacket> audio = DrainStream(p, p.demuxer->audio);
  ASSERT_EQ(audio.size(), 3u);
  EXPECT_EQ(audio[0].data.size(), 184u - 14u);  // PES header with a PTS: 14 bytes
  EXPECT_FLOAT_EQ(audio[0].pts, 1.0f);
  EXPECT_EQ(audio[1].data.size(), 184u);
  EXPECT_FLOAT_EQ(audio[1].pts, 1.0f);
  EXPECT_EQ(audio[0].data.size() + audio[1].data.size() + audio[2].data.size(), 400u);
}

TEST(TsPes, VideoPesIsQueuedAtTheNextUnitStartWithItsTimeStamp) {
  // The second unit has no unit start after it and must still come out by the time the stream is
  // drained.
  ByteVector au1(400, 0x55), au2(100, 0x66);
  ByteVector packets = Concat({Concat(PacketizePes(0x1081, PesBytes(0xE0, 180000, au1, false))),
                               Concat(PacketizePes(0x1081, PesBytes(0xE0, -1, au2, false)))});
  OpenedParser p(WithTables(packets));
  std::vector<QueuedPacket> video = DrainStream(p, p.demuxer->video);
  ASSERT_EQ(video.size(), 2u);
  EXPECT_EQ(video[0].data, au1);
  EXPECT_FLOAT_EQ(video[0].pts, 2.0f);
  EXPECT_EQ(video[1].data, au2);
  EXPECT_FLOAT_EQ(video[1].pts, 2.0f);  // no PTS: the PID's last one
}

TEST(TsPes, CaptionPesIsQueuedWhenItsDataGroupIsComplete) {
  // 3 + 0 + 5 + 20 + 2 = 30 bytes in one packet; 3 + 5 + 300 + 2 over three.
  ByteVector small = PesBytes(0xBD, 90000, CaptionPesData(20));
  ByteVector large = PesBytes(0xBD, 180000, CaptionPesData(300));
  OpenedParser p(WithTables(Concat({Concat(PacketizePes(0x1082, small)), Concat(PacketizePes(0x1082, large))})));
  std::vector<QueuedPacket> captions = DrainStream(p, p.demuxer->caption);
  ASSERT_EQ(captions.size(), 2u);
  EXPECT_EQ(captions[0].data, CaptionPesData(20));
  EXPECT_EQ(captions[1].data, CaptionPesData(300));
  EXPECT_FLOAT_EQ(captions[1].pts, 2.0f);
  // The length is computed from the data's own header, not from the size passed in; that size only
  // limits what may be read.
  EXPECT_EQ(TsCaptionPesLength(CaptionPesData(20).data(), 30), 30);
  EXPECT_EQ(TsCaptionPesLength(CaptionPesData(20).data(), 5), 65535);  // too short to tell
  const BYTE notCaption[8] = {0x81, 0xFF, 0xF0, 0, 0, 0, 0, 20};
  // Only the first byte differs from valid caption data. The length bytes are readable, yet the
  // answer is the same 65535 as for data that is too short.
  EXPECT_EQ(TsCaptionPesLength(notCaption, 8), 65535);
}

TEST(TsPes, CaptionStreamWithALanguageDescriptorIsBound) {
  // ISO 639 descriptor "jpn" on the caption entry of a stored stream.
  std::vector<PmtEntry> entries = {{0x1B, 0x1081, {}}, {0x06, 0x1082, {0x0A, 0x04, 'j', 'p', 'n', 0x00}}};
  ByteVector pes = PesBytes(0xBD, 90000, CaptionPesData(20));
  OpenedParser p(WithTables(Concat({Concat(PacketizePes(0x1081, PesBytes(0xE0, 90000, ByteVector(50, 1)))),
                                    Concat(PacketizePes(0x1082, pes))}),
                            entries));
  EXPECT_STREQ(TsPmtLanguageForPid(p.parser.get(), p.ts(), 0x1082), "jpn");
  std::vector<QueuedPacket> captions = DrainStream(p, p.demuxer->caption);
  EXPECT_EQ(captions.size(), 1u);
  EXPECT_EQ(p.demuxer->caption->id, 0x1082);
}

TEST(TsPes, BrokenAndPayloadlessPacketsArePassedOver) {
  ByteVector au(100, 0x77);
  // The 14 + 100 bytes fit into one transport packet, so the first is the whole PES. Its 0x99
  // filler would be visible in the output if the packet were not dropped.
  ByteVector error = PacketizePes(0x1081, PesBytes(0xE0, 90000, ByteVector(100, 0x99), false))[0];
  error[1] |= 0x80;  // transport error indicator
  ByteVector adaptationOnly = TsPacket(0x1081, false, {});
  adaptationOnly[3] = 0x20;  // adaptation field only
  // An adaptation field of 183 bytes fills the packet, 4 + 1 + 183 = 188, and leaves no payload.
  adaptationOnly[4] = 183;
  ByteVector eitBeforeInit = TsPacket(0x12, true, ByteVector(184, 0x4E));
  ByteVector packets = Concat({Concat(PacketizePes(0x1081, PesBytes(0xE0, 90000, au, false))), error,
                               adaptationOnly, eitBeforeInit,
                               Concat(PacketizePes(0x1081, PesBytes(0xE0, 180000, au, false)))});
  OpenedParser p(WithTables(packets));
  std::vector<QueuedPacket> video = DrainStream(p, p.demuxer->video);
  ASSERT_EQ(video.size(), 2u);
  // An exact match shows that nothing from the three packets in between was appended to the open
  // unit.
  EXPECT_EQ(video[0].data, au);
}

TEST(TsPes, PesHeaderChecks) {
  TsEsStream out = {};
  ByteVector pes = PesBytes(0xE0, 900000, ByteVector(20, 0));
  EXPECT_EQ(TsParsePes(TS_TYPE_NONE, pes.data(), int(pes.size()), &out, nullptr, 0x100, nullptr), 1);
  EXPECT_EQ(out.type, TS_VIDEO_MPEG2);
  EXPECT_FLOAT_EQ(out.pts, 10.0f);
  EXPECT_EQ(out.size, 20);
  // header length past the payload; too short; no start code
  ByteVector bad = pes;
  // Byte 8 is the PES header length; 200 points beyond the 14 + 20 = 34 bytes available.
  bad[8] = 200;
  EXPECT_EQ(TsParsePes(TS_TYPE_NONE, bad.data(), int(bad.size()), &out, nullptr, 0x100, nullptr), 0);
  // 8 bytes end just before the header length field at index 8.
  EXPECT_EQ(TsParsePes(TS_TYPE_NONE, pes.data(), 8, &out, nullptr, 0x100, nullptr), 0);
  bad = pes;
  // Byte 2 is the last byte of the start code 00 00 01.
  bad[2] = 2;
  EXPECT_EQ(TsParsePes(TS_TYPE_NONE, bad.data(), int(bad.size()), &out, nullptr, 0x100, nullptr), 0);
  // MPEG-1 layer II audio gets no type; ADTS becomes AAC.
  TsEsStream mpa = {};
  mpa.type = TS_TYPE_NONE;
  // Both audio kinds start with the same twelve sync bits and differ in the layer bits after them:
  // 10 in 0xFD means layer II, while ADTS has 00 in 0xF1.
  ByteVector layer2 = PesBytes(0xC0, 0, {0xFF, 0xFD, 0x90, 0x00, 0, 0});
  TsParsePes(TS_TYPE_NONE, layer2.data(), int(layer2.size()), &mpa, nullptr, 0x100, nullptr);
  EXPECT_EQ(mpa.type, TS_TYPE_NONE);
  ByteVector adts = PesBytes(0xC0, 0, Adts(20));
  TsParsePes(TS_TYPE_NONE, adts.data(), int(adts.size()), &mpa, nullptr, 0x100, nullptr);
  EXPECT_EQ(mpa.type, TS_AUDIO_AAC);
  // Private stream 1 data starting with 0x80 is an ARIB caption.
  TsEsStream cap = {};
  ByteVector capPes = PesBytes(0xBD, 0, CaptionPesData(4));
  TsParsePes(TS_TYPE_NONE, capPes.data(), int(capPes.size()), &cap, nullptr, 0x100, nullptr);
  EXPECT_EQ(cap.type, TS_SUB_CAPTION);
}

struct FfprobePacket {
  int pid;
  long long pts;
};

// Needs ffprobe on the path. Its packet lines name only a stream index, so the stream lines are
// read first to map each index to its PID.
std::vector<FfprobePacket> FfprobePackets(const std::string& path) {
  std::string out =
      RunCommand("ffprobe -v error -show_entries packet=stream_index,pts:stream=index,id -of compact " + path);
  std::map<int, int> pidOfIndex;
  const std::regex streamRe(R"(stream\|index=(\d+)\|id=0x([0-9a-f]+))");
  for (std::sregex_iterator it(out.begin(), out.end(), streamRe), end; it != end; ++it)
    pidOfIndex[std::stoi((*it)[1])] = std::stoi((*it)[2], nullptr, 16);
  std::vector<FfprobePacket> packets;
  // Only packets with a numeric pts match, so those without a time stamp are left out.
  const std::regex packetRe(R"(packet\|stream_index=(\d+)\|pts=(\d+))");
  for (std::sregex_iterator it(out.begin(), out.end(), packetRe), end; it != end; ++it)
    packets.push_back({pidOfIndex[std::stoi((*it)[1])], std::stoll((*it)[2])});
  return packets;
}

// PES time stamps per PID, against ffprobe's packet list.
TEST(TsPes, GeneratedStreamTimeStampsEqualFfprobe) {
  const GeneratedTs& g = Generated("pts", 6);
  std::vector<FfprobePacket> reference = FfprobePackets(g.path);
  ASSERT_FALSE(reference.empty());

  OpenedParser p(g.bytes);
  std::map<int, std::vector<float>> ours;
  // Every PES start queues a packet that records its position.
  for (DemuxStream* ds : {p.demuxer->video, p.demuxer->audio, p.demuxer->caption}) {
    for (const QueuedPacket& q : DrainStream(p, ds)) ours[ds->id].push_back(q.pts);
  }
  // The audio stream holds one packet per transport packet: keep PES starts.
  std::map<int, std::vector<double>> expected;
  for (const FfprobePacket& f : reference) expected[f.pid].push_back(double(f.pts) / 90000.0);

  const int videoPid = p.demuxer->video->id;
  ASSERT_EQ(ours[videoPid].size(), expected[videoPid].size());
  // The tolerance grows with the value because our time stamps are floats with about seven
  // significant digits; at 10000 s it is about 0.01 s.
  for (size_t i = 0; i < ours[videoPid].size(); ++i)
    EXPECT_NEAR(ours[videoPid][i], expected[videoPid][i], 1e-6 * expected[videoPid][i] + 1e-6) << i;

  const int captionPid = p.demuxer->caption->id;
  ASSERT_EQ(ours[captionPid].size(), expected[captionPid].size());
  for (size_t i = 0; i < ours[captionPid].size(); ++i)
    EXPECT_NEAR(ours[captionPid][i], expected[captionPid][i], 1e-6 * expected[captionPid][i] + 1e-6) << i;

  // Audio: the distinct time stamps in order.
  const int audioPid = p.demuxer->audio->id;
  // Pieces of one audio PES share its time stamp, so runs of equal values shrink to one: 1.0, 1.0,
  // 1.5 becomes 1.0, 1.5. This relies on neighbouring PES packets having different stamps.
  std::vector<float> audioStarts;
  for (float t : ours[audioPid])
    if (audioStarts.empty() || audioStarts.back() != t) audioStarts.push_back(t);
  ASSERT_EQ(audioStarts.size(), expected[audioPid].size());
  for (size_t i = 0; i < audioStarts.size(); ++i)
    EXPECT_NEAR(audioStarts[i], expected[audioPid][i], 1e-6 * expected[audioPid][i] + 1e-6) << i;
}

TEST(TsPes, GeneratedCaptionsArriveWhole) {
  const GeneratedTs& g = Generated("pts", 6);
  OpenedParser p(g.bytes);
  std::vector<QueuedPacket> captions = DrainStream(p, p.demuxer->caption);
  const int expected = std::stoi(g.truth.Get("stream.caption.pes_count"));
  ASSERT_EQ(int(captions.size()), expected);
  for (const QueuedPacket& c : captions) {
    ASSERT_GE(c.data.size(), 8u);
    // The length from the caption's own header must equal the queued size, so a cut caption fails
    // as surely as one with extra bytes.
    EXPECT_EQ(TsCaptionPesLength(c.data.data(), int(c.data.size())), int(c.data.size()));
  }
}

}  // namespace
