/*
 * Converts text with iconv and then checks the result byte by byte, so that only two-byte JIS X
 * 0208 characters, and spaces on request, get through.
 */
#include "jis_encoding.h"

#include <iconv.h>

#include <stdexcept>
#include <string>

namespace broadcast {

namespace {

Bytes EucJpOf(std::string_view utf8) {
  iconv_t cd = iconv_open("EUC-JP", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv has no EUC-JP converter");
  std::string in(utf8);
  // Twice the input is ample room: an ASCII byte stays one byte, and longer UTF-8 sequences become
  // at most three.
  Bytes out(in.size() * 2 + 8);
  char* inPtr = in.data();
  size_t inLeft = in.size();
  char* outPtr = reinterpret_cast<char*>(out.data());
  size_t outLeft = out.size();
  size_t rc = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
  iconv_close(cd);
  if (rc == static_cast<size_t>(-1)) throw std::invalid_argument("text not in EUC-JP: " + in);
  out.resize(out.size() - outLeft);
  return out;
}

}  // namespace

Bytes ToJisGr(std::string_view utf8, bool keepSpaces) {
  Bytes euc = EucJpOf(utf8);
  Bytes out;
  for (size_t i = 0; i < euc.size();) {
    uint8_t b = euc[i];
    if (b == 0x20 && keepSpaces) {
      out.push_back(b);
      ++i;
    } else if (b >= 0xA1 && b <= 0xFE && i + 1 < euc.size() && euc[i + 1] >= 0xA1) {
      out.push_back(b);
      out.push_back(euc[i + 1]);
      i += 2;
    } else {
      // Also reached for ASCII letters and for half-width katakana, whose EUC-JP lead byte 0x8E is
      // below 0xA1.
      throw std::invalid_argument("not a JIS X 0208 character in: " + std::string(utf8));
    }
  }
  return out;
}

}  // namespace broadcast
