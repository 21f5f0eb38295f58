/*
 * Formats bytes as lowercase hex without separators: 0x0F, 0xA0 gives "0fa0".
 */
#include "bytes.h"

namespace broadcast {

std::string HexString(const Bytes& b) {
  static const char digits[] = "0123456789abcdef";
  std::string s;
  s.reserve(b.size() * 2);
  for (uint8_t v : b) {
    s.push_back(digits[v >> 4]);
    s.push_back(digits[v & 15]);
  }
  return s;
}

}  // namespace broadcast
