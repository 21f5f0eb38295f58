/*
 * Builds a coded string and, beside it, the text it decodes to. Each method appends to both and
 * returns the object for chaining. Those that switch sets switch back to kanji afterwards, so
 * calls can follow one another in any order.
 */
#include "arib_text.h"

#include <stdexcept>

#include "jis_encoding.h"

namespace broadcast {

namespace {

constexpr uint8_t kLs0 = 0x0F;
constexpr uint8_t kLs1 = 0x0E;
constexpr uint8_t kEsc = 0x1B;

// Space (0x20) is refused too. Callers check before appending, so a refused run leaves the object
// unchanged.
void RequirePrintableAscii(std::string_view ascii) {
  for (char c : ascii)
    if (c < 0x21 || c > 0x7E) throw std::invalid_argument("alphanumeric runs hold printable ASCII only");
}

}  // namespace

AribText& AribText::Kanji(std::string_view utf8) {
  // Clearing the top bit moves a GR byte to GL: 0xA4 becomes 0x24.
  for (uint8_t b : ToJisGr(utf8)) bytes_.push_back(b & 0x7F);
  decoded_ += utf8;
  return *this;
}

AribText& AribText::Alnum(std::string_view ascii) {
  RequirePrintableAscii(ascii);
  bytes_.push_back(kLs1);
  bytes_.insert(bytes_.end(), ascii.begin(), ascii.end());
  bytes_.push_back(kLs0);
  decoded_ += ascii;
  return *this;
}

AribText& AribText::DesignatedAlnum(std::string_view ascii) {
  RequirePrintableAscii(ascii);
  bytes_.insert(bytes_.end(), {kEsc, 0x28, 0x4A});
  bytes_.insert(bytes_.end(), ascii.begin(), ascii.end());
  bytes_.insert(bytes_.end(), {kEsc, 0x24, 0x42});
  decoded_ += ascii;
  return *this;
}

AribText& AribText::Hiragana(std::string_view utf8) {
  Bytes gr = ToJisGr(utf8);
  // The hiragana set codes are the cells of JIS X 0208 row 4 (0x2421 = small a ... 0x2473 = n).
  for (size_t i = 0; i < gr.size(); i += 2) {
    if (gr[i] != 0xA4) throw std::invalid_argument("not hiragana: " + std::string(utf8));
    // The row byte is dropped and the top bit kept, which selects GR: 0xA4 0xA2 becomes 0xA2.
    bytes_.push_back(gr[i + 1]);
  }
  decoded_ += utf8;
  return *this;
}

}  // namespace broadcast
