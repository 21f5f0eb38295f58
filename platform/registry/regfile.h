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
// Strings escape "\\", "\"", and line breaks as "\n" and "\r". Data that a
// quoted string cannot carry exactly is written as hex(<type>). Long hex
// lines may continue on the next line after ",\". A file exported by
// regedit (UTF-16LE with a byte-order mark) is read as well.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "registry/regtree.h"

inline constexpr std::string_view kRegFileHeader = "Windows Registry Editor Version 5.00";

struct RegFileDamage {
  int line;            // 1-based
  std::string text;    // the line as found
  std::string reason;
};

// Loads the text into root, whose own name is rootName ("HKEY_CURRENT_USER").
// Lines it cannot use are skipped and returned; the rest is loaded.
std::vector<RegFileDamage> RegParseText(std::string_view text, std::u16string_view rootName, RegKeyNode& root);

std::string RegFormatText(const RegKeyNode& root, std::u16string_view rootName);
