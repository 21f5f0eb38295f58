#include <gtest/gtest.h>

#include <climits>
#include <regex>

#include "generated_streams.h"
#include "parse/buffer_bits.h"
#include "parse/video_params.h"

namespace {

// Bits written most significant first, for building parameter sets.
struct BitWriter {
  ByteVector bytes;
  int bit = 0;
  void Put(uint64_t value, int n) {
    for (int i = n - 1; i >= 0; --i) {
      if (bit == 0) bytes.push_back(0);
      if ((value >> i) & 1) bytes.back() |= uint8_t(0x80 >> bit);
      bit = (bit + 1) & 7;
    }
  }
  void Ue(uint32_t v) {
    uint64_t code = uint64_t(v) + 1;
    int len = 0;
    while ((code >> len) > 1) ++len;
    Put(0, len);
    Put(code, len + 1);
  }
};

// Inserts emulation-prevention bytes where a coder must.
ByteVector Escape(const ByteVector& in) {
  ByteVector out;
  int zeros = 0;
  for (uint8_t b : in) {
    if (zeros >= 2 && b <= 3) {
      out.push_back(3);
      zeros = 0;
    }
    out.push_back(b);
    zeros = b == 0 ? zeros + 1 : 0;
  }
  return out;
}

// A baseline SPS payload (from profile_idc on) with optional VUI timing.
ByteVector Sps(int widthMbs, int heightUnits, bool vuiTiming, uint32_t units, uint32_t scale, bool cropping = false) {
  BitWriter w;
  w.Put(66, 8);
  w.Put(0xC0, 8);
  w.Put(12, 8);
  w.Ue(0);  // seq_parameter_set_id
  w.Ue(0);  // log2_max_frame_num_minus4
  w.Ue(0);  // pic_order_cnt_type
  w.Ue(2);  // log2_max_pic_order_cnt_lsb_minus4
  w.Ue(1);  // num_ref_frames
  w.Put(0, 1);
  w.Ue(uint32_t(widthMbs - 1));
  w.Ue(uint32_t(heightUnits - 1));
  w.Put(1, 1);  // frame_mbs_only_flag
  w.Put(1, 1);  // direct_8x8_inference_flag
  w.Put(cropping ? 1 : 0, 1);
  if (cropping) {
    w.Ue(0);
    w.Ue(0);
    w.Ue(0);
    w.Ue(6);
  }
  w.Put(1, 1);  // vui_parameters_present_flag
  w.Put(1, 1);  // aspect_ratio_info_present_flag
  w.Put(1, 8);  // aspect_ratio_idc
  w.Put(0, 1);  // overscan
  w.Put(0, 1);  // video signal type
  w.Put(0, 1);  // chroma loc
  w.Put(vuiTiming ? 1 : 0, 1);
  if (vuiTiming) {
    w.Put(units, 32);
    w.Put(scale, 32);
    w.Put(1, 1);
  }
  w.Put(0, 5);  // the rest of the VUI
  w.Put(1, 1);  // rbsp stop bit
  return Escape(w.bytes);
}

TEST(BufferBits, ReadsAcrossBytesAndStopsAtTheEnd) {
  const BYTE b[2] = {0xA5, 0x3C};
  EXPECT_EQ(GetBufferBits(b, 2, 0, 4), 0xA);
  EXPECT_EQ(GetBufferBits(b, 2, 6, 4), 0x4);  // 01 | 00
  EXPECT_EQ(GetBufferBits(b, 2, 14, 8), 0x00);  // two bits in the buffer, the rest past its end
  EXPECT_EQ(GetBufferBits(b, 1, 4, 8), 0x50);   // the second byte lies outside a length of 1
}

TEST(BufferBits, ExpGolombCodes) {
  struct Case {
    ByteVector bytes;
    DWORD ue;
    unsigned endPos;
  } cases[] = {
      {{0x80}, 0, 1}, {{0x40}, 1, 3}, {{0x60}, 2, 3}, {{0x38}, 6, 5}, {{0x00, 0x01, 0x00}, 0x7FFF, 31},
  };
  for (const Case& c : cases) {
    unsigned pos = 0;
    EXPECT_EQ(ReadBufferUe(c.bytes.data(), unsigned(c.bytes.size()), &pos), c.ue);
    EXPECT_EQ(pos, c.endPos);
  }
  // se(v): 6 -> -3, 5 -> 3
  const BYTE six[1] = {0x38};
  const BYTE five[1] = {0x30};
  unsigned pos = 0;
  EXPECT_EQ(ReadBufferSe(six, 1, &pos), -3);
  pos = 0;
  EXPECT_EQ(ReadBufferSe(five, 1, &pos), 3);
  // A run of zeros to the end of the buffer gives 0 and stops at the end.
  const BYTE zeros[2] = {0, 0};
  pos = 0;
  EXPECT_EQ(ReadBufferUe(zeros, 2, &pos), 0u);
  EXPECT_EQ(pos, 16u);
}

TEST(AvcSps, SizeAndFrameRateFromVuiTiming) {
  VideoParams v = {};
  ByteVector sps = Sps(20, 12, true, 1001, 30000);
  ParseAvcSps(&v, sps.data(), unsigned(sps.size()));
  EXPECT_EQ(v.width, 320);
  EXPECT_EQ(v.height, 192);
  EXPECT_EQ(v.aspect, 1);
  EXPECT_EQ(v.unitsPerTick, 1001);
  EXPECT_EQ(v.timeScale, 30000);
  EXPECT_EQ(v.frameRate, 299700);
}

TEST(AvcSps, CroppingIsReadButNotApplied) {
  VideoParams v = {};
  ByteVector sps = Sps(20, 12, true, 1, 30, true);
  ParseAvcSps(&v, sps.data(), unsigned(sps.size()));
  EXPECT_EQ(v.height, 192);
  EXPECT_EQ(v.frameRate, 300000);
}

TEST(AvcSps, NoTimingLeavesTheFrameRateAtZero) {
  VideoParams v = {};
  v.frameRate = 5;
  ByteVector sps = Sps(20, 12, false, 0, 0);
  ParseAvcSps(&v, sps.data(), unsigned(sps.size()));
  EXPECT_EQ(v.frameRate, 0);
  EXPECT_EQ(v.width, 320);
}

TEST(AvcSps, LargeTimeScaleDoesNotOverflow) {
  // 90000 x 10000 does not fit in 32 bits.
  VideoParams v = {};
  ByteVector sps = Sps(20, 12, true, 3000, 90000);
  ParseAvcSps(&v, sps.data(), unsigned(sps.size()));
  EXPECT_EQ(v.frameRate, 300000);
  EXPECT_EQ(FrameRateFromTiming(0xFFFFFFFFu, 1), INT_MAX);
  EXPECT_EQ(FrameRateFromTiming(30000, 0), 0);
}

TEST(AvcSps, EmulationPreventionBytesParseLikeTheUnescapedSet) {
  // num_units_in_tick 0x00000100 and time_scale 0x00000300 put 00 00 runs
  // in the set, which the coder breaks up with 03 bytes.
  const ByteVector escaped = Sps(20, 12, true, 0x100, 0x300);
  int triples = 0;
  for (size_t i = 0; i + 2 < escaped.size(); ++i)
    if (escaped[i] == 0 && escaped[i + 1] == 0 && escaped[i + 2] == 3) ++triples;
  ASSERT_GT(triples, 0);
  VideoParams v = {};
  ParseAvcSps(&v, escaped.data(), unsigned(escaped.size()));
  EXPECT_EQ(v.timeScale, 0x300);
  EXPECT_EQ(v.unitsPerTick, 0x100);
  EXPECT_EQ(v.frameRate, 30000);
  EXPECT_EQ(v.width, 320);
}

TEST(AvcSps, EmulationByteAtTheVeryEndIsDroppedOnce) {
  // A triple ending on the last byte: nothing may be written past the
  // unescaped length nor duplicated (AddressSanitizer watches the copy).
  const ByteVector sps = {66, 0xC0, 12, 0x00, 0x00, 0x03};
  VideoParams v = {};
  EXPECT_GT(ParseAvcSps(&v, sps.data(), unsigned(sps.size())), 0u);
}

TEST(AvcSps, TruncatedSetsKeepOnlyWhatTheyHold) {
  ByteVector full = Sps(20, 12, true, 1001, 30000);
  for (size_t n = 0; n < full.size(); ++n) {
    ByteVector cut(full.begin(), full.begin() + long(n));
    VideoParams v = {};
    v.width = -1;
    unsigned end = ParseAvcSps(&v, cut.data(), unsigned(cut.size()));
    EXPECT_LE(end, n * 8);
    if (n < 3) {
      EXPECT_EQ(end, 0u);
    }
    EXPECT_TRUE(v.frameRate == 0 || v.frameRate == 299700) << n;
    EXPECT_TRUE(v.width == -1 || v.width == 320) << n;
  }
}

TEST(MpegVideoParams, SequenceHeaderAndExtensions) {
  // 720 x 576, aspect 3, frame_rate_code 3, bit_rate_value 0x3FFFF, marker.
  const BYTE seq[8] = {0x2D, 0x02, 0x40, 0x33, 0xFF, 0xFF, 0xE0, 0x00};
  VideoParams v = {};
  EXPECT_EQ(ParseMpegSequenceHeader(&v, seq, 8), 0);
  EXPECT_EQ(v.mpeg1, 1);
  EXPECT_EQ(v.width, 720);
  EXPECT_EQ(v.height, 576);
  EXPECT_EQ(v.aspect, 3);
  EXPECT_EQ(v.frameRate, 250000);
  EXPECT_EQ(v.bitRate, 0x3FFFF);
  EXPECT_EQ(v.fieldRepeat, 100);
  const BYTE noMarker[8] = {0x2D, 0x02, 0x40, 0x33, 0xFF, 0xFF, 0xC0, 0x00};
  EXPECT_EQ(ParseMpegSequenceHeader(&v, noMarker, 8), 1);
  EXPECT_EQ(ParseMpegSequenceHeader(&v, seq, 6), 1);  // too short for the marker

  // Sequence extension: progressive, 4:2:0, marker set.
  const BYTE ext[6] = {0x14, 0x8A, 0x00, 0x01, 0x00, 0x00};
  EXPECT_EQ(ParseMpegExtension(&v, ext, 6), 0);
  EXPECT_EQ(v.mpeg1, 0);
  EXPECT_EQ(v.progressiveSequence, 1);
  const BYTE badChroma[6] = {0x14, 0x88, 0x00, 0x01, 0x00, 0x00};
  EXPECT_EQ(ParseMpegExtension(&v, badChroma, 6), 1);

  // Picture coding extension: a field picture, top field first, repeat first field.
  const BYTE pic[5] = {0x80, 0x00, 0x01, 0x82, 0x80};
  EXPECT_EQ(ParseMpegExtension(&v, pic, 5), 0);
  EXPECT_EQ(v.pictureStructure, 1);
  EXPECT_EQ(v.fieldRepeat, 150);
}

TEST(Mpeg4VideoParams, FixedRateAndPlaneIncrement) {
  // VOL bits from random_accessible_vol on: 0, type 0x01, no identifier,
  // aspect 1, no control parameters, shape 00, marker, resolution 30000,
  // marker, fixed_vop_rate 1, increment 1001 in 15 bits.
  struct BitW {
    ByteVector b;
    int bit = 0;
    void Put(uint32_t v, int n) {
      for (int i = n - 1; i >= 0; --i) {
        if (bit == 0) b.push_back(0);
        if ((v >> i) & 1) b.back() |= uint8_t(0x80 >> bit);
        bit = (bit + 1) & 7;
      }
    }
  } w;
  w.Put(0, 1);
  w.Put(1, 8);
  w.Put(0, 1);
  w.Put(1, 4);
  w.Put(0, 1);
  w.Put(0, 2);
  w.Put(1, 1);
  w.Put(30000, 16);
  w.Put(1, 1);
  w.Put(1, 1);
  w.Put(1001, 15);
  VideoParams v = {};
  EXPECT_EQ(ParseMpeg4Vol(&v, w.b.data(), unsigned(w.b.size())), 0);
  EXPECT_EQ(v.timeScale, 30000);
  EXPECT_EQ(v.incrementBits, 15);
  EXPECT_EQ(v.frameRate, 299700);

  // VOP: coding type 1, modulo_time_base 0, marker, increment 2002.
  w = {};
  w.Put(1, 2);
  w.Put(0, 1);
  w.Put(1, 1);
  w.Put(2002, 15);
  ParseMpeg4Vop(&v, w.b.data(), unsigned(w.b.size()));
  EXPECT_EQ(v.planeCodingType, 1);
  EXPECT_EQ(v.unitsPerTick, 2002);
}

// The parameter set of a generated stream, against ffmpeg's trace_headers.
TEST(AvcSps, GeneratedStreamMatchesTraceHeaders) {
  const GeneratedTs& g = Generated("sps", 2);
  std::string trace = RunCommand("ffmpeg -hide_banner -loglevel trace -i " + g.path +
                                 " -map 0:v -c copy -bsf:v trace_headers -f null - 2>&1");
  auto field = [&](const std::string& name) {
    std::smatch m;
    std::regex re(name + R"(\s+[01]+ = (\d+))");
    if (!std::regex_search(trace, m, re)) return -1;
    return std::stoi(m[1]);
  };
  const int widthMbs = field("pic_width_in_mbs_minus1");
  const int heightUnits = field("pic_height_in_map_units_minus1");
  const int frameMbsOnly = field("frame_mbs_only_flag");
  ASSERT_GE(widthMbs, 0) << "ffmpeg trace_headers gave no SPS";

  // The SPS as the video stream carries it.
  OpenedParser p(g.bytes);
  ASSERT_EQ(p.packetSize, 188);
  std::vector<QueuedPacket> video = DrainStream(p, p.demuxer->video);
  ASSERT_FALSE(video.empty());
  const ByteVector& au = video.front().data;
  VideoParams v = {};
  bool found = false;
  for (size_t i = 0; i + 4 < au.size(); ++i) {
    if (au[i] == 0 && au[i + 1] == 0 && au[i + 2] == 1 && (au[i + 3] & 0x1F) == 7) {
      ParseAvcSps(&v, au.data() + i + 4, unsigned(au.size() - i - 4));
      found = true;
      break;
    }
  }
  ASSERT_TRUE(found);
  EXPECT_EQ(v.width, (widthMbs + 1) * 16);
  EXPECT_EQ(v.height, (2 - frameMbsOnly) * (heightUnits + 1) * 16);
  const int units = field("num_units_in_tick");
  const int scale = field("time_scale");
  if (units > 0) {
    EXPECT_EQ(v.unitsPerTick, units);
    EXPECT_EQ(v.timeScale, scale);
    EXPECT_EQ(v.frameRate, FrameRateFromTiming(DWORD(scale), DWORD(units)));
  }
}

}  // namespace
