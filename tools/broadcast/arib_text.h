// ARIB STD-B24 8-unit coded strings for the service information (NIT names, EIT titles and texts),
// in the initial state receivers start from: G0 kanji, G1 alphanumeric, G2 hiragana, G3 katakana,
// GL = G0, GR = G2.
#pragma once

#include <string>
#include <string_view>

#include "bytes.h"

namespace broadcast {

class AribText {
 public:
  // JIS X 0208 characters as GL pairs (G0 holds the kanji set).
  AribText& Kanji(std::string_view utf8);
  // Letters and digits of the alphanumeric set through LS1, then LS0 back to the kanji set.
  AribText& Alnum(std::string_view ascii);
  // Letters and digits after designating the alphanumeric set to G0 (ESC 0x28 0x4A), then the
  // kanji set designated back to G0 (ESC 0x24 0x42), as broadcasters write mixed titles.
  AribText& DesignatedAlnum(std::string_view ascii);
  // Hiragana through GR (G2 holds the hiragana set).
  AribText& Hiragana(std::string_view utf8);

  const Bytes& bytes() const { return bytes_; }
  // The text a receiver decodes from these bytes.
  const std::string& decoded() const { return decoded_; }

 private:
  Bytes bytes_;
  std::string decoded_;
};

}  // namespace broadcast
