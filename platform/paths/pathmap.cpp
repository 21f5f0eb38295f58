#include "paths/pathmap.h"

#include "base/unicode.h"

std::string PelkoToNativePath(const WCHAR* windowsPath) {
  if (windowsPath == nullptr) return std::string();
  std::u16string path(windowsPath);
  for (auto& c : path) {
    if (c == u'\\') c = u'/';
  }
  const bool hasDrive = path.size() >= 2 && path[1] == u':' &&
                        ((path[0] >= u'A' && path[0] <= u'Z') || (path[0] >= u'a' && path[0] <= u'z'));
  if (hasDrive) {
    path.erase(0, 2);
    if (path.empty() || path[0] != u'/') path.insert(path.begin(), u'/');
  }
  return PelkoUtf16ToUtf8(path);
}

std::u16string PelkoFromNativePath(const std::string& nativePath) {
  std::u16string path = PelkoUtf8ToUtf16(nativePath);
  for (auto& c : path) {
    if (c == u'/') c = u'\\';
  }
  if (!path.empty() && path[0] == u'\\') path.insert(0, u"C:");
  return path;
}
