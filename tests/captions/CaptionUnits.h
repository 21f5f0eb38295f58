// Builders of ARIB caption data units for the caption tests.
#pragma once

#include <string>
#include <vector>

#include "CaptionParser.h"
#include "base/wintypes.h"

using Bytes = std::vector<BYTE>;

// One data unit: separator 0x1F, parameter, 24-bit size, body.
inline Bytes DataUnit(BYTE parameter, const Bytes& body) {
  const size_t n = body.size();
  Bytes unit = {0x1F, parameter, static_cast<BYTE>(n >> 16), static_cast<BYTE>(n >> 8), static_cast<BYTE>(n)};
  unit.insert(unit.end(), body.begin(), body.end());
  return unit;
}

inline Bytes StatementUnit(const Bytes& body) { return DataUnit(0x20, body); }

inline Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A DRCS font of mode 0 (depth ignored) with its pattern.
inline Bytes DrcsFont(BYTE width, BYTE height, const Bytes& pattern, BYTE mode = 0) {
  Bytes font = {static_cast<BYTE>(0x10 | mode), 0, width, height};
  return font + pattern;
}

// A DRCS code with its fonts: CharacterCode (2 bytes), NumberOfFont, fonts.
inline Bytes DrcsCode(BYTE low, const std::vector<Bytes>& fonts) {
  Bytes code = {0x41, low, static_cast<BYTE>(fonts.size())};
  for (const Bytes& font : fonts) code = code + font;
  return code;
}

inline Bytes DrcsUnit(const std::vector<Bytes>& codes, BYTE parameter = 0x30) {
  Bytes body = {static_cast<BYTE>(codes.size())};
  for (const Bytes& code : codes) body = body + code;
  return DataUnit(parameter, body);
}

inline std::u16string U16(const WCHAR* text) { return text ? std::u16string(text) : std::u16string(); }

// The item at index of a parser's glyph store.
inline const CDRCSItem& GlyphItem(const CCaptionParser& parser, int index) {
  const auto& store = parser.GetGlyphStore();
  return store.GetAt(store.FindIndex(index));
}
