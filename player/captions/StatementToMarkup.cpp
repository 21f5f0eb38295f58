// One statement body (one-segment profile: GR kanji, GL DRCS) to 8-bit markup.
#include <cstdio>

#include "CaptionParser.h"

namespace {

constexpr BYTE kAPR = 0x0D;          // active position return: a line break
constexpr BYTE kDEL = 0x7F;          // ends the body
constexpr BYTE kBKF = 0x80;          // first of the eight foreground colours
constexpr BYTE kWHF = 0x87;
constexpr BYTE kTIME = 0x9D;
constexpr BYTE kTimeWaitIntro = 0x20;

// BKF, RDF, GRF, YLF, BLF, MGF, CYF, WHF in that order.
constexpr const char* kColourTags[] = {
    "<font color=black>", "<font color=red>",     "<font color=limegreen>", "<font color=yellow>",
    "<font color=blue>",  "<font color=magenta>", "<font color=cyan>",      "<font color=white>",
};

bool IsDrcsReference(BYTE c) { return c >= 0x21 && c <= 0x78; }
bool PassesThrough(BYTE c) { return c == 0x20 || (c >= 0x79 && c <= 0x7E) || c >= 0xA1; }

}  // namespace

void CCaptionParser::AppendDrcsReference(BYTE code, std::string& markup) const {
  const FirstGlyph& first = m_firstGlyphOfCode[code];
  if (!first.glyph) return;
  // The src is the glyph's index in this parser's store, never an address.
  char tag[64];
  std::snprintf(tag, sizeof tag, "<img width=%d src=\"%08x\"> ", static_cast<int>(first.glyph->bmWidth), first.index);
  markup += tag;
}

void CCaptionParser::StatementToMarkup(const BYTE* body, size_t size, std::string& markup) {
  bool colourTagOpen = false;
  for (size_t i = 0; i < size; ++i) {
    const BYTE c = body[i];
    if (c == kAPR) {
      markup += "<br>";
    } else if (PassesThrough(c)) {
      markup.push_back(static_cast<char>(c));
    } else if (IsDrcsReference(c)) {
      AppendDrcsReference(c, markup);
    } else if (c == kDEL) {
      return;
    } else if (c >= kBKF && c <= kWHF) {
      if (colourTagOpen) markup += "</font>";
      markup += kColourTags[c - kBKF];
      colourTagOpen = true;
    } else if (c == kTIME) {
      m_waitMs = 0;
      if (i + 2 < size && body[i + 1] == kTimeWaitIntro) {
        m_waitMs = (body[i + 2] & 0x3F) * 100;
        i += 2;
      }
    }
    // Every other control code writes nothing; a parameter byte after it is
    // read as an ordinary byte.
  }
}
