// The server's utilities: the product key's accessors, trimming, folder
// creation and the dynamic-label decoder.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "DynamicLabel.h"
#include "ProductRegistry.h"
#include "Util.h"

namespace {

TEST(ProductRegistry, ValuesRoundTripAndMissingOnesReadEmpty) {
  EXPECT_EQ(ReadRegString("NoSuchValue"), "");
  EXPECT_EQ(ReadRegDword("NoSuchValue"), 0u);
  EXPECT_EQ(ReadRegString("NoSuchKey", "NoSuchValue"), "");

  EXPECT_EQ(WriteRegDword("Volume", 0x12345678), ERROR_SUCCESS);
  EXPECT_EQ(ReadRegDword("Volume"), 0x12345678u);
  EXPECT_EQ(WriteRegString("Install_Dir", "C:\\Program Files\\Pelko"), ERROR_SUCCESS);
  EXPECT_EQ(ReadRegString("Install_Dir"), "C:\\Program Files\\Pelko");
  EXPECT_EQ(WriteRegString("general", "rec_folder", "D:\\Rec"), ERROR_SUCCESS);
  EXPECT_EQ(ReadRegString("general", "rec_folder"), "D:\\Rec");
  EXPECT_EQ(WriteRegDword("general", "timeshift_dur", 120), ERROR_SUCCESS);
  // Reads are cut at 256 bytes.
  const std::string longText(300, 'x');
  WriteRegString("Long", longText.c_str());
  EXPECT_EQ(ReadRegString("Long"), std::string(256, 'x'));
}

TEST(Utilities, TrimRemovesSpacesAtBothEnds) {
  const struct {
    const char* text;
    const char* trimmed;
  } cases[] = {{"  ab  ", "ab"}, {"a b", "a b"}, {"    ", ""}, {"", ""}, {" x", "x"}};
  for (const auto& c : cases) {
    std::string buffer(c.text);
    EXPECT_EQ(TrimSpaces(buffer.data()), int(std::string(c.trimmed).size())) << c.text;
    EXPECT_STREQ(buffer.c_str(), c.trimmed);
  }
  EXPECT_EQ(TrimSpaces(nullptr), 0);
  EXPECT_EQ(ReportLastError("SourceFilter\\util", 112), -1);
}

TEST(Utilities, CreateFolderMakesEveryMissingLevel) {
  // "C:\" is the file system's root, so the home folder in backslashes is a Windows path.
  std::string home = std::getenv("HOME");
  std::string windows = "C:" + home;
  for (char& c : windows)
    if (c == '/') c = '\\';
  const std::string deep = windows + "\\made\\by\\levels";
  EXPECT_EQ(CreateFolderPath(deep.c_str()), 0u);
  struct stat info;
  ASSERT_EQ(stat((home + "/made/by/levels").c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  EXPECT_EQ(CreateFolderPath(deep.c_str()), 0u);  // there already
  EXPECT_EQ(CreateFolderPath("C:\\"), 0u);
  // No backslash to cut a missing parent at.
  EXPECT_EQ(CreateFolderPath("zz-missing-parent/child"), 2u);
  // A file where a folder should be: the error of the last creation.
  FILE* file = fopen((home + "/plain-file").c_str(), "w");
  fclose(file);
  const DWORD error = CreateFolderPath((windows + "\\plain-file\\sub").c_str());
  EXPECT_NE(error, 0u);
  EXPECT_NE(error, 2u);
}

// ---------------------------------------------------------------- labels

WORD Crc16(const std::vector<BYTE>& data) {
  WORD crc = 0xFFFF;
  for (BYTE b : data) {
    crc ^= WORD(b << 8);
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x8000) ? WORD((crc << 1) ^ 0x1021) : WORD(crc << 1);
  }
  return crc;
}

// One dynamic-label segment as a data group: header, characters, inverted CRC.
std::vector<BYTE> Segment(const std::string& chars, bool first, bool last, int numberOrCharset, bool badCrc = false) {
  std::vector<BYTE> group = {BYTE((first ? 0x40 : 0) | (last ? 0x20 : 0) | ((chars.size() - 1) & 0x0F)),
                             BYTE(first ? numberOrCharset << 4 : (numberOrCharset & 7) << 4)};
  for (char c : chars) group.push_back(BYTE(c));
  const WORD crc = WORD(~Crc16(group) ^ (badCrc ? 1 : 0));
  group.push_back(BYTE(crc >> 8));
  group.push_back(BYTE(crc));
  return group;
}

// An audio frame ending in `xpad` (stored backwards) and the two F-PAD bytes.
std::vector<BYTE> Frame(const std::vector<BYTE>& xpad, int kind, bool contents) {
  std::vector<BYTE> frame(12, 0xAA);
  for (size_t i = xpad.size(); i > 0; --i) frame.push_back(xpad[i - 1]);
  frame.push_back(BYTE(kind << 4));
  frame.push_back(contents ? 0x02 : 0x00);
  return frame;
}

// A data group in short X-PAD: the first frame names the application, the others carry 4 bytes each.
std::vector<std::vector<BYTE>> ShortFrames(const std::vector<BYTE>& group) {
  std::vector<std::vector<BYTE>> frames;
  std::vector<BYTE> first = {0x02};
  for (size_t i = 0; i < 3; ++i) first.push_back(i < group.size() ? group[i] : 0);
  frames.push_back(Frame(first, 1, true));
  for (size_t at = 3; at < group.size(); at += 4) {
    std::vector<BYTE> bytes;
    for (size_t i = at; i < at + 4; ++i) bytes.push_back(i < group.size() ? group[i] : 0);
    frames.push_back(Frame(bytes, 1, false));
  }
  return frames;
}

// Feeds the frames; the labels completed.
std::vector<std::string> FeedAll(CDynamicLabelDecoder& decoder, const std::vector<std::vector<BYTE>>& frames) {
  std::vector<std::string> labels;
  for (const auto& frame : frames) {
    std::string label;
    if (decoder.Feed(frame.data(), frame.size(), label)) labels.push_back(label);
  }
  return labels;
}

TEST(DynamicLabel, SegmentsInShortXpadMakeOneLabel) {
  CDynamicLabelDecoder decoder;
  auto first = ShortFrames(Segment("PELKO RADIO NEWS", true, false, 6));
  auto second = ShortFrames(Segment(" AT NINE", false, true, 1));
  EXPECT_TRUE(FeedAll(decoder, first).empty());
  EXPECT_EQ(FeedAll(decoder, second), std::vector<std::string>{"PELKO RADIO NEWS AT NINE"});
  // Frames without programme-associated data change nothing.
  std::vector<BYTE> silent(20, 0);
  std::string label;
  EXPECT_FALSE(decoder.Feed(silent.data(), silent.size(), label));
}

TEST(DynamicLabel, WrongCrcLeavesTheLabelUnderConstructionUnchanged) {
  CDynamicLabelDecoder decoder;
  FeedAll(decoder, ShortFrames(Segment("FIRST PART, AND ", true, false, 6)));
  EXPECT_TRUE(FeedAll(decoder, ShortFrames(Segment("DAMAGED", false, true, 1, true))).empty());
  // Out of order: segment 2 before segment 1.
  EXPECT_TRUE(FeedAll(decoder, ShortFrames(Segment("LATE", false, true, 2))).empty());
  EXPECT_EQ(FeedAll(decoder, ShortFrames(Segment("THE REST", false, true, 1))),
            std::vector<std::string>{"FIRST PART, AND THE REST"});
}

TEST(DynamicLabel, VariableXpadAndSixteenBitCharacters) {
  CDynamicLabelDecoder decoder;
  // "AB" as 16-bit big-endian characters: a group of 8 bytes in one subfield of 8.
  std::vector<BYTE> group = Segment(std::string("\0A\0B", 4), true, true, 4);
  ASSERT_EQ(group.size(), 8u);
  std::vector<BYTE> xpad = {BYTE((2 << 5) | 2), 0};  // one subfield of 8 bytes, start of a label group
  xpad.insert(xpad.end(), group.begin(), group.end());
  EXPECT_EQ(FeedAll(decoder, {Frame(xpad, 2, true)}), std::vector<std::string>{"AB"});
}

}  // namespace
