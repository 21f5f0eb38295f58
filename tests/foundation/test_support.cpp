/*
 * Gives the tests Windows paths for native files, moves raw bytes in and out of those files, and
 * encodes text as UTF-16LE or code page 932, so that a test can compare file contents byte for
 * byte. The profile helpers share one application object, made at the first call and kept until
 * the program ends.
 */
#include "test_support.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace foundation_test {

CString WinPathOf(const std::string& nativePath) {
  CString path(u"C:");
  for (char c : nativePath) path.AppendChar(c == '/' ? u'\\' : (WCHAR)(unsigned char)c);
  return path;
}

void WriteBytes(const std::string& nativePath, const std::string& bytes) {
  std::ofstream out(nativePath, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), (std::streamsize)bytes.size());
}

std::string ReadBytes(const std::string& nativePath) {
  std::ifstream in(nativePath, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Utf16Bytes(const std::u16string& text, bool withMark) {
  std::string bytes = withMark ? std::string("\xFF\xFE") : std::string();
  for (char16_t c : text) {
    bytes.push_back((char)(c & 0xFF));
    bytes.push_back((char)(c >> 8));
  }
  return bytes;
}

std::string AnsiBytes(const std::u16string& text) {
  // Measures first: with a null buffer the call returns the byte count. The explicit length keeps
  // a terminator out, so two kanji give 4.
  const int size = WideCharToMultiByte(932, 0, text.data(), (int)text.size(), nullptr, 0, nullptr, nullptr);
  std::string bytes((size_t)size, '\0');
  WideCharToMultiByte(932, 0, text.data(), (int)text.size(), bytes.data(), size, nullptr, nullptr);
  return bytes;
}

CWinApp& ProfileApp() {
  static CWinApp* app = [] {
    auto* created = new CWinApp(u"PelkoFoundationTest");
    created->SetRegistryKey(u"");
    return created;
  }();
  return *app;
}

void ClearSection(const WCHAR* section) { ProfileApp().WriteProfileString(section, nullptr, nullptr); }

}  // namespace foundation_test
