// Private-profile (INI) files: sections of key=value lines, names compared
// without regard to case. A file that starts with the UTF-16LE byte-order mark
// is UTF-16; one that starts with the UTF-8 mark is UTF-8; any other is ANSI
// text (code page 932). Writing keeps the encoding of the file; a new file is ANSI.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/wintypes.h"

extern "C" {
// A NULL section gives the section names, a NULL key the key names of the
// section, each ended by a NUL with one more NUL after the last; a list that
// does not fit is cut, ended by two NULs, and nSize - 2 is returned. A value
// that does not fit is cut to nSize - 1 characters. A missing value gives the
// default (trailing blanks removed) and ERROR_FILE_NOT_FOUND.
PELKO_API DWORD WINAPI GetPrivateProfileStringW(LPCWSTR appName, LPCWSTR keyName, LPCWSTR defaultText,
                                                LPWSTR returnedString, DWORD nSize, LPCWSTR fileName);
// The value read as a decimal (or 0x hexadecimal) number with an optional
// sign, up to the first other character; nDefault when the key is missing.
PELKO_API UINT WINAPI GetPrivateProfileIntW(LPCWSTR appName, LPCWSTR keyName, INT nDefault, LPCWSTR fileName);
// The "key=value" lines of a section, as a NUL-separated list.
PELKO_API DWORD WINAPI GetPrivateProfileSectionW(LPCWSTR appName, LPWSTR returnedString, DWORD nSize,
                                                 LPCWSTR fileName);
// A NULL string deletes the key, a NULL key the whole section.
PELKO_API BOOL WINAPI WritePrivateProfileStringW(LPCWSTR appName, LPCWSTR keyName, LPCWSTR string,
                                                 LPCWSTR fileName);
}

// The same rules for a profile already in memory, for formats that are
// profiles (play lists) and are read once rather than once per key.
using PelkoProfileEntries = std::vector<std::pair<std::u16string, std::u16string>>;
// Key and value of each entry of the first section of that name among the
// lines, as GetPrivateProfileStringW reads them; in file order.
PELKO_API PelkoProfileEntries PelkoProfileSection(const std::vector<std::u16string>& lines, LPCWSTR section);
// A value read as GetPrivateProfileIntW reads it.
PELKO_API UINT PelkoProfileNumber(std::u16string_view text);

#define GetPrivateProfileString GetPrivateProfileStringW
#define GetPrivateProfileInt GetPrivateProfileIntW
#define GetPrivateProfileSection GetPrivateProfileSectionW
#define WritePrivateProfileString WritePrivateProfileStringW
