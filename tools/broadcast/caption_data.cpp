/*
 * Builds caption data from the inside out, because each layer writes the size of the finished
 * layer within it. A statement body or a set of glyphs becomes a data unit, StatementDataGroup
 * puts the units behind a loop length and adds a CRC, and CaptionPesData prefixes the PES header
 * bytes. The body class also records the expected text, colours and waits as it appends codes.
 */
#include "caption_data.h"

#include <cstdio>
#include <stdexcept>

#include "crc.h"
#include "jis_encoding.h"

namespace broadcast {

const char* CaptionColourName(CaptionColour c) {
  static const char* const kNames[] = {"black", "red", "limegreen", "yellow", "blue", "magenta", "cyan", "white"};
  // The names must stay in the enum's order: 0x87 minus 0x80 picks entry 7, "white".
  return kNames[static_cast<uint8_t>(c) - 0x80];
}

CaptionStatementBody& CaptionStatementBody::ClearScreen() {
  bytes_.push_back(0x0C);
  sequence_ += "{cs}";
  return *this;
}

CaptionStatementBody& CaptionStatementBody::Text(std::string_view utf8) {
  Bytes gr = ToJisGr(utf8, true);
  bytes_.insert(bytes_.end(), gr.begin(), gr.end());
  text_ += utf8;
  sequence_ += utf8;
  return *this;
}

CaptionStatementBody& CaptionStatementBody::Colour(CaptionColour c) {
  bytes_.push_back(static_cast<uint8_t>(c));
  colours_.push_back(CaptionColourName(c));
  sequence_ += std::string("{") + CaptionColourName(c) + "}";
  return *this;
}

CaptionStatementBody& CaptionStatementBody::LineBreak() {
  bytes_.push_back(0x0D);
  text_ += '\n';
  sequence_ += '\n';
  return *this;
}

CaptionStatementBody& CaptionStatementBody::Drcs(uint8_t code) {
  if (code < 0x21 || code > 0x78) throw std::invalid_argument("DRCS code outside 0x21 to 0x78");
  bytes_.push_back(code);
  drcs_.push_back(code);
  char token[16];
  std::snprintf(token, sizeof token, "{drcs:0x%02x}", code);
  sequence_ += token;
  return *this;
}

CaptionStatementBody& CaptionStatementBody::Wait(int tenthsOfSecond) {
  if (tenthsOfSecond < 0 || tenthsOfSecond > 63) throw std::invalid_argument("TIME wait outside 0 to 6.3 s");
  // The wait fills the six bits below 0x40, hence the limit of 63: 20 tenths give 0x54 and 2000
  // ms.
  bytes_.insert(bytes_.end(), {0x9D, 0x20, static_cast<uint8_t>(0x40 | tenthsOfSecond)});
  // Holds the latest wait, not a sum; sequence_ keeps each one.
  waitMs_ = tenthsOfSecond * 100;
  sequence_ += "{time:" + std::to_string(waitMs_) + "}";
  return *this;
}

// The size takes three bytes, high byte first: a 300-byte body gives 0x00, 0x01, 0x2C.
Bytes DataUnit(uint8_t parameter, const Bytes& body) {
  ByteWriter w;
  w.u8(0x1F);  // unit separator
  w.u8(parameter);
  w.u24(static_cast<unsigned>(body.size()));
  w.bytes(body);
  return w.take();
}

Bytes DrcsUnit(const std::vector<DrcsGlyph>& glyphs) {
  ByteWriter w;
  w.u8(static_cast<unsigned>(glyphs.size()));
  for (const DrcsGlyph& g : glyphs) {
    // Rows are whole bytes, so a 16 by 16 glyph needs 2 * 16 = 32 bytes.
    if (g.pattern.size() != static_cast<size_t>(g.width / 8 * g.height)) throw std::invalid_argument("DRCS pattern size");
    w.u16(0x4100 | g.code);  // DRCS-1 set, the character's code
    w.u8(1);                 // one font
    w.u8(0x00);              // font id 0, mode 0: two tones, uncompressed
    w.u8(0);                 // depth: two gradations
    w.u8(static_cast<unsigned>(g.width));
    w.u8(static_cast<unsigned>(g.height));
    w.bytes(g.pattern);
  }
  return DataUnit(kDrcsOneByteUnit, w.take());
}

namespace {

// The id sits above two version bits, so 0x21 is written as 0x84.
Bytes DataGroup(unsigned dataGroupId, const Bytes& data) {
  ByteWriter w;
  w.u8(dataGroupId << 2);  // version 0
  w.u8(0);                 // link number
  w.u8(0);                 // last link number
  w.u16(static_cast<unsigned>(data.size()));
  w.bytes(data);
  // The CRC covers the five header bytes and the data, so it is taken before being appended
  // itself.
  uint16_t crc = Crc16Ccitt(w.data().data(), w.size());
  w.u16(crc);
  return w.take();
}

}  // namespace

Bytes StatementDataGroup(const Bytes& dataUnits, const CaptionStyle& style) {
  ByteWriter w;
  if (style.withTime) {
    w.u8(0x40 | 0x3F);  // TMD 01: STM follows
    w.bytes({0x00, 0x00, 0x01, 0x00, 0x0F});  // 00:00:01.000 and 4 reserved bits
  } else {
    w.u8(0x3F);  // TMD 00: free
  }
  // With overlongLoop the loop claims 8 bytes more than follow, while the group's own size and CRC
  // still match the real bytes.
  w.u24(static_cast<unsigned>(dataUnits.size() + (style.overlongLoop ? 8 : 0)));
  w.bytes(dataUnits);
  // Statement ids are one above the management id of the same set: 0x01 for set 0, 0x21 for set 1.
  return DataGroup(style.groupSet * 0x20 + 1, w.data());
}

Bytes ManagementDataGroup(int groupSet) {
  ByteWriter w;
  w.u8(0x3F);  // TMD 00: free
  w.u8(1);     // one language
  w.u8(0x1A);  // language tag 0, DMF 1010
  w.bytes({'j', 'p', 'n'});
  w.u8(0x80);  // format, 8-unit code, no roll-up
  // The zero loop length is still written, so the group ends with an empty loop.
  w.u24(0);    // no data units
  return DataGroup(groupSet * 0x20, w.data());
}

Bytes CaptionPesData(const Bytes& dataGroup) {
  Bytes out{0x80, 0xFF, 0xF0};
  out.insert(out.end(), dataGroup.begin(), dataGroup.end());
  return out;
}

}  // namespace broadcast
