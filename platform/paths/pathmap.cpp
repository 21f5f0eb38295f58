/*
 * Converts paths between Windows and Linux form by text alone, without looking at the disk; the
 * drive letter is lost on the way in, and "C:" stands in on the way out.
 */
#include "paths/pathmap.h"

#include <string_view>

#include "base/unicode.h"

namespace {

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

bool IsDriveLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

}  // namespace

std::string PelkoToNativePath(const WCHAR* windowsPath) {
  if (windowsPath == nullptr) return std::string();
  std::u16string_view path(windowsPath);
  if (path.starts_with(u"\\\\?\\")) {
    path.remove_prefix(4);
    // Tested before the separators below, since "UNC\server" would otherwise pass as a relative
    // path.
    if (path.starts_with(u"UNC\\")) return std::string();
  }
  if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) return std::string();  // network or device
  std::u16string native;
  if (path.size() >= 2 && path[1] == u':' && IsDriveLetter(path[0])) {
    path.remove_prefix(2);
    native.push_back(u'/');
    if (!path.empty() && IsSeparator(path[0])) path.remove_prefix(1);
  }
  for (char16_t c : path) native.push_back(c == u'\\' ? u'/' : c);
  return PelkoUtf16ToUtf8(native);
}

std::u16string PelkoFromNativePath(const std::string& nativePath) {
  std::u16string path = PelkoUtf8ToUtf16(nativePath);
  for (auto& c : path) {
    if (c == u'/') c = u'\\';
  }
  // The loop has already turned the slashes, so a leading backslash marks an absolute path.
  if (!path.empty() && path[0] == u'\\') path.insert(0, u"C:");
  return path;
}
