/*
 * Turns one published window into a line of text and back. Formatting hex-codes class and title,
 * so a space or line break inside a title cannot split a field or a line. Parsing fills a local
 * window field by field and hands it over only once every field has parsed.
 */
#include "user/window_list_line.h"

#include <charconv>
#include <sstream>

#include "base/unicode.h"

namespace {

std::string Hex(const std::u16string& text) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  // The unsigned type keeps c >> 4 within 0 to 15 for bytes above 127 too: byte 0xc3 gives "c3".
  for (unsigned char c : PelkoUtf16ToUtf8(text)) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  // An empty field would vanish between the spaces. A text that is itself "-" codes as "2d", so
  // the two stay distinct.
  return out.empty() ? "-" : out;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// False when the field is not whole lowercase hex pairs (or "-" for empty).
bool Unhex(const std::string& hex, std::u16string& out) {
  out.clear();
  if (hex == "-") return true;
  if (hex.size() % 2 != 0) return false;
  std::string bytes;
  for (size_t i = 0; i < hex.size(); i += 2) {
    const int high = HexDigit(hex[i]), low = HexDigit(hex[i + 1]);
    if (high < 0 || low < 0) return false;
    bytes += (char)(high << 4 | low);
  }
  out = PelkoUtf8ToUtf16(bytes);
  return true;
}

template <typename Number>
bool ParseNumber(const std::string& text, int base, Number& out) {
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, out, base);
  // Digits followed by anything else fail: "12x" stops before the x.
  return error == std::errc() && stop == end;
}

}  // namespace

std::string PelkoFormatWindowLine(HWND hwnd, DWORD threadId, const std::u16string& className,
                                  const std::u16string& title) {
  std::ostringstream line;
  line << std::hex << (uintptr_t)hwnd << std::dec << ' ' << threadId << ' ' << Hex(className) << ' ' << Hex(title);
  return line.str();
}

bool PelkoParseWindowLine(const std::string& line, PelkoPublishedWindow& out) {
  std::istringstream fields(line);
  std::string hwnd, thread, cls, title, extra;
  if (!(fields >> hwnd >> thread >> cls >> title) || (fields >> extra)) return false;
  uint64_t handle = 0;
  PelkoPublishedWindow w;
  if (!ParseNumber(hwnd, 16, handle) || !ParseNumber(thread, 10, w.threadId)) return false;
  if (!Unhex(cls, w.className) || !Unhex(title, w.title)) return false;
  w.hwnd = (HWND)(uintptr_t)handle;
  out = std::move(w);
  return true;
}
