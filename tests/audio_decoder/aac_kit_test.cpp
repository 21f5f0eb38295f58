// The ADTS header reader and the FAAD2 decoder kit: what each frame header
// gives, and that the kit decodes one frame at a time within the bounds it
// is handed.
#include <gtest/gtest.h>

#include "AacDecoderKit.h"
#include "AdtsHeader.h"
#include "audio_oracles.h"

namespace {

// A header of `frameLength` bytes; `crc` leaves protection on (two more header bytes).
Bytes Header(size_t frameLength, bool crc = false, int layer = 0) {
  // The 13-bit frame length is split over three bytes: the top two bits go into h[3], the next
  // eight into h[4] and the low three into the top of h[5]. A length of 100 gives 0, 0x0C and 0x9F
  // there. The lowest bit of h[1] is set when there is no CRC. Just these seven bytes are
  // returned, whatever length they announce.
  Bytes h = {0xFF, uint8_t(0xF0 | (layer << 1) | (crc ? 0 : 1)), 0x58, 0x80, 0, 0x1F, 0xFC};
  h[3] |= uint8_t((frameLength >> 11) & 3);
  h[4] = uint8_t(frameLength >> 3);
  h[5] = uint8_t(((frameLength & 7) << 5) | 0x1F);
  return h;
}

struct HeaderRow {
  Bytes bytes;
  size_t available;
  AdtsHeaderResult expected;
  size_t headerLength, frameLength;
  int line;
};
// Variadic, so that the commas between a row's values pass through; they must follow the member
// order, and __LINE__ fills the last member.
#define HEADER_ROW(...) HeaderRow{__VA_ARGS__, __LINE__}

}  // namespace

TEST(AdtsHeader, GivesTheFrameOrSaysWhyNot) {
  Bytes noSync = Header(100);
  // 0xE1 in place of 0xF1 clears one bit of the sync word and leaves the rest of the header valid.
  noSync[1] = 0xE1;
  const std::vector<HeaderRow> rows = {
      HEADER_ROW(Header(100), 100, AdtsHeaderResult::Ok, 7, 100),
      HEADER_ROW(Header(100), 300, AdtsHeaderResult::Ok, 7, 100),
      HEADER_ROW(Header(100, true), 100, AdtsHeaderResult::Ok, 9, 100),
      HEADER_ROW(Header(7), 7, AdtsHeaderResult::Ok, 7, 7),
      HEADER_ROW(Header(100), 6, AdtsHeaderResult::TooShort, 0, 0),      // not a whole header
      HEADER_ROW(Header(100), 99, AdtsHeaderResult::TooShort, 0, 0),     // frame cut short
      HEADER_ROW(noSync, 100, AdtsHeaderResult::Invalid, 0, 0),
      HEADER_ROW(Header(100, false, 1), 100, AdtsHeaderResult::Invalid, 0, 0),  // layer 1
      HEADER_ROW(Header(6), 100, AdtsHeaderResult::Invalid, 0, 0),       // shorter than its header
      HEADER_ROW(Header(8, true), 100, AdtsHeaderResult::Invalid, 0, 0),  // shorter than its CRC header
      HEADER_ROW(Header(0x1FFF), 0x1FFF, AdtsHeaderResult::Ok, 7, 0x1FFF),
  };
  for (const HeaderRow& r : rows) {
    // Header() gives seven bytes, so zeros fill the rest up to `available` and the reader stays
    // inside real memory. For the row with 6 available nothing is cut off; the reader is just told
    // of one byte less.
    Bytes padded = r.bytes;
    padded.resize(std::max(padded.size(), r.available));
    AdtsHeader header;
    EXPECT_EQ(ReadAdtsHeader(padded.data(), r.available, &header), r.expected) << "row at line " << r.line;
    if (r.expected == AdtsHeaderResult::Ok) {
      EXPECT_EQ(header.headerLength, r.headerLength) << "row at line " << r.line;
      EXPECT_EQ(header.frameLength, r.frameLength) << "row at line " << r.line;
    }
  }
}

// One-segment sound comes out at 48 kHz stereo, 2048 samples per channel;
// the first frame after the decoder's start gives none.
TEST(AacDecoderKit, DecodesOneFrameAtATimeAndAdvances) {
  const std::vector<Bytes> frames = SplitAdts(DualToneAdts());
  ASSERT_GT(frames.size(), 10u);
  std::unique_ptr<CAacDecoderKit> kit = CAacDecoderKit::Create();
  ASSERT_NE(kit, nullptr);
  const Bytes input = Join(frames, 0, 3);
  const uint8_t* at = input.data();
  long left = long(input.size());
  // 8192 bytes hold exactly one decoded frame: 2048 samples, two channels, two bytes each. The 16
  // bytes behind them are a guard that must keep its 0xA5.
  Bytes pcm(8192 + 16, 0xA5);
  std::vector<unsigned long> samples;
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(kit->DecodeFrame(&at, &left, pcm.data(), 8192), 0) << "frame " << i;
    EXPECT_EQ(at, input.data() + Join(frames, 0, size_t(i) + 1).size()) << "frame " << i;
    EXPECT_EQ(left, long(input.size() - Join(frames, 0, size_t(i) + 1).size())) << "frame " << i;
    samples.push_back(kit->LastFrameInfo().samples);
    EXPECT_EQ(kit->LastFrameInfo().bitsPerSample, 16);
  }
  // The count takes both channels together, hence 4096 for 2048 per channel.
  EXPECT_EQ(samples, (std::vector<unsigned long>{0, 4096, 4096}));
  EXPECT_EQ(kit->LastFrameInfo().channels, 2);
  EXPECT_EQ(kit->LastFrameInfo().sampleRate, 48000u);
  EXPECT_EQ(std::count(pcm.begin() + 8192, pcm.end(), 0xA5), 16) << "written past the buffer";
  // The three frames are used up and `left` is 0, so a further call has to ask for more input.
  EXPECT_EQ(kit->DecodeFrame(&at, &left, pcm.data(), 8192), CAacDecoderKit::kUnderflow);
}

TEST(AacDecoderKit, RefusesWhatIsNoWholeFrameWithoutMoving) {
  const std::vector<Bytes> frames = SplitAdts(DualToneAdts());
  std::unique_ptr<CAacDecoderKit> kit = CAacDecoderKit::Create();
  ASSERT_NE(kit, nullptr);
  Bytes pcm(8192 + 16, 0xA5);
  struct Row {
    Bytes input;
    size_t pcmBytes;
    int expected;
    int line;
  };
  Bytes garbage(40, 0x12);
  Bytes cut(frames[1].begin(), frames[1].begin() + long(frames[1].size() / 2));
  // The rows share one kit, so their order matters: the first starts the decoder, and the
  // 8191-byte row then meets a decoder whose next frame needs 8192, one byte more than it gets.
  // The last row shows that a whole frame still decodes after the refusals.
  const std::vector<Row> rows = {
      {frames[0], 8192, 0, __LINE__},                                    // starts the decoder
      {Bytes(frames[1].begin(), frames[1].begin() + 6), 8192, CAacDecoderKit::kUnderflow, __LINE__},
      {cut, 8192, CAacDecoderKit::kUnderflow, __LINE__},
      {garbage, 8192, CAacDecoderKit::kInvalidAdtsHeader, __LINE__},
      {frames[1], 8191, CAacDecoderKit::kDecodeFailed, __LINE__},        // room for less than a frame
      {frames[2], 8192, 0, __LINE__},
  };
  for (const Row& r : rows) {
    const uint8_t* at = r.input.data();
    long left = long(r.input.size());
    EXPECT_EQ(kit->DecodeFrame(&at, &left, pcm.data(), r.pcmBytes), r.expected) << "row at line " << r.line;
    // A refused call must leave pointer and count as they were, so the caller can offer the same
    // bytes again.
    if (r.expected < 0) {
      EXPECT_EQ(at, r.input.data()) << "row at line " << r.line;
      EXPECT_EQ(left, long(r.input.size())) << "row at line " << r.line;
    }
  }
  EXPECT_EQ(std::count(pcm.begin() + 8192, pcm.end(), 0xA5), 16) << "written past the buffer";
}
