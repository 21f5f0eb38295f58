// The REGEDIT5 text form of a hive, as it is kept on disk (UTF-8):
//
//   Windows Registry Editor Version 5.00
//
//   [HKEY_CURRENT_USER\Software\Pelko]
//   "Install_Dir"="C:\\Pelko"
//   "MaxCH"=dword:0000000a
//   @="the default value"
//   "Blob"=hex:01,02,03
//   "List"=hex(7):41,00,00,00,00,00
//
// Strings escape "\\", "\"", line breaks as "\n" and "\r", and an unpaired
// surrogate as "\uXXXX". A key path holding a name that needs one of those
// escapes is written quoted, as ["HKEY_CURRENT_USER\\Software\\two\nlines"].
// Data that a quoted string cannot carry exactly is written as hex(<type>).
// Long hex lines may continue on the next line after ",\". A file exported by
// regedit (UTF-16LE with a byte-order mark) is read as well.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "registry/regtree.h"

inline constexpr std::string_view kRegFileHeader = "Windows Registry Editor Version 5.00";

// Damage is counted in full but only the first lines are kept, each cut, so
// that a large garbage file cannot flood the report.
inline constexpr size_t kRegDamageLinesKept = 20;
inline constexpr size_t kRegDamageTextKept = 160;

struct RegDamagedLine {
  int line;            // 1-based
  std::string text;    // the line as found, cut to kRegDamageTextKept bytes
  std::string reason;
  size_t length;       // of the whole line
};

struct RegFileDamage {
  size_t count = 0;  // damaged lines in all
  std::vector<RegDamagedLine> lines;
  bool empty() const { return count == 0; }
};

// Loads the text into root, whose own name is rootName ("HKEY_CURRENT_USER").
// Lines it cannot use, bytes that are not UTF-8 (or unpaired surrogates in a
// UTF-16 file) included, are skipped and returned; the rest is loaded.
RegFileDamage RegParseText(std::string_view text, std::u16string_view rootName, RegKeyNode& root);

std::string RegFormatText(const RegKeyNode& root, std::u16string_view rootName);

// A damaged line as a report shows it: bytes that are not printable text
// as "\xNN", a cut line marked with its full length.
std::string RegDamageText(const RegDamagedLine& damage);
