// Arbitrary bytes through the code-page conversions both ways and through %S.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/codepage.h"
#include "base/wprintf.h"

namespace {

// Four entries to match the two-bit index taken from the first input byte.
const UINT kCodePages[] = {932, 20932, CP_SHIFT_JISX0213, CP_UTF8};

// Each direction asks for the size first, then converts; a second call that disagrees with the
// first traps. The resulting bytes are not compared with the input.
void RoundTrip(UINT cp, DWORD flags, const char* bytes, int size) {
  const int units = MultiByteToWideChar(cp, flags, bytes, size, nullptr, 0);
  // Not a failure: with MB_ERR_INVALID_CHARS malformed input is refused.
  if (units <= 0) return;
  std::vector<WCHAR> wide(static_cast<size_t>(units));
  if (MultiByteToWideChar(cp, flags, bytes, size, wide.data(), units) != units) __builtin_trap();
  const int back = WideCharToMultiByte(cp, 0, wide.data(), units, nullptr, 0, nullptr, nullptr);
  if (back <= 0) __builtin_trap();
  std::vector<char> narrow(static_cast<size_t>(back));
  if (WideCharToMultiByte(cp, 0, wide.data(), units, narrow.data(), back, nullptr, nullptr) != back) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  // The first byte steers the run: 0x0D picks entry 1 (20932), sets the strict flag and gives a
  // precision of 1 below.
  const UINT cp = kCodePages[data[0] & 3];
  const DWORD flags = (data[0] & 4) ? MB_ERR_INVALID_CHARS : 0;
  const char* bytes = reinterpret_cast<const char*>(data + 1);
  const int length = static_cast<int>(size - 1);
  if (length > 0) RoundTrip(cp, flags, bytes, length);

  // The same bytes read as UTF-16, unpaired surrogates included.
  if (length >= 2) {
    const int units = length / 2;
    std::vector<WCHAR> wide(static_cast<size_t>(units));
    // An odd last byte is dropped: length 5 gives 2 units, read from data[1] to data[4].
    for (int i = 0; i < units; ++i) wide[i] = static_cast<WCHAR>(data[1 + 2 * i] | (data[2 + 2 * i] << 8));
    const int n = WideCharToMultiByte(cp == CP_UTF8 ? 932 : cp, 0, wide.data(), units, nullptr, 0, nullptr, nullptr);
    if (n > 0) {
      std::vector<char> narrow(static_cast<size_t>(n));
      WideCharToMultiByte(cp == CP_UTF8 ? 932 : cp, 0, wide.data(), units, narrow.data(), n, nullptr, nullptr);
    }
  }

  // As an ANSI string argument, cut by a precision that may split a character.
  const std::string text(bytes, static_cast<size_t>(length));
  // The input can be longer than this buffer, so the cut at its end is exercised too. The
  // precision ranges from 0 to 31.
  WCHAR out[64];
  swprintf(out, 64, u"%S|%.*S|%-9.3hs", text.c_str(), static_cast<int>(data[0] >> 3), text.c_str(), text.c_str());
  return 0;
}
