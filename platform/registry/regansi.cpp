#include "registry/regansi.h"

// Until the code-page conversions of the base area exist, only ASCII passes;
// any other character becomes '?' (U+003F), as an unmappable one would.
std::u16string RegAnsiToWide(std::string_view text) {
  std::u16string wide;
  wide.reserve(text.size());
  for (unsigned char c : text) wide.push_back(c < 0x80 ? c : u'?');
  return wide;
}

std::string RegWideToAnsi(std::u16string_view text) {
  std::string narrow;
  narrow.reserve(text.size());
  for (char16_t c : text) narrow.push_back(c < 0x80 ? static_cast<char>(c) : '?');
  return narrow;
}
