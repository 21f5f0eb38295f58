#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "generated_streams.h"
#include "parser_fetch_support.h"

namespace {

std::vector<int64_t> FfprobeVideoPts(const std::string& path) {
  std::istringstream lines(
      RunCommand("ffprobe -v error -select_streams v:0 -show_entries packet=pts -of csv=p=0 " + path));
  std::vector<int64_t> pts;
  for (std::string line; std::getline(lines, line);)
    if (!line.empty()) pts.push_back(std::stoll(line));
  return pts;
}

ByteVector FfmpegAudioBytes(const std::string& path) {
  const std::string out = RunCommand("ffmpeg -v error -i " + path + " -map 0:a -c copy -f data -");
  return ByteVector(out.begin(), out.end());
}

ByteVector FromHex(const std::string& hex) {
  ByteVector out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(uint8_t(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return out;
}

ByteVector Concat(const std::vector<ByteVector>& parts, size_t skip) {
  ByteVector out;
  for (const ByteVector& p : parts) out.insert(out.end(), p.begin() + long(std::min(skip, p.size())), p.end());
  return out;
}

int AdtsFrameLength(const ByteVector& f) { return f.size() < 7 ? -1 : ((f[3] & 3) << 11) | (f[4] << 3) | (f[5] >> 5); }

// Absolute PTS in 100 ns units, as ffprobe counts them (90 kHz).
REFERENCE_TIME PtsToTime(int64_t pts) { return pts * 1000 / 9; }

const REFERENCE_TIME kFloatSlack = 100;  // time stamps pass through single-precision seconds

TEST(ParserObject, StoredStreamListsAndMediaTypes) {
  const GeneratedTs& g = Generated("pts", 6);
  ParserRun run(g.bytes);
  ASSERT_EQ(run.constructed, S_OK);
  EXPECT_EQ(run.parser->Kind(), kParserTransportStream);
  ASSERT_EQ(run.parser->StreamList(kVideoList).size(), 1u);
  ASSERT_EQ(run.parser->StreamList(kAudioList).size(), 1u);
  EXPECT_TRUE(run.parser->StreamList(kCaptionList).empty());
  const StreamEntry& video = run.parser->StreamList(kVideoList)[0];
  EXPECT_EQ(video.TrackNumber(), 0x1081u);
  EXPECT_TRUE(video.mediaType.majortype == MEDIATYPE_Video);
  EXPECT_TRUE(video.mediaType.subtype == PelkoGuidFromFourCC(0x34363268));  // 'h264'
  ASSERT_EQ(video.mediaType.cbFormat, 88u);
  const VIDEOINFOHEADER* vih = reinterpret_cast<const VIDEOINFOHEADER*>(video.mediaType.pbFormat);
  EXPECT_EQ(vih->bmiHeader.biWidth, 320);
  EXPECT_EQ(vih->bmiHeader.biHeight, 192);  // the coded height: cropping is not applied
  EXPECT_EQ(vih->bmiHeader.biCompression, 0x34363248u);  // 'H264'
  EXPECT_EQ(vih->bmiHeader.biSizeImage, 320u * 192 * 3);
  EXPECT_EQ(vih->AvgTimePerFrame, 666666);
  EXPECT_EQ(vih->rcSource.right, 320);
  const StreamEntry& audio = run.parser->StreamList(kAudioList)[0];
  EXPECT_EQ(audio.TrackNumber(), 0x1083u);
  EXPECT_TRUE(audio.mediaType.subtype == MEDIASUBTYPE_RAW_AAC1);
  EXPECT_TRUE(audio.mediaType.formattype == FORMAT_WaveFormatEx);
  EXPECT_EQ(audio.mediaType.cbFormat, 18u + 2);
  // The first and last time stamps span the stream.
  const REFERENCE_TIME span = run.parser->LastTimeStamp() - run.parser->FirstTimeStamp();
  EXPECT_GT(span, 50000000);
  EXPECT_LE(span, 60000000);
}

// One access unit per video packet, timed as ffprobe times it; audio bytes
// as ffmpeg copies them; each merged audio sample one ADTS frame; captions
// carry the generator's statements.
TEST(PacketFetch, StoredStreamAgainstFfmpeg) {
  const GeneratedTs& g = Generated("pts", 6);
  ParserRun run(g.bytes);
  ASSERT_EQ(run.constructed, S_OK);
  run.FetchAll();

  const std::vector<int64_t> pts = FfprobeVideoPts(g.path);
  const std::vector<FetchedPacket> video = run.OfKind(kPacketVideo);
  ASSERT_EQ(video.size(), pts.size());
  ASSERT_EQ(int64_t(video.size()), std::stoll(g.truth.Get("stream.video.frames")));
  for (size_t i = 0; i < video.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(double(video[i].start - run.base), double(PtsToTime(pts[i]) - run.base), double(kFloatSlack));
    EXPECT_EQ(video[i].track, 0x1081u);
    ASSERT_GE(video[i].data.size(), 4u);
    // The delimiter is gone; the unit starts at its next NAL unit.
    EXPECT_EQ(video[i].data[0], 0);
    EXPECT_EQ(video[i].data[1], 0);
    EXPECT_EQ(video[i].data[2], 1);
    EXPECT_NE(video[i].data[3] & 0x1F, 9);
  }
  EXPECT_EQ(video[0].data[3] & 0x1F, 7);  // the recording starts with its key frame's parameter sets

  const std::vector<ByteVector> samples = run.AudioSamples();
  EXPECT_EQ(Concat(samples, 0), FfmpegAudioBytes(g.path));
  EXPECT_EQ(int64_t(samples.size()), std::stoll(g.truth.Get("stream.audio.frames")));
  for (const ByteVector& s : samples) ASSERT_EQ(AdtsFrameLength(s), int(s.size()));

  const std::vector<FetchedPacket> captions = run.OfKind(kPacketCaption);
  std::vector<ByteVector> statements;
  for (const FetchedPacket& c : captions) {
    EXPECT_EQ(c.track, 0x1081u);  // captions travel down the video pin
    if (c.data.empty()) continue;  // management data
    EXPECT_EQ(c.data.back(), 0);
    statements.emplace_back(c.data.begin(), c.data.end() - 1);
  }
  const int count = std::stoi(g.truth.Get("caption.count"));
  ASSERT_GT(count, 0);
  ASSERT_EQ(int(statements.size()), count);
  for (int i = 0; i < count; ++i)
    EXPECT_EQ(statements[size_t(i)], FromHex(g.truth.Get("caption." + std::to_string(i) + ".units"))) << i;
}

// Captions before the start of the segment are dropped; the rest still come.
TEST(PacketFetch, CaptionsBeforeTheSeekStartAreDropped) {
  const GeneratedTs& g = Generated("pts", 6);
  ParserRun all(g.bytes);
  all.FetchAll();
  ParserRun late(g.bytes);
  late.owner.seekStart = 30000000;  // 3 s
  late.FetchAll();
  const std::vector<FetchedPacket> every = all.OfKind(kPacketCaption), kept = late.OfKind(kPacketCaption);
  ASSERT_FALSE(kept.empty());
  EXPECT_LT(kept.size(), every.size());
  for (const FetchedPacket& c : kept) EXPECT_GE(c.start - late.parser->FirstTimeStamp(), 30000000);
}

// Live input arriving a little at a time: every access unit still leaves as
// one packet with the bytes and time it has when all data is at hand, and
// the broadcast time rides on audio packets.
TEST(PacketFetch, LiveEdgeNeitherMergesNorLosesFrames) {
  const GeneratedTs& g = Generated("live-edge", 6);
  ParserRun whole(g.bytes, true);
  ASSERT_EQ(whole.constructed, S_OK);
  whole.FetchAll();
  const std::vector<FetchedPacket> reference = whole.OfKind(kPacketVideo);
  // Live input has no end: the last two units wait for the start code of
  // the one after them, which a real broadcast brings.
  ASSERT_EQ(int64_t(reference.size()), std::stoll(g.truth.Get("stream.video.frames")) - 2);
  ParserRun stored(g.bytes);
  stored.FetchAll();
  const std::vector<FetchedPacket> storedVideo = stored.OfKind(kPacketVideo);
  ASSERT_GE(storedVideo.size(), reference.size());
  for (size_t i = 0; i < reference.size(); ++i) ASSERT_EQ(reference[i].data, storedVideo[i].data) << i;

  for (size_t chunk : {size_t(188 * 11), size_t(188 * 3), size_t(1000)}) {
    SCOPED_TRACE(chunk);
    ParserRun trickle(g.bytes, true, chunk);
    ASSERT_EQ(trickle.constructed, S_OK);
    trickle.FetchAll();
    const std::vector<FetchedPacket> video = trickle.OfKind(kPacketVideo);
    ASSERT_EQ(video.size(), reference.size());
    for (size_t i = 0; i < video.size(); ++i) {
      ASSERT_EQ(video[i].data, reference[i].data) << i;
      ASSERT_EQ(video[i].start, reference[i].start) << i;
    }
  }

  std::vector<SYSTEMTIME> times;
  for (const FetchedPacket& a : whole.OfKind(kPacketAudio))
    if (a.hasBroadcastTime) times.push_back(a.broadcastTime);
  const int tots = std::stoi(g.truth.Get("tot.count"));
  ASSERT_EQ(int(times.size()), tots);
  for (int i = 0; i < tots; ++i) {
    char text[40];
    const SYSTEMTIME& t = times[size_t(i)];
    std::snprintf(text, sizeof(text), "%04d-%02d-%02d %02d:%02d:%02d", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
                  t.wSecond);
    EXPECT_EQ(text, g.truth.Get("tot." + std::to_string(i) + ".time"));
  }
}

// Access unit delimiters written with a four-byte start code are
// delimiters too: the recording keeps its first key frame, and each unit
// loses its whole delimiter, zero_byte included, and nothing else. The
// units are those of the same stream with three-byte delimiters.
TEST(PacketFetch, FourByteDelimitersGoWholeAndTheFirstKeyFrameStays) {
  const GeneratedTs& plain = Generated("three-byte-aud", 4);
  const GeneratedTs& g = Generated("four-byte-aud", 4, [](broadcast::StreamOptions& o) { o.fourByteAudPictures = 3; });
  ASSERT_EQ(g.truth.Get("fault.four_byte_aud_pictures"), "3");
  ParserRun reference(plain.bytes);
  ParserRun run(g.bytes);
  ASSERT_EQ(run.constructed, S_OK);
  reference.FetchAll();
  run.FetchAll();
  const std::vector<FetchedPacket> expected = reference.OfKind(kPacketVideo);
  const std::vector<FetchedPacket> video = run.OfKind(kPacketVideo);
  ASSERT_EQ(video.size(), FfprobeVideoPts(g.path).size());
  ASSERT_EQ(video.size(), expected.size());
  for (size_t i = 0; i < video.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(video[i].start, expected[i].start);
    EXPECT_TRUE(video[i].data == expected[i].data);
  }
  const ByteVector& first = video.front().data;
  ASSERT_GE(first.size(), 4u);
  EXPECT_EQ(ByteVector(first.begin(), first.begin() + 4), (ByteVector{0, 0, 1, 0x67}));  // the key frame's SPS
}

// Time stamps that do not advance: one frame after the last; a jump back
// keeps its own time with the break mark.
TEST(PacketFetch, VideoTimeRepairAndBreakMark) {
  const GeneratedTs& repeated = Generated("repeated-pts", 4, [](broadcast::StreamOptions& o) { o.repeatedVideoPts = 3; });
  ParserRun run(repeated.bytes);
  ASSERT_EQ(run.constructed, S_OK);
  run.FetchAll();
  const std::vector<FetchedPacket> video = run.OfKind(kPacketVideo);
  ASSERT_GE(video.size(), 4u);
  EXPECT_EQ(video[1].start, video[0].start + 666667);
  EXPECT_EQ(video[2].start, video[0].start + 2 * 666667);
  EXPECT_EQ(video[1].timeStampBreak, 0);
  EXPECT_NEAR(double(video[3].start), double(video[0].start + 3 * 666667), double(kFloatSlack));

  const GeneratedTs& jump = Generated("pts-jump", 6, [](broadcast::StreamOptions& o) { o.videoPtsJumpAt = 3; });
  ParserRun jumped(jump.bytes);
  ASSERT_EQ(jumped.constructed, S_OK);
  jumped.FetchAll();
  const std::vector<FetchedPacket> v = jumped.OfKind(kPacketVideo);
  size_t back = 0;
  for (size_t i = 1; i < v.size() && !back; ++i)
    if (v[i].start < v[i - 1].start) back = i;
  ASSERT_GT(back, 0u);
  EXPECT_NEAR(double(v[back - 1].start - v[back].start), 12e7, 1e6);
  EXPECT_EQ(v[back].timeStampBreak, 1);

  // One stamp 5 s ahead: that picture keeps it, and every later one its own
  // stamp, not a frame after the stamp ahead.
  const GeneratedTs& ahead = Generated("pts-ahead", 6, [](broadcast::StreamOptions& o) { o.videoPtsAheadAt = 2; });
  ParserRun aheadRun(ahead.bytes);
  ASSERT_EQ(aheadRun.constructed, S_OK);
  aheadRun.FetchAll();
  const std::vector<FetchedPacket> a = aheadRun.OfKind(kPacketVideo);
  const std::vector<int64_t> pts = FfprobeVideoPts(ahead.path);
  ASSERT_EQ(a.size(), pts.size());
  const size_t outlier = std::stoul(ahead.truth.Get("fault.video_pts_ahead_picture"));
  ASSERT_LT(outlier + 1, a.size());
  for (size_t i = 0; i < a.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(double(a[i].start), double(PtsToTime(pts[i])), double(kFloatSlack));
  }
  EXPECT_NEAR(double(a[outlier].start - a[outlier - 1].start), 5e7 + 666667, 1e6);
}

std::vector<ByteVector> DataOf(const std::vector<FetchedPacket>& packets) {
  std::vector<ByteVector> data;
  for (const FetchedPacket& p : packets) data.push_back(p.data);
  return data;
}

std::vector<REFERENCE_TIME> StartsOf(const std::vector<FetchedPacket>& packets) {
  std::vector<REFERENCE_TIME> starts;
  for (const FetchedPacket& p : packets) starts.push_back(p.start);
  return starts;
}

const std::pair<const char*, void (*)(broadcast::StreamOptions&)> kLongerPackets[] = {
    {"framing-192", [](broadcast::StreamOptions& o) { o.packetSize = 192; }},
    {"framing-204", [](broadcast::StreamOptions& o) { o.packetSize = 204; }},
};

// Packets with a time code before them (192 bytes) or parity bytes behind
// them (204 bytes) give all that the same stream in 188-byte packets gives,
// its last access unit included, though some of the time codes hold 0x47.
TEST(PacketFetch, TimeCodedAndParityPacketsGiveWhatPlainPacketsGive) {
  const GeneratedTs& plain = Generated("pts", 6);
  ParserRun reference(plain.bytes);
  ASSERT_EQ(reference.constructed, S_OK);
  reference.FetchAll();
  for (const auto& [name, tweak] : kLongerPackets) {
    SCOPED_TRACE(name);
    const GeneratedTs& g = Generated(name, 6, tweak);
    if (std::string(name) == "framing-192") {
      int falseSyncs = 0;
      for (size_t at = 0; at + 4 <= g.bytes.size(); at += 192)
        falseSyncs += std::count(g.bytes.begin() + long(at), g.bytes.begin() + long(at + 4), 0x47);
      ASSERT_GT(falseSyncs, 0);
    }
    ParserRun run(g.bytes);
    ASSERT_EQ(run.constructed, S_OK);
    run.FetchAll();
    EXPECT_TRUE(run.AudioSamples() == reference.AudioSamples());
    EXPECT_TRUE(Concat(run.AudioSamples(), 0) == FfmpegAudioBytes(g.path));
    for (DWORD kind : {kPacketVideo, kPacketCaption}) {
      EXPECT_TRUE(DataOf(run.OfKind(kind)) == DataOf(reference.OfKind(kind))) << "kind " << kind;
      EXPECT_EQ(StartsOf(run.OfKind(kind)), StartsOf(reference.OfKind(kind))) << "kind " << kind;
    }
  }
}

// A stretch cut out of the middle of the input moves the packets off their
// grid; the sync byte is found again behind the cut and the rest comes whole.
TEST(PacketFetch, LongerPacketsRegainTheirGridBehindACut) {
  const GeneratedTs& plain = Generated("pts", 6);
  ParserRun reference(plain.bytes);
  reference.FetchAll();
  const std::vector<ByteVector> expectedAudio = reference.AudioSamples();
  const std::vector<ByteVector> expectedVideo = DataOf(reference.OfKind(kPacketVideo));
  for (const auto& [name, tweak] : kLongerPackets) {
    SCOPED_TRACE(name);
    ByteVector cut = Generated(name, 6, tweak).bytes;
    const size_t middle = cut.size() / 2 + 77;
    cut.erase(cut.begin() + long(middle), cut.begin() + long(middle + 1000));
    ParserRun run(cut);
    ASSERT_EQ(run.constructed, S_OK);
    run.FetchAll();
    const std::vector<ByteVector> audio = run.AudioSamples();
    const std::vector<ByteVector> video = DataOf(run.OfKind(kPacketVideo));
    ASSERT_GT(audio.size(), expectedAudio.size() / 2 + 10);
    ASSERT_GT(video.size(), expectedVideo.size() / 2 + 10);
    EXPECT_TRUE(std::equal(audio.end() - long(expectedAudio.size() / 2 - 10), audio.end(),
                           expectedAudio.end() - long(expectedAudio.size() / 2 - 10)));
    EXPECT_TRUE(std::equal(video.end() - long(expectedVideo.size() / 2 - 10), video.end(),
                           expectedVideo.end() - long(expectedVideo.size() / 2 - 10)));
  }
}

// The seek probe finds in longer packets the time stamps, and the packets,
// that it finds in the same stream of 188-byte packets; a time code before
// each packet puts its sync byte 4 bytes in.
TEST(ParserObject, NextTimeStampInLongerPackets) {
  const GeneratedTs& plain = Generated("pts", 6);
  ParserRun reference(plain.bytes);
  ASSERT_EQ(reference.constructed, S_OK);
  for (const auto& [name, tweak] : kLongerPackets) {
    SCOPED_TRACE(name);
    const GeneratedTs& g = Generated(name, 6, tweak);
    const LONGLONG size = std::string(name) == "framing-192" ? 192 : 204;
    const LONGLONG syncOffset = size == 192 ? 4 : 0;
    ParserRun run(g.bytes);
    ASSERT_EQ(run.constructed, S_OK);
    for (LONGLONG packet : {0, 100, 777, 1500}) {
      for (DWORD track : {0x1081u, 0x1083u}) {
        SCOPED_TRACE(packet);
        reference.parser->Seek(packet * 188 + 50);
        run.parser->Seek(packet * size + 50);
        const REFERENCE_TIME expected = reference.parser->NextTimeStamp(track);
        ASSERT_GE(expected, 0);
        EXPECT_EQ(run.parser->NextTimeStamp(track), expected);
        const LONGLONG at = run.parser->GetPos();
        EXPECT_EQ((at - syncOffset) % size, 0);
        EXPECT_EQ((at - syncOffset) / size, reference.parser->GetPos() / 188);
      }
    }
  }
}

TEST(ParserObject, NextTimeStampAndAddStream) {
  const GeneratedTs& g = Generated("pts", 6);
  ParserRun run(g.bytes);
  ASSERT_EQ(run.constructed, S_OK);
  const REFERENCE_TIME firstVideo = PtsToTime(std::stoll(g.truth.Get("stream.video.first_pts")));
  const REFERENCE_TIME firstAudio = PtsToTime(std::stoll(g.truth.Get("stream.audio.first_pts")));
  const REFERENCE_TIME first = run.parser->FirstTimeStamp();
  run.parser->Seek(0);
  EXPECT_NEAR(double(run.parser->NextTimeStamp(0x1081)), double(firstVideo - first), double(kFloatSlack));
  const LONGLONG at = run.parser->GetPos();
  EXPECT_EQ(at % 188, 0);
  run.parser->Seek(0);
  EXPECT_NEAR(double(run.parser->NextTimeStamp(0x1083)), double(firstAudio - first), double(kFloatSlack));
  run.parser->Seek(0);
  EXPECT_EQ(run.parser->NextTimeStamp(0x1234), -1);
  // Meeting the listed streams again added nothing.
  EXPECT_EQ(run.parser->StreamList(kVideoList).size(), 1u);
  EXPECT_EQ(run.parser->StreamList(kAudioList).size(), 1u);
}

// A recording shorter than two key frames holds the parameter sets once:
// its picture and its sound are both listed.
TEST(ParserObject, AStreamWithOneKeyFrameListsPictureAndSound) {
  const GeneratedTs& g = Generated("pts", 6);
  size_t keyFrames = 0, cut = 0;
  for (size_t pos = 0; pos + 188 <= g.bytes.size() && cut == 0; pos += 188) {
    const uint8_t* p = g.bytes.data() + pos;
    const bool videoStart = (((p[1] & 0x1F) << 8) | p[2]) == 0x1081 && (p[1] & 0x40);
    const bool randomAccess = (p[3] & 0x20) && p[4] > 0 && (p[5] & 0x40);
    if (videoStart && randomAccess && ++keyFrames == 2) cut = pos;
  }
  ASSERT_GT(cut, 0u);
  ParserRun run(ByteVector(g.bytes.begin(), g.bytes.begin() + long(cut)));
  ASSERT_EQ(run.constructed, S_OK);
  EXPECT_EQ(run.parser->StreamList(kVideoList).size(), 1u);
  EXPECT_EQ(run.parser->StreamList(kAudioList).size(), 1u);
}

TEST(ParserObject, InputsThatGiveNoStreams) {
  ParserRun garbage(ByteVector(100000, 0x11));
  EXPECT_EQ(garbage.constructed, E_FAIL);

  // A short stored stream: the first window covers it, the later ones find nothing.
  const GeneratedTs& g = Generated("pts", 6);
  ParserRun small(ByteVector(g.bytes.begin(), g.bytes.begin() + 188 * 540));
  EXPECT_EQ(small.constructed, S_OK);
  EXPECT_GT(small.parser->LastTimeStamp(), small.parser->FirstTimeStamp());

  // Live input: no scan, no time base from the file.
  ParserRun live(g.bytes, true);
  EXPECT_EQ(live.constructed, S_OK);
  EXPECT_EQ(live.parser->FirstTimeStamp(), 0);
  EXPECT_EQ(live.parser->LastTimeStamp(), 0);
}

}  // namespace

namespace {

// Faulty streams go through the parser object, its probe and its fetch
// without reading outside their buffers (AddressSanitizer builds watch).
TEST(PacketFetch, MalformedInputsFetchToTheirEnd) {
  const std::pair<const char*, void (*)(broadcast::StreamOptions&)> fixtures[] = {
      {"fixture-p192", [](broadcast::StreamOptions& o) { o.packetSize = 192; }},
      {"fixture-garbage", [](broadcast::StreamOptions& o) { o.garbagePrefix = 5000; }},
      {"fixture-errors", [](broadcast::StreamOptions& o) { o.transportErrorEvery = 7; }},
      {"fixture-truncated", [](broadcast::StreamOptions& o) { o.truncatedSectionsAt = 1; }},
      {"fixture-audio-drop", [](broadcast::StreamOptions& o) { o.audioPtsDropAt = 2; }},
  };
  for (const auto& [name, tweak] : fixtures) {
    SCOPED_TRACE(name);
    const GeneratedTs& g = Generated(name, 4, tweak);
    for (bool live : {false, true}) {
      ParserRun run(g.bytes, live, live ? 188 * 7 : 0);
      ASSERT_EQ(run.constructed, S_OK);
      run.FetchAll();
      EXPECT_FALSE(run.OfKind(kPacketVideo).empty());
      EXPECT_FALSE(run.OfKind(kPacketAudio).empty());
    }
  }
  const GeneratedTs& g = Generated("pts", 6);
  uint32_t seed = 777;
  auto next = [&]() { return seed = seed * 1103515245u + 12345u; };
  for (int round = 0; round < 12; ++round) {
    ByteVector damaged(g.bytes.begin(), g.bytes.begin() + long(std::min<size_t>(g.bytes.size(), 300000)));
    for (int i = 0; i < 3000; ++i) damaged[next() % damaged.size()] = uint8_t(next() >> 24);
    ParserRun run(damaged, round & 1);
    if (run.constructed != S_OK) continue;
    for (int list = 0; list < kStreamListCount; ++list)
      for (const StreamEntry& e : run.parser->StreamList(list)) {
        run.parser->Seek(LONGLONG(next() % damaged.size()));
        run.parser->NextTimeStamp(e.TrackNumber());
      }
    run.FetchAll();
  }
}

}  // namespace
