/*
 * Converts registry text between the ANSI code page and UTF-16, measuring with a first call and
 * filling a string of that size with a second.
 */
#include "registry/regansi.h"

#include "base/codepage.h"

std::u16string RegAnsiToWide(std::string_view text) {
  if (text.empty()) return std::u16string();
  // The explicit length means no terminator is counted. Empty text returned earlier because a
  // length of 0 is an error to this function.
  int length = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::u16string wide(length > 0 ? length : 0, u'\0');
  if (length > 0) MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
  return wide;
}

std::string RegWideToAnsi(std::u16string_view text) {
  if (text.empty()) return std::string();
  int length =
      WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string narrow(length > 0 ? length : 0, '\0');
  if (length > 0)
    WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), narrow.data(), length, nullptr, nullptr);
  return narrow;
}
