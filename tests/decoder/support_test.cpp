// The decoder's support code: shared wide strings, the bounded bit reader,
// fractions, sequence headers, private data of media types, aligned
// buffers, the size fit and file services.
#include <gtest/gtest.h>

#include <streams.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "AlignedBuffer.h"
#include "BitReader.h"
#include "CodecPrivateData.h"
#include "DwString.h"
#include "FileServices.h"
#include "Fractions.h"
#include "SequenceHeader.h"
#include "SizeFit.h"
#include "dshow/formats.h"
#include "paths/pathmap.h"

// Checks small helpers that the decoder relies on, each in a test of its own with no state carried
// between them. Much of it concerns limits: lengths and positions beyond the data are clamped or
// refused, and lengths stated inside a format block are believed only if the block really holds
// that many bytes. The rest concerns ownership, that is, when a string or a block of private data
// refers to memory held elsewhere and when it has its own copy. Inputs are built in memory, except
// that the file services need a real program, found through an environment variable.
#define ROW __LINE__

namespace {

TEST(DwString, SharesUntilWritten) {
  DwString a(u"hello world");
  EXPECT_STREQ(a.className(), "DwString");
  DwString b(a);
  EXPECT_TRUE(b.sharesBufferWith(a));
  DwString sub(a, 6, 100);  // count clamped
  EXPECT_TRUE(sub.sharesBufferWith(a));
  EXPECT_EQ(sub.str(), u"world");
  DwString beyond(a, 50, 3);
  EXPECT_EQ(beyond.length(), 0u);
  EXPECT_TRUE(beyond.isSharedEmpty());
  EXPECT_TRUE(DwString().isSharedEmpty());
  EXPECT_EQ(DwString().capacity(), 4u);

  // Writing to a shared string first gives it a buffer of its own, so neither a nor the substring
  // sees the change.
  b.replace(0, 5, u"HELLO", 5);
  EXPECT_EQ(a.str(), u"hello world");
  EXPECT_EQ(b.str(), u"HELLO world");
  EXPECT_FALSE(b.sharesBufferWith(a));
  EXPECT_EQ(sub.str(), u"world");
  b.replace(0, 100, nullptr, 0);
  // Removing the whole text returns the string to the common empty buffer.
  EXPECT_TRUE(b.isSharedEmpty());
}

TEST(DwString, ReplaceInPlaceAndGrowth) {
  struct Case {
    int line;
    // A position past the end means append, as with 100 and "!", and a count that runs too far
    // stops at the end of the text.
    size_t position, count;
    std::u16string text;
    std::u16string expected;
  } cases[] = {
      {ROW, 0, 0, u">", u">abcdef"},      {ROW, 6, 0, u"<", u"abcdef<"},   {ROW, 2, 2, u"", u"abef"},
      {ROW, 2, 2, u"XYZW", u"abXYZWef"},  {ROW, 100, 5, u"!", u"abcdef!"}, {ROW, 1, 100, u"", u"a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    DwString s(u"abcdef");
    const size_t capacity = s.capacity();
    s.replace(c.position, c.count, c.text.data(), c.text.size());
    EXPECT_EQ(s.str(), c.expected);
    EXPECT_EQ(s.capacity(), capacity);  // room enough: moved in place
    EXPECT_EQ(s.data()[s.length()], 0);
  }
  DwString big(u"x");
  EXPECT_EQ(big.capacity(), 32u);
  std::u16string text(40, u'y');
  big.replace(1, 0, text.data(), text.size());
  // 41 characters and the terminator no longer fit into 32, so the buffer grows to 64.
  EXPECT_EQ(big.capacity(), 64u);
  EXPECT_EQ(big.length(), 41u);
  // Text taken from the string itself survives the move.
  big.replace(0, 0, big.data() + 1, 3);
  // The text was "x" and forty "y", and the inserted three came from position 1. Had they been
  // read only after the tail moved up by three, position 3 would already hold the "x" and the
  // result would start with "yyxxy".
  EXPECT_EQ(big.str().substr(0, 5), u"yyyxy");
  DwString shared(big);
  shared.makeUnique();
  EXPECT_FALSE(shared.sharesBufferWith(big));
  EXPECT_EQ(shared.str(), big.str());
}

TEST(BitReader, ReadsBigEndianAndStopsAtItsEnd) {
  // The bytes sit at the very end of a heap block: a read past them would
  // show under the address sanitiser.
  std::vector<uint8_t> heap = {0xAB, 0xCD, 0xEF};
  BitReader bits(heap.data(), 24);
  EXPECT_EQ(bits.read(4), 0xAu);
  EXPECT_EQ(bits.read(12), 0xBCDu);
  EXPECT_EQ(bits.read(8), 0xEFu);
  // All 24 bits are used up, so there is nothing left to deliver and the result is 0.
  EXPECT_EQ(bits.read(25), 0u);
  BitReader odd(heap.data(), 20);
  odd.skip(20);
  EXPECT_EQ(odd.read(4), 0xFu);  // the last byte is whole, the count rounds up to it
  EXPECT_EQ(odd.position(), 24u);
}

TEST(Fractions, Reduce) {
  struct Case {
    int line;
    // When the reduced terms exceed the maximum, the larger is brought down to it and the smaller
    // scaled along: 133333/100000 becomes 30/22.5, cut to 30/22, which is 15/11 and no longer
    // exact. A negative sign ends up in the numerator.
    int64_t num, den, maximum, expectNum, expectDen;
    bool exact;
  } cases[] = {
      {ROW, 133333, 100000, 30, 15, 11, false}, {ROW, 4, 6, 30, 2, 3, true},     {ROW, -4, 6, 30, -2, 3, true},
      {ROW, 4, -6, 30, -2, 3, true},            {ROW, 720, 480, 1000, 3, 2, true}, {ROW, 16, 9, 30, 16, 9, true},
      {ROW, 0, 5, 30, 0, 1, true},              {ROW, 1000, 1, 10, 10, 1, false},  // the smaller term stays at least 1
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    int64_t n = c.num, d = c.den;
    EXPECT_EQ(reduceFraction(&n, &d, c.maximum), c.exact);
    EXPECT_EQ(n, c.expectNum);
    EXPECT_EQ(d, c.expectDen);
  }
  EXPECT_EQ(greatestCommonDivisor(48, 18), 6);
  EXPECT_EQ(greatestCommonDivisor(-48, 18), 6);
}

// Packs a start code, 12 bits of width, 12 of height and a 4-bit aspect code, 60 bits in all. For
// 720 x 480, or 0x2D0 by 0x1E0, the size bytes are 2D 01 E0.
std::vector<uint8_t> Header(int width, int height, int code) {
  return {0x00, 0x00, 0x01, 0xB3, uint8_t(width >> 4), uint8_t(((width & 15) << 4) | (height >> 8)),
          uint8_t(height & 0xFF), uint8_t(code << 4)};
}

TEST(SequenceHeader, SizeAndAspect) {
  struct Case {
    int line;
    bool mpeg2;
    // The aspect code depends on the MPEG version: in MPEG-2 code 1 returns the frame size itself
    // as the ratio and 3 means 16:9, while MPEG-1 codes give a sample shape that is combined with
    // the size. Codes without a meaning fall back to 1:1.
    int width, height, code, ax, ay;
  } cases[] = {
      {ROW, true, 720, 480, 1, 720, 480},  {ROW, true, 720, 480, 3, 16, 9},   {ROW, true, 352, 240, 3, 16, 9},
      {ROW, true, 720, 576, 2, 4, 3},      {ROW, true, 720, 576, 4, 221, 100}, {ROW, true, 720, 576, 9, 1, 1},
      {ROW, false, 352, 240, 0, 1, 1},     {ROW, false, 352, 240, 15, 1, 1},
      // 352 / (0.8437 x 240) = 1.7384..., reduced to terms of 30 at most.
      {ROW, false, 352, 240, 6, 30, 17},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const std::vector<uint8_t> h = Header(c.width, c.height, c.code);
    int w = 0, ht = 0, ax = 0, ay = 0;
    ASSERT_TRUE(readSequenceHeader(c.mpeg2, h.data(), h.size(), &w, &ht, &ax, &ay));
    EXPECT_EQ(w, c.width);
    EXPECT_EQ(ht, c.height);
    EXPECT_EQ(ax, c.ax);
    EXPECT_EQ(ay, c.ay);
  }
  const std::vector<uint8_t> h = Header(720, 480, 3);
  int w, ht, ax, ay;
  EXPECT_FALSE(readSequenceHeader(true, nullptr, 8, &w, &ht, &ax, &ay));
  EXPECT_FALSE(readSequenceHeader(true, h.data(), 3, &w, &ht, &ax, &ay));
  // Four to seven bytes cannot hold the 60 bits the header needs.
  std::vector<uint8_t> seven(h.begin(), h.begin() + 7);
  EXPECT_FALSE(readSequenceHeader(true, seven.data(), seven.size(), &w, &ht, &ax, &ay));
}

// The media type from mt() borrows the vector's memory, so the block must outlive it, the vector
// must not be resized meanwhile, and the format must not be freed through the media type.
struct FormatBlock {
  GUID type;
  std::vector<uint8_t> bytes;
  AM_MEDIA_TYPE mt() {
    AM_MEDIA_TYPE m = {};
    m.formattype = type;
    m.cbFormat = ULONG(bytes.size());
    m.pbFormat = bytes.empty() ? nullptr : bytes.data();
    return m;
  }
};

FormatBlock Block(const GUID& type, size_t size, size_t lengthAt = 0, uint32_t length = 0) {
  FormatBlock b{type, std::vector<uint8_t>(size)};
  // Each byte holds its own offset, so data taken from the wrong place cannot compare equal.
  for (size_t i = 0; i < size; ++i) b.bytes[i] = uint8_t(i);
  // Offset 0 stands for a block without a length field.
  if (lengthAt) std::memcpy(b.bytes.data() + lengthAt, &length, 4);
  return b;
}

TEST(CodecPrivateData, BytesBehindTheFixedPartWithinTheBlock) {
  const GUID shortHeader = {0xB36E107F, 0xA938, 0x4387, {0x93, 0xC7, 0x55, 0xE9, 0x66, 0x75, 0x74, 0x73}};
  struct Case {
    int line;
    FormatBlock block;
    // For FORMAT_MPEG2Video the length sits at 116 and the data at 132. The length 0xFFFFFFF0
    // guards against overflow: added to 132 in 32 bits it would wrap to 116 and seem to fit into
    // the 140 bytes.
    size_t offset, size;
  } cases[] = {
      {ROW, Block(FORMAT_VideoInfo, 88), 0, 0},
      {ROW, Block(FORMAT_VideoInfo, 95), 88, 7},
      {ROW, Block(FORMAT_VideoInfo2, 112), 0, 0},
      {ROW, Block(FORMAT_VideoInfo2, 120), 112, 8},
      {ROW, Block(FORMAT_MPEGVideo, 106, 92, 10), 96, 10},
      {ROW, Block(FORMAT_MPEGVideo, 100, 92, 10), 0, 0},  // longer than the block
      {ROW, Block(FORMAT_MPEGVideo, 90), 0, 0},           // no room for the length
      {ROW, Block(FORMAT_MPEG2Video, 140, 116, 8), 132, 8},
      {ROW, Block(FORMAT_MPEG2Video, 140, 116, 0xFFFFFFF0), 0, 0},
      {ROW, Block(FORMAT_MPEG2Video, 120), 0, 0},
      {ROW, Block(shortHeader, 30), 24, 6},
      {ROW, Block(GUID_NULL, 200), 0, 0},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.line);
    AM_MEDIA_TYPE mt = c.block.mt();
    // With a padding of 0 the result refers straight into the format block and owns nothing; a
    // padding above 0 makes a copy with that many zero bytes behind it.
    const CodecPrivateData referenced = CodecPrivateData::fromMediaType(&mt, 0);
    EXPECT_EQ(referenced.size(), c.size);
    EXPECT_FALSE(referenced.owned());
    if (c.size) {
      EXPECT_EQ(referenced.bytes(), mt.pbFormat + c.offset);
    }
    const CodecPrivateData copied = CodecPrivateData::fromMediaType(&mt, 64);
    ASSERT_EQ(copied.size(), c.size);
    // An empty result has no copy to examine, so the ownership and padding checks apply to rows
    // with data only.
    if (!c.size) continue;
    EXPECT_TRUE(copied.owned());
    EXPECT_EQ(0, std::memcmp(copied.bytes(), mt.pbFormat + c.offset, c.size));
    for (size_t i = 0; i < 64; ++i) EXPECT_EQ(copied.bytes()[c.size + i], 0);
  }
  // Wave format: its cbSize bytes after the 18-byte header, when the block holds them.
  FormatBlock wave = Block(FORMAT_WaveFormatEx, 20);
  reinterpret_cast<WAVEFORMATEX*>(wave.bytes.data())->cbSize = 2;
  AM_MEDIA_TYPE mt = wave.mt();
  EXPECT_EQ(CodecPrivateData::fromMediaType(&mt, 0).size(), 2u);
  // The 20-byte block has just two bytes behind the header, so a claim of three yields nothing at
  // all and not a shortened piece.
  reinterpret_cast<WAVEFORMATEX*>(wave.bytes.data())->cbSize = 3;
  EXPECT_EQ(CodecPrivateData::fromMediaType(&mt, 0).size(), 0u);
  EXPECT_EQ(CodecPrivateData::fromMediaType(nullptr, 8).size(), 0u);
}

TEST(AlignedBuffer, AlignsAndReuses) {
  for (size_t alignment : {size_t(0), size_t(16), size_t(64), size_t(4096), size_t(24)}) {
    void* block = alignedMalloc(100, alignment);
    ASSERT_NE(block, nullptr);
    // 0 and 24 are not powers of two and fall back to an alignment of 16.
    const size_t effective = alignment == 24 || alignment == 0 ? 16 : alignment;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % effective, 0u) << alignment;
    std::memset(block, 1, 100);
    alignedFree(block);
  }
  AlignedBuffer buffer;
  ASSERT_TRUE(buffer.ensure(1000));
  uint8_t* first = buffer.data();
  ASSERT_TRUE(buffer.ensure(500));
  // A smaller request keeps the block, so pointers into it stay valid; growing may move it, which
  // is why first is not used after the next call.
  EXPECT_EQ(buffer.data(), first);
  ASSERT_TRUE(buffer.ensure(2000));
  EXPECT_EQ(buffer.size(), 2000u);

  uint32_t words[3] = {0, 0, 7};
  // The length is in bytes: 11 / 4 gives two words, and the three bytes left over are not written.
  fillWords(words, 0xDEADBEEF, 11);  // two whole words
  EXPECT_EQ(words[0], 0xDEADBEEFu);
  EXPECT_EQ(words[1], 0xDEADBEEFu);
  EXPECT_EQ(words[2], 7u);
}

TEST(SizeFit, LargerSideKeptOtherFromRatio) {
  struct Case {
    int line;
    // The first result goes up to a multiple of 16 and the second is even. For 300 x 100 at 4:3
    // the side 300 is kept: it becomes 304, while the other is derived from the unrounded 300 as
    // 225 and goes to 226. A ratio of 0:0 must not lead to a division by zero.
    int a, b, c, d, p, q;
  } cases[] = {
      {ROW, 320, 180, 16, 9, 320, 180}, {ROW, 300, 100, 4, 3, 304, 226}, {ROW, 100, 300, 4, 3, 400, 300},
      {ROW, 321, 181, 16, 9, 336, 180}, {ROW, 10, 10, 0, 0, 0, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const FittedSize s = fitSize(c.a, c.b, c.c, c.d);
    EXPECT_EQ(s.p, c.p);
    EXPECT_EQ(s.q, c.q);
  }
}

TEST(FileServices, ExistenceFolderAndVersion) {
  // The test needs PELKO_PROGRAM_DIR to name the folder that holds the built program.
  const char* programDir = std::getenv("PELKO_PROGRAM_DIR");
  ASSERT_NE(programDir, nullptr);
  const std::u16string player = PelkoFromNativePath(std::string(programDir) + "/Pelko");
  EXPECT_TRUE(fileExists(player.c_str()));
  EXPECT_FALSE(fileExists(u"C:\\no\\such\\file.ax"));
  EXPECT_FALSE(fileExists(nullptr));
  // The trailing backslash is kept so that a file name can be appended directly; a bare file name
  // has no folder and gives an empty string.
  EXPECT_EQ(folderOfPath(u"C:\\a\\b\\c.ax"), CString(u"C:\\a\\b\\"));
  EXPECT_EQ(folderOfPath(u"c.ax"), CString());
  // Four 16-bit fields are packed with the major number on top, here 1.0.2.0. The expected value
  // has to follow whenever the program's version changes.
  EXPECT_EQ(fileVersion(player.c_str()), (uint64_t(1) << 48) | (uint64_t(0) << 32) | (uint64_t(2) << 16) | 0);
  EXPECT_EQ(fileVersion(u"C:\\no\\such\\file.ax"), 0u);
}

}  // namespace
