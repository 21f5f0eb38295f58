/*
 * Reads and edits settings files made of [section] headers and key=value lines. The calls that
 * take a file name load the whole file afresh, scan its lines for the section and key, then copy a
 * result into the caller's buffer or change the lines and replace the file. The encoding found on
 * loading travels with the lines, so saving keeps it. The exported calls take the file lock and
 * the helpers do not, so a change holds it from load to save. The last two functions work on text
 * already in memory and need no lock.
 */
#include "crt/privateprofile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/codepage.h"
#include "base/errors.h"
#include "base/unicode.h"
#include "base/wstring.h"
#include "paths/pathmap.h"

namespace {

enum class Encoding { Ansi, Utf16, Utf8 };

// The lines carry no line endings. A file that does not exist yet starts from these defaults, so
// it is created as ANSI.
struct IniFile {
  Encoding encoding = Encoding::Ansi;
  std::vector<std::u16string> lines;
};

// Reads and writes of the files go one at a time within the process.
std::mutex g_fileLock;

// Strips spaces and tabs only, at both ends; text made of nothing else comes back empty.
std::u16string Trim(std::u16string_view text) {
  size_t first = text.find_first_not_of(u" \t");
  if (first == std::u16string_view::npos) return std::u16string();
  size_t last = text.find_last_not_of(u" \t");
  return std::u16string(text.substr(first, last - first + 1));
}

bool SameName(const std::u16string& a, const WCHAR* b) { return _wcsicmp(a.c_str(), b) == 0; }

// Picks the encoding by the byte order mark and leaves the mark out of the text; bytes without a
// mark are taken as ANSI.
std::u16string Decode(const std::string& bytes, Encoding& encoding) {
  if (bytes.size() >= 2 && (unsigned char)bytes[0] == 0xFF && (unsigned char)bytes[1] == 0xFE) {
    encoding = Encoding::Utf16;
    // An odd last byte is dropped: 7 bytes less the mark leave 5, which make 2 characters.
    std::u16string text((bytes.size() - 2) / 2, u'\0');
    for (size_t i = 0; i < text.size(); ++i) {
      text[i] = (char16_t)((unsigned char)bytes[2 + 2 * i] | ((unsigned char)bytes[3 + 2 * i] << 8));
    }
    return text;
  }
  if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
    encoding = Encoding::Utf8;
    return PelkoUtf8ToUtf16(std::string_view(bytes).substr(3));
  }
  encoding = Encoding::Ansi;
  if (bytes.empty()) return std::u16string();
  // The first call only measures; the second fills a string of exactly that length.
  int length = MultiByteToWideChar(CP_ACP, 0, bytes.data(), (int)bytes.size(), nullptr, 0);
  std::u16string text((size_t)(length > 0 ? length : 0), u'\0');
  if (length > 0) MultiByteToWideChar(CP_ACP, 0, bytes.data(), (int)bytes.size(), text.data(), length);
  return text;
}

// Puts the mark back in front, because Decode knows the encoding by nothing else the next time the
// file is loaded.
std::string Encode(const std::u16string& text, Encoding encoding) {
  switch (encoding) {
    case Encoding::Utf16: {
      std::string bytes = "\xFF\xFE";
      for (char16_t c : text) {
        bytes.push_back((char)(c & 0xFF));
        bytes.push_back((char)(c >> 8));
      }
      return bytes;
    }
    case Encoding::Utf8:
      return "\xEF\xBB\xBF" + PelkoUtf16ToUtf8(text);
    case Encoding::Ansi:
      break;
  }
  if (text.empty()) return std::string();
  int length = WideCharToMultiByte(CP_ACP, 0, text.data(), (int)text.size(), nullptr, 0, nullptr, nullptr);
  std::string bytes((size_t)(length > 0 ? length : 0), '\0');
  if (length > 0) WideCharToMultiByte(CP_ACP, 0, text.data(), (int)text.size(), bytes.data(), length, nullptr, nullptr);
  return bytes;
}

// Far beyond any settings file; a larger one is not read.
constexpr off_t kLargestProfileFile = 16 * 1024 * 1024;

// The bytes of a regular file of at most kLargestProfileFile. Opening does not
// wait for a fifo's writer; a fifo or device is not read.
bool ReadProfileBytes(const std::string& path, std::string& bytes) {
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    SetLastError(PelkoErrorFromErrno(errno));
    return false;
  }
  // Asks about the open descriptor, not the path, so the checks hold for the very file that is
  // read below.
  struct stat st;
  bool ok = fstat(fd, &st) == 0;
  if (!ok) {
    SetLastError(PelkoErrorFromErrno(errno));
  } else if (!S_ISREG(st.st_mode)) {
    ok = false;
    SetLastError(ERROR_ACCESS_DENIED);
  } else if (st.st_size > kLargestProfileFile) {
    ok = false;
    SetLastError(ERROR_NOT_ENOUGH_QUOTA);
  }
  char chunk[64 * 1024];
  while (ok) {
    const ssize_t got = read(fd, chunk, sizeof chunk);
    // A read interrupted by a signal has delivered nothing and is simply tried again.
    if (got < 0 && errno == EINTR) continue;
    if (got == 0) break;
    // It may grow while it is read.
    if (got < 0 || bytes.size() + (size_t)got > (size_t)kLargestProfileFile) {
      SetLastError(got < 0 ? PelkoErrorFromErrno(errno) : ERROR_NOT_ENOUGH_QUOTA);
      ok = false;
    } else {
      bytes.append(chunk, (size_t)got);
    }
  }
  close(fd);
  return ok;
}

// The file's lines; nullopt (with the last error set) when it cannot be read.
std::optional<IniFile> Load(LPCWSTR fileName) {
  std::string bytes;
  if (!ReadProfileBytes(PelkoToNativePath(fileName), bytes)) return std::nullopt;
  IniFile file;
  std::u16string text = Decode(bytes, file.encoding);
  size_t start = 0;
  // A last line without a newline still counts, and a newline at the very end adds no empty line:
  // "a\r\nb" and "a\r\nb\r\n" both give "a" and "b".
  while (start < text.size()) {
    size_t end = text.find(u'\n', start);
    if (end == std::u16string::npos) end = text.size();
    std::u16string line = text.substr(start, end - start);
    // Save adds "\r\n" to each line, so a carriage return left here would be doubled on every
    // rewrite.
    if (!line.empty() && line.back() == u'\r') line.pop_back();
    file.lines.push_back(std::move(line));
    start = end + 1;
  }
  return file;
}

// Replaces the file at once, so a reader never sees half of it.
bool Save(LPCWSTR fileName, const IniFile& file) {
  std::u16string text;
  // Lines that ended in a bare "\n" come out with "\r\n", so one edit changes the endings of the
  // whole file.
  for (const auto& line : file.lines) text += line + u"\r\n";
  std::string bytes = Encode(text, file.encoding);
  std::string native = PelkoToNativePath(fileName);
  // The temporary file sits beside the target because a rename cannot cross file systems. The
  // process id keeps processes apart, and the file lock keeps the threads of one process apart.
  std::string temporary = native + ".pelko-" + std::to_string(getpid());
  int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) {
    DWORD error = PelkoErrorFromErrno(errno);
    // Opening would create a missing file, so "not found" here can only concern the folder, and
    // the error is changed to say so.
    SetLastError(error == ERROR_FILE_NOT_FOUND ? ERROR_PATH_NOT_FOUND : error);
    return false;
  }
  bool written = write(fd, bytes.data(), bytes.size()) == (ssize_t)bytes.size();
  int err = errno;
  written = (close(fd) == 0) && written;
  // The target is touched only by the rename, after the bytes are written and the descriptor
  // closed; on failure the old file stays as it was and the temporary one is removed.
  if (!written || rename(temporary.c_str(), native.c_str()) != 0) {
    if (written) err = errno;
    unlink(temporary.c_str());
    SetLastError(PelkoErrorFromErrno(err));
    return false;
  }
  return true;
}

// The trimmed name in a header line, or nullopt for any other line. "[ Main ] x" gives "Main";
// without a closing bracket the rest of the line is the name.
std::optional<std::u16string> SectionOf(const std::u16string& line) {
  std::u16string text = Trim(line);
  if (text.empty() || text[0] != u'[') return std::nullopt;
  size_t close = text.find(u']');
  return Trim(text.substr(1, close == std::u16string::npos ? std::u16string::npos : close - 1));
}

// A line without an equals sign counts as an entry too. Headers would pass as well, but callers
// only ask about lines inside a section's range, which holds none.
bool IsEntry(const std::u16string& line) {
  std::u16string text = Trim(line);
  return !text.empty() && text[0] != u';';
}

// Without an equals sign, find gives npos and the whole line is the key.
std::u16string KeyOf(const std::u16string& line) { return Trim(line.substr(0, line.find(u'='))); }

// Splits at the first equals sign, so "a = b = c" has the value "b = c". The line "a" gives
// nullopt while "a=" gives an empty string; listing a section depends on that difference.
std::optional<std::u16string> ValueOf(const std::u16string& line) {
  size_t equals = line.find(u'=');
  if (equals == std::u16string::npos) return std::nullopt;
  return Trim(line.substr(equals + 1));
}

// The lines [first, end) holding the entries of the first section of that name.
struct SectionRange {
  size_t header, first, end;
};

// The lines "[A]", "x=1", "[B]" give header 0, first 1, end 2 for A. Names match without regard to
// case, and a later section of the same name is never reached.
std::optional<SectionRange> FindSection(const std::vector<std::u16string>& lines, LPCWSTR appName) {
  for (size_t i = 0; i < lines.size(); ++i) {
    auto name = SectionOf(lines[i]);
    if (!name || !SameName(*name, appName)) continue;
    size_t end = i + 1;
    while (end < lines.size() && !SectionOf(lines[end])) ++end;
    return SectionRange{i, i + 1, end};
  }
  return std::nullopt;
}

// Answers an index into the file's lines, not into the section, so callers can edit that line
// directly. Of duplicate keys the first wins.
std::optional<size_t> FindKey(const IniFile& file, const SectionRange& section, LPCWSTR keyName) {
  for (size_t i = section.first; i < section.end; ++i) {
    if (IsEntry(file.lines[i]) && SameName(KeyOf(file.lines[i]), keyName)) return i;
  }
  return std::nullopt;
}

// A key without an equals sign counts as found with an empty value, so nullopt means only that the
// section or key is absent.
std::optional<std::u16string> LookUp(const IniFile& file, LPCWSTR appName, LPCWSTR keyName) {
  auto section = FindSection(file.lines, appName);
  if (!section) return std::nullopt;
  auto line = FindKey(file, *section, keyName);
  if (!line) return std::nullopt;
  return ValueOf(file.lines[*line]).value_or(std::u16string());
}

// Takes off one matching pair of quotes. The length check keeps a lone quote from being taken for
// both ends.
std::u16string Unquote(const std::u16string& value) {
  if (value.size() >= 2 && (value[0] == u'"' || value[0] == u'\'') && value.back() == value[0]) {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

// The size must be at least 1, or size - 1 would wrap; callers turn 0 away first. "abcd" into 3
// characters stores "ab" and its NUL and returns 2.
DWORD CopyText(const std::u16string& text, LPWSTR out, DWORD size) {
  DWORD n = text.size() < size ? (DWORD)text.size() : size - 1;
  std::copy(text.begin(), text.begin() + n, out);
  out[n] = 0;
  return n;
}

// Lays the items out with a NUL after each and one more at the end; the count returned leaves out
// that last one. "ab" and "c" need 6 characters and return 5. With room for 5, "ab" and its NUL
// are copied, two NULs close the list, and 3 is returned.
DWORD CopyList(const std::vector<std::u16string>& items, LPWSTR out, DWORD size) {
  std::u16string all;
  for (const auto& item : items) {
    all += item;
    all.push_back(u'\0');
  }
  if (all.size() + 1 <= size) {
    std::copy(all.begin(), all.end(), out);
    out[all.size()] = 0;
    // An empty list still ends in two NULs where there is room, for readers that look for the
    // pair.
    if (all.empty() && size >= 2) out[1] = 0;
    return (DWORD)all.size();
  }
  // With room for one character, size - 2 below would wrap around.
  if (size < 2) {
    out[0] = 0;
    return 0;
  }
  std::copy(all.begin(), all.begin() + (size - 2), out);
  out[size - 2] = 0;
  out[size - 1] = 0;
  return size - 2;
}

// For the reading calls every failed load is reported as a missing file. Writing uses Load itself,
// because it must tell a missing file from an unreadable one.
std::optional<IniFile> LoadOrEmpty(LPCWSTR fileName) {
  auto file = Load(fileName);
  if (!file) SetLastError(ERROR_FILE_NOT_FOUND);
  return file;
}

}  // namespace

DWORD WINAPI GetPrivateProfileStringW(LPCWSTR appName, LPCWSTR keyName, LPCWSTR defaultText, LPWSTR returnedString,
                                      DWORD nSize, LPCWSTR fileName) {
  if (returnedString == nullptr || nSize == 0 || fileName == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::lock_guard<std::mutex> lock(g_fileLock);
  // A file that cannot be loaded is treated as empty, so the caller gets the default text or an
  // empty list.
  IniFile file = LoadOrEmpty(fileName).value_or(IniFile{});
  if (appName == nullptr) {
    std::vector<std::u16string> names;
    for (const auto& line : file.lines) {
      if (auto name = SectionOf(line)) names.push_back(*name);
    }
    return CopyList(names, returnedString, nSize);
  }
  if (keyName == nullptr) {
    std::vector<std::u16string> keys;
    if (auto section = FindSection(file.lines, appName)) {
      for (size_t i = section->first; i < section->end; ++i) {
        if (IsEntry(file.lines[i])) keys.push_back(KeyOf(file.lines[i]));
      }
    }
    return CopyList(keys, returnedString, nSize);
  }
  if (auto value = LookUp(file, appName, keyName)) {
    SetLastError(ERROR_SUCCESS);
    return CopyText(Unquote(*value), returnedString, nSize);
  }
  std::u16string fallback = defaultText != nullptr ? defaultText : u"";
  // Drops trailing spaces. For text that is empty or all spaces the search gives npos, and adding
  // 1 makes it 0, so everything is erased.
  fallback.erase(fallback.find_last_not_of(u' ') + 1);
  SetLastError(ERROR_FILE_NOT_FOUND);
  return CopyText(fallback, returnedString, nSize);
}

UINT WINAPI GetPrivateProfileIntW(LPCWSTR appName, LPCWSTR keyName, INT nDefault, LPCWSTR fileName) {
  if (appName == nullptr || keyName == nullptr || fileName == nullptr) return (UINT)nDefault;
  std::optional<std::u16string> value;
  {
    std::lock_guard<std::mutex> lock(g_fileLock);
    auto file = LoadOrEmpty(fileName);
    if (file) value = LookUp(*file, appName, keyName);
  }
  // The default stands in only for an absent key; a key with an empty value gives 0.
  if (!value) return (UINT)nDefault;
  return PelkoProfileNumber(Unquote(*value));
}

DWORD WINAPI GetPrivateProfileSectionW(LPCWSTR appName, LPWSTR returnedString, DWORD nSize, LPCWSTR fileName) {
  if (appName == nullptr || returnedString == nullptr || nSize == 0 || fileName == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::lock_guard<std::mutex> lock(g_fileLock);
  IniFile file = LoadOrEmpty(fileName).value_or(IniFile{});
  std::vector<std::u16string> entries;
  if (auto section = FindSection(file.lines, appName)) {
    for (size_t i = section->first; i < section->end; ++i) {
      if (!IsEntry(file.lines[i])) continue;
      auto value = ValueOf(file.lines[i]);
      // Spaces around the equals sign go, so "a = 1" is listed as "a=1", but quotes stay, unlike
      // in the single-value call. A line without an equals sign is listed as it is.
      entries.push_back(value ? KeyOf(file.lines[i]) + u"=" + *value : Trim(file.lines[i]));
    }
  }
  return CopyList(entries, returnedString, nSize);
}

// A null key removes the whole section and a null string removes one key. Removing what is not
// there succeeds without writing, so no file is created for it.
BOOL WINAPI WritePrivateProfileStringW(LPCWSTR appName, LPCWSTR keyName, LPCWSTR string, LPCWSTR fileName) {
  if (appName == nullptr && keyName == nullptr && string == nullptr) return TRUE;  // nothing is cached
  if (appName == nullptr || fileName == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard<std::mutex> lock(g_fileLock);
  auto loaded = Load(fileName);
  // Only a file that is not there starts empty: one that could not be read is not written over.
  if (!loaded && GetLastError() != ERROR_FILE_NOT_FOUND) return FALSE;
  IniFile file = loaded.value_or(IniFile{});
  auto section = FindSection(file.lines, appName);
  if (keyName == nullptr) {
    if (!section) return TRUE;
    // The range runs from the header to the next header, so comments and blank lines within the
    // section go too.
    file.lines.erase(file.lines.begin() + section->header, file.lines.begin() + section->end);
    return Save(fileName, file);
  }
  auto line = section ? FindKey(file, *section, keyName) : std::nullopt;
  if (string == nullptr) {
    if (!line) return TRUE;
    file.lines.erase(file.lines.begin() + *line);
    return Save(fileName, file);
  }
  if (line) {
    // The key keeps the spelling it has in the file, even when the caller's differs in case.
    file.lines[*line] = KeyOf(file.lines[*line]) + u"=" + string;
  } else if (section) {
    // With "[A]", "x=1", "", "[B]" the end is 3; it steps back over the blank line to 2, so the
    // new key lands right after "x=1".
    size_t at = section->end;
    while (at > section->first && Trim(file.lines[at - 1]).empty()) --at;  // before the blank lines
    file.lines.insert(file.lines.begin() + at, std::u16string(keyName) + u"=" + string);
  } else {
    file.lines.push_back(u"[" + std::u16string(appName) + u"]");
    file.lines.push_back(std::u16string(keyName) + u"=" + string);
  }
  return Save(fileName, file);
}

// Keeps file order and duplicates, so a caller wanting the first match must look from the front.
// Keys without an equals sign get an empty value.
PelkoProfileEntries PelkoProfileSection(const std::vector<std::u16string>& lines, LPCWSTR section) {
  PelkoProfileEntries entries;
  if (auto range = FindSection(lines, section)) {
    for (size_t i = range->first; i < range->end; ++i) {
      if (!IsEntry(lines[i])) continue;
      entries.emplace_back(KeyOf(lines[i]), Unquote(ValueOf(lines[i]).value_or(std::u16string())));
    }
  }
  return entries;
}

// Reads a sign, an optional 0x and then digits up to the first character that is not one: "12abc"
// gives 12, "0x1F" gives 31, and text with no leading number gives 0. Leading spaces are not
// skipped.
UINT PelkoProfileNumber(std::u16string_view text) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
  unsigned base = 10;
  if (i + 1 < text.size() && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
    base = 16;
    i += 2;
  }
  UINT result = 0;
  for (; i < text.size(); ++i) {
    const WCHAR c = text[i];
    unsigned digit;
    if (c >= u'0' && c <= u'9') {
      digit = c - u'0';
    } else if (base == 16 && c >= u'a' && c <= u'f') {
      digit = c - u'a' + 10;
    } else if (base == 16 && c >= u'A' && c <= u'F') {
      digit = c - u'A' + 10;
    } else {
      break;
    }
    // Unsigned arithmetic, so a number too large wraps modulo 2^32.
    result = result * base + digit;
  }
  // A negative number comes back as its two's complement: "-5" gives 4294967291, which reads as -5
  // once cast to INT.
  return negative ? (UINT)(0u - result) : result;
}
