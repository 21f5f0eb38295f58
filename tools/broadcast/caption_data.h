// ARIB STD-B24 caption data in the one-segment (C-profile) coding: statement bodies, DRCS units,
// data units, caption data groups and the synchronised PES data that carries them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "bytes.h"

namespace broadcast {

// Foreground colour codes 0x80 (BKF) to 0x87 (WHF).
enum class CaptionColour : uint8_t { Black = 0x80, Red, Green, Yellow, Blue, Magenta, Cyan, White };
const char* CaptionColourName(CaptionColour c);

// A statement body: kanji as GR byte pairs, DRCS characters as GL bytes, colour codes, APR line
// breaks and TIME waits. Keeps alongside what a receiver should make of it.
class CaptionStatementBody {
 public:
  CaptionStatementBody& ClearScreen();
  CaptionStatementBody& Text(std::string_view utf8);  // JIS X 0208 characters and ASCII spaces
  CaptionStatementBody& Colour(CaptionColour c);
  CaptionStatementBody& LineBreak();
  CaptionStatementBody& Drcs(uint8_t code);          // 0x21 to 0x78
  CaptionStatementBody& Wait(int tenthsOfSecond);    // TIME, 0 to 63 tenths

  const Bytes& bytes() const { return bytes_; }
  const std::string& text() const { return text_; }  // characters, '\n' for each line break
  // Characters and line breaks with the other codes in braces, in order: {cs}, {<colour name>},
  // {drcs:0x21}, {time:2000} (milliseconds).
  const std::string& sequence() const { return sequence_; }
  const std::vector<std::string>& colours() const { return colours_; }
  const std::vector<uint8_t>& drcsCodes() const { return drcs_; }
  int waitMs() const { return waitMs_; }

 private:
  Bytes bytes_;
  std::string text_;
  std::string sequence_;
  std::vector<std::string> colours_;
  std::vector<uint8_t> drcs_;
  int waitMs_ = 0;
};

// A one-byte DRCS glyph in two tones: `pattern` holds width / 8 bytes per row, top row first,
// the leftmost pixel in the most significant bit.
struct DrcsGlyph {
  uint8_t code = 0x21;
  int width = 16;
  int height = 16;
  Bytes pattern;
};

constexpr uint8_t kStatementUnit = 0x20;
constexpr uint8_t kDrcsOneByteUnit = 0x30;

Bytes DataUnit(uint8_t parameter, const Bytes& body);
Bytes DrcsUnit(const std::vector<DrcsGlyph>& glyphs);

struct CaptionStyle {
  int groupSet = 0;           // 0: data groups of set A (ids 0x00, 0x01), 1: set B (0x20, 0x21)
  bool withTime = false;      // statements with TMD 1 and a 5-byte STM before the data-unit loop
  bool overlongLoop = false;  // statements whose data_unit_loop_length claims 8 bytes too many
};

// Caption data groups, with their CRC-16.
Bytes StatementDataGroup(const Bytes& dataUnits, const CaptionStyle& style = {});
Bytes ManagementDataGroup(int groupSet = 0);

// The PES data of a synchronised caption PES: data identifier 0x80, private stream id 0xFF,
// no private data, then the data group.
Bytes CaptionPesData(const Bytes& dataGroup);

}  // namespace broadcast
