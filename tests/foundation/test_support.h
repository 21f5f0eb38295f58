// Shared helpers of the foundation tests: a scratch folder, Windows paths of
// native files, raw file bytes and the test program's profile.
#pragma once

#include <afx.h>

#include <ostream>
#include <string>

#include "base/unicode.h"

// CStrings show as text in test failures.
inline void PrintTo(const CStringW& text, std::ostream* os) {
  *os << '"' << PelkoUtf16ToUtf8(std::u16string_view(text.GetString(), (size_t)text.GetLength())) << '"';
}

namespace foundation_test {

// A fresh folder under /tmp, removed with everything in it at the end.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  const std::string& native() const { return native_; }
  // The Windows form ("C:\tmp\...\name") of a file in the folder.
  CString WinPath(const char* name = "") const;
  std::string NativePath(const char* name) const { return native_ + "/" + name; }

 private:
  std::string native_;
};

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
