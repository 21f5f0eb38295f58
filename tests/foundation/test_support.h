// Shared helpers of the foundation tests: Windows paths of native files, raw
// file bytes and the test program's profile.
#pragma once

#include <afx.h>

#include <ostream>
#include <string>

#include "base/unicode.h"
#include "scratch_folder.h"

// CStrings show as text in test failures.
inline void PrintTo(const CStringW& text, std::ostream* os) {
  *os << '"' << PelkoUtf16ToUtf8(std::u16string_view(text.GetString(), (size_t)text.GetLength())) << '"';
}

namespace foundation_test {

CString WinPathOf(const std::string& nativePath);
void WriteBytes(const std::string& nativePath, const std::string& bytes);
std::string ReadBytes(const std::string& nativePath);
// UTF-16LE bytes of a text, with the byte-order mark in front when asked.
std::string Utf16Bytes(const std::u16string& text, bool withMark = true);
// Shift_JIS (code page 932) bytes of a text.
std::string AnsiBytes(const std::u16string& text);

// The test program's application object, its profile in HKCU\Software\PelkoFoundationTest.
CWinApp& ProfileApp();
// Empties a profile section (the registry outlives a test run).
void ClearSection(const WCHAR* section);

}  // namespace foundation_test
