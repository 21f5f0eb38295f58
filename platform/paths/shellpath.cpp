/*
 * Edits and takes apart Windows paths in the caller's own UTF-16 buffers. PathAppendW hands its
 * work to PathCombineW, which shares Canonical and Store with PathCanonicalizeW: the new path is
 * built in a string of its own and copied out once it is known to fit. RootLength tells the root
 * from the names after it, so that the cutting functions can leave "C:\" whole. No function
 * receives a buffer size, so a buffer that is written to must hold MAX_PATH characters, terminator
 * included.
 */
#include "paths/shellpath.h"

#include <sys/stat.h>

#include <cerrno>
#include <string>
#include <string_view>
#include <vector>

#include "base/errors.h"
#include "paths/pathmap.h"

namespace {

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

bool HasDrive(std::u16string_view path) {
  return path.size() >= 2 && path[1] == u':' &&
         ((path[0] >= u'A' && path[0] <= u'Z') || (path[0] >= u'a' && path[0] <= u'z'));
}

// Characters of the root: "C:\" 3, "C:" 2, "\" 1, "\\" 2, none 0.
size_t RootLength(std::u16string_view path) {
  if (HasDrive(path)) return path.size() >= 3 && IsSeparator(path[2]) ? 3 : 2;
  if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) return 2;
  return !path.empty() && IsSeparator(path[0]) ? 1 : 0;
}

std::u16string Canonical(std::u16string_view path) {
  if (path.empty()) return u"\\";
  size_t rootLength = RootLength(path);
  std::u16string result(path.substr(0, rootLength));
  // Names are pushed as they are met and ".." pops the last one: "C:\a\.\..\b\" keeps the root
  // "C:\", pushes a, skips ".", pops a, pushes b and comes out as "C:\b\".
  std::vector<std::u16string_view> names;
  std::u16string_view rest = path.substr(rootLength);
  bool trailing = !rest.empty() && IsSeparator(rest.back());
  while (!rest.empty()) {
    size_t end = 0;
    while (end < rest.size() && !IsSeparator(rest[end])) ++end;
    std::u16string_view name = rest.substr(0, end);
    if (name == u"..") {
      // With no name left to pop, ".." is dropped, so "C:\..\a" gives "C:\a" and the relative
      // "..\a" gives "a".
      if (!names.empty()) names.pop_back();
    } else if (!name.empty() && name != u".") {
      names.push_back(name);
    }
    rest.remove_prefix(end < rest.size() ? end + 1 : end);
  }
  for (size_t i = 0; i < names.size(); ++i) {
    if (i) result += u'\\';
    result += names[i];
  }
  if (trailing && !names.empty()) result += u'\\';
  // A relative path whose names cancel out, such as "a\..", leaves nothing and becomes "\".
  return result.empty() ? u"\\" : result;
}

bool Store(LPWSTR dest, const std::u16string& text) {
  // The terminator needs a place too, so the longest text stored has MAX_PATH - 1 characters. On
  // false dest is untouched, and the callers blank it themselves.
  if (text.size() >= MAX_PATH) return false;
  std::memcpy(dest, text.c_str(), (text.size() + 1) * sizeof(WCHAR));
  return true;
}

size_t Length(LPCWSTR text) { return std::char_traits<char16_t>::length(text); }

bool Stat(LPCWSTR path, struct stat& st) {
  if (path == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  std::string native = PelkoToNativePath(path);
  // An empty native path means the mapping gave none, and errno then says nothing, so that case
  // has its own error code. stat follows links: a link to a missing target counts as missing.
  if (native.empty() || stat(native.c_str(), &st) != 0) {
    SetLastError(native.empty() ? ERROR_BAD_PATHNAME : PelkoErrorFromErrno(errno));
    return false;
  }
  return true;
}

}  // namespace

extern "C" {

BOOL WINAPI PathFileExistsW(LPCWSTR path) {
  struct stat st;
  return Stat(path, st);
}

BOOL WINAPI PathIsDirectoryW(LPCWSTR path) {
  struct stat st;
  return Stat(path, st) && S_ISDIR(st.st_mode) ? 0x10 /* FILE_ATTRIBUTE_DIRECTORY */ : FALSE;
}

BOOL WINAPI PathIsRelativeW(LPCWSTR path) {
  if (path == nullptr) return TRUE;
  std::u16string_view text(path);
  // A drive is enough to make a path not relative, so "C:a" gives FALSE.
  return !(HasDrive(text) || (!text.empty() && IsSeparator(text[0])));
}

LPWSTR WINAPI PathCombineW(LPWSTR dest, LPCWSTR folder, LPCWSTR file) {
  if (dest == nullptr) return nullptr;
  if (folder == nullptr && file == nullptr) {
    dest[0] = 0;
    return nullptr;
  }
  std::u16string_view dir = folder ? std::u16string_view(folder) : std::u16string_view();
  std::u16string_view name = file ? std::u16string_view(file) : std::u16string_view();
  std::u16string joined;
  if (name.empty()) {
    joined = dir;
  } else if (HasDrive(name) || (name.size() >= 2 && IsSeparator(name[0]) && IsSeparator(name[1]))) {
    joined = name;
  } else if (IsSeparator(name[0])) {
    // Folder "C:\x" with file "\y" gives "C:\y"; a folder without a drive adds nothing, and the
    // result is "\y".
    joined = std::u16string(HasDrive(dir) ? dir.substr(0, 2) : std::u16string_view()) + std::u16string(name);
  } else {
    joined = dir;
    if (!joined.empty() && !IsSeparator(joined.back())) joined += u'\\';
    joined += name;
  }
  if (!Store(dest, Canonical(joined))) {
    dest[0] = 0;
    return nullptr;
  }
  return dest;
}

BOOL WINAPI PathAppendW(LPWSTR path, LPCWSTR more) {
  if (path == nullptr || more == nullptr) return FALSE;
  while (IsSeparator(*more)) ++more;
  // The leading separators of more are gone by now; left in place, they would make PathCombineW
  // take it for a rooted path and drop the folder.
  std::u16string folder(path);  // PathCombineW may write over its input
  return PathCombineW(path, folder.c_str(), more) != nullptr;
}

BOOL WINAPI PathCanonicalizeW(LPWSTR dest, LPCWSTR path) {
  if (dest == nullptr || path == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!Store(dest, Canonical(path))) {
    dest[0] = 0;
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return FALSE;
  }
  return TRUE;
}

LPWSTR WINAPI PathFindFileNameW(LPCWSTR path) {
  if (path == nullptr) return nullptr;
  LPCWSTR name = path;
  for (LPCWSTR p = path; *p; ++p) {
    // A separator followed by the end or by another separator starts no name, so "C:\a\b\" gives
    // "b\". Testing the colon as well makes "C:a" give "a".
    if ((IsSeparator(*p) || *p == u':') && p[1] != 0 && !IsSeparator(p[1])) name = p + 1;
  }
  return const_cast<LPWSTR>(name);
}

LPWSTR WINAPI PathFindExtensionW(LPCWSTR path) {
  if (path == nullptr) return nullptr;
  LPCWSTR dot = nullptr;
  LPCWSTR p = path;
  for (; *p; ++p) {
    // A dot before a separator belongs to a folder name: "C:\a.b\c" has no extension.
    if (IsSeparator(*p)) dot = nullptr;
    if (*p == u'.') dot = p;
  }
  return const_cast<LPWSTR>(dot ? dot : p);
}

void WINAPI PathRemoveExtensionW(LPWSTR path) {
  if (path != nullptr) *PathFindExtensionW(path) = 0;
}

BOOL WINAPI PathRenameExtensionW(LPWSTR path, LPCWSTR ext) {
  if (path == nullptr || ext == nullptr) return FALSE;
  LPWSTR dot = PathFindExtensionW(path);
  // Without an extension dot is the terminator, so stem is the whole length and ext is appended.
  // The size check comes before the copy, and a failure leaves path as it was.
  size_t stem = dot - path;
  size_t extLength = Length(ext);
  if (stem + extLength >= MAX_PATH) return FALSE;
  std::memcpy(dot, ext, (extLength + 1) * sizeof(WCHAR));
  return TRUE;
}

BOOL WINAPI PathRemoveFileSpecW(LPWSTR path) {
  if (path == nullptr) return FALSE;
  std::u16string_view text(path);
  size_t rootLength = RootLength(text);
  size_t last = text.find_last_of(u"\\/");
  // In "C:\a.txt" the last separator is at 2, inside the root of 3 characters, so the cut falls to
  // the next test, which keeps "C:\". A bare "a.txt" has root 0 and becomes empty.
  if (last != std::u16string_view::npos && last >= rootLength) {
    path[last] = 0;
    return TRUE;
  }
  if (text.size() > rootLength) {
    path[rootLength] = 0;
    return TRUE;
  }
  return FALSE;
}

void WINAPI PathStripPathW(LPWSTR path) {
  if (path == nullptr) return;
  LPWSTR name = PathFindFileNameW(path);
  // Source and target overlap in the same buffer, hence memmove; the extra character is the
  // terminator.
  if (name != path) std::memmove(path, name, (Length(name) + 1) * sizeof(WCHAR));
}

LPWSTR WINAPI PathAddBackslashW(LPWSTR path) {
  if (path == nullptr) return nullptr;
  size_t length = Length(path);
  if (length == 0 || path[length - 1] == u'\\') return path + length;
  if (length + 1 >= MAX_PATH) return nullptr;
  path[length] = u'\\';
  path[length + 1] = 0;
  return path + length + 1;
}

LPWSTR WINAPI PathRemoveBackslashW(LPWSTR path) {
  if (path == nullptr) return nullptr;
  size_t length = Length(path);
  if (length == 0) return path;
  if (path[length - 1] == u'\\' && RootLength(std::u16string_view(path, length)) != length) {
    path[length - 1] = 0;
    return path + length - 1;
  }
  return path + length - 1;
}

BOOL WINAPI PathQuoteSpacesW(LPWSTR path) {
  if (path == nullptr) return FALSE;
  size_t length = Length(path);
  if (std::u16string_view(path, length).find(u' ') == std::u16string_view::npos || length + 2 >= MAX_PATH) return FALSE;
  // The text moves up by one to make room for the opening quote. The old terminator is overwritten
  // by the closing quote, so a new one is written after it.
  std::memmove(path + 1, path, length * sizeof(WCHAR));
  path[0] = u'"';
  path[length + 1] = u'"';
  path[length + 2] = 0;
  return TRUE;
}

}  // extern "C"
