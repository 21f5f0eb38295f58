/*
 * Opens streams from Windows mode strings and moves 16-bit characters through them. _wfsopen
 * parses the mode, opens the file with CreateFileW and passes the handle to
 * PelkoOpenStreamOnHandle; the other two openers call it with a fixed share mode. The reading and
 * writing calls ask PelkoStreamModeOf whether a character takes one byte or two and then use fgetc
 * and fwrite, so line ends and Ctrl+Z are handled below them, in the stream.
 */
#include "crt/wstdio.h"

#include <fcntl.h>

#include <cerrno>
#include <string>

#include "crt/stream.h"
#include "kernel/kernel.h"

namespace {

struct ParsedMode {
  int accessFlags = 0;  // O_RDONLY, O_WRONLY or O_RDWR, and O_APPEND
  DWORD disposition = OPEN_EXISTING;
  PelkoStreamMode mode = PelkoStreamMode::Text;
  bool deleteOnClose = false;
};

// Reads a mode such as "a+b" or "w, ccs=UNICODE": the first letter sets access and disposition,
// the letters after it refine them, and the text after the comma picks the encoding. False means
// the mode is not valid; out may then be partly filled and must not be used.
bool ParseMode(const WCHAR* modeText, ParsedMode& out) {
  if (modeText == nullptr) return false;
  std::u16string mode(modeText);
  std::u16string ccs;
  size_t comma = mode.find(u',');
  if (comma != std::u16string::npos) {
    std::u16string rest = mode.substr(comma + 1);
    mode.resize(comma);
    size_t start = rest.find_first_not_of(u' ');
    // Blanks may stand before "ccs=", but anything else after the comma makes the whole mode
    // invalid.
    if (start == std::u16string::npos || rest.compare(start, 4, u"ccs=") != 0) return false;
    ccs = rest.substr(start + 4);
    while (!ccs.empty() && ccs.back() == u' ') ccs.pop_back();
  }
  while (!mode.empty() && mode.back() == u' ') mode.pop_back();
  if (mode.empty()) return false;
  int access;
  switch (mode[0]) {
    case u'r': access = O_RDONLY; out.disposition = OPEN_EXISTING; break;
    case u'w': access = O_WRONLY; out.disposition = CREATE_ALWAYS; break;
    case u'a': access = O_WRONLY | O_APPEND; out.disposition = OPEN_ALWAYS; break;
    default: return false;
  }
  bool plus = false, text = false, binary = false;
  for (size_t i = 1; i < mode.size(); ++i) {
    switch (mode[i]) {
      case u'+': if (plus) return false; plus = true; break;
      case u't': if (text || binary) return false; text = true; break;
      case u'b': if (text || binary) return false; binary = true; break;
      // Replaces CREATE_ALWAYS, so that opening fails when the file exists instead of emptying it.
      case u'x': if (mode[0] != u'w') return false; out.disposition = CREATE_NEW; break;
      case u'D': out.deleteOnClose = true; break;
      case u'c': case u'n': case u'N': case u'S': case u'R': case u'T': case u' ': break;  // hints without effect here
      default: return false;
    }
  }
  // "+" widens the access to both directions but must keep O_APPEND: "a+" becomes O_RDWR |
  // O_APPEND, while "r+" and "w+" both become O_RDWR and differ in their disposition alone.
  out.accessFlags = plus ? (O_RDWR | (access & O_APPEND)) : access;
  out.mode = binary ? PelkoStreamMode::Binary : PelkoStreamMode::Text;
  if (!ccs.empty()) {
    // UTF-8 text streams are not offered: the system keeps its text in UTF-16LE.
    if (binary || (ccs != u"UNICODE" && ccs != u"UTF-16LE")) return false;
    out.mode = PelkoStreamMode::Utf16Text;
  }
  return true;
}

// Several Windows errors share one errno, so a caller cannot tell a sharing violation from missing
// rights: both are EACCES. Codes not listed become EIO.
int ErrnoFromError(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return EACCES;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return EEXIST;
    case ERROR_TOO_MANY_OPEN_FILES: return EMFILE;
    case ERROR_DISK_FULL: return ENOSPC;
    case ERROR_INVALID_PARAMETER:
    case ERROR_INVALID_NAME: return EINVAL;
    default: return EIO;
  }
}

// The flags name what others are denied, the result what they are still allowed, so _SH_DENYWR
// turns into FILE_SHARE_READ. _SH_SECURE lets others read beside a reader and shuts everyone out
// beside a writer.
DWORD ShareModeOf(int shflag, int accessFlags) {
  switch (shflag) {
    case _SH_DENYRW: return 0;
    case _SH_DENYWR: return FILE_SHARE_READ;
    case _SH_DENYRD: return FILE_SHARE_WRITE;
    case _SH_DENYNO: return FILE_SHARE_READ | FILE_SHARE_WRITE;
    default: return (accessFlags & O_ACCMODE) == O_RDONLY ? FILE_SHARE_READ : 0;  // _SH_SECURE
  }
}

// Binary and UTF-16 streams both carry two bytes per character; they differ in the translation
// done below.
bool IsWideUnitStream(FILE* stream) { return PelkoStreamModeOf(stream) != PelkoStreamMode::Text; }

// One wide character of a stream whose mode is known; WEOF at the end.
wint_t ReadUnit(FILE* stream, bool wide) {
  int lo = fgetc(stream);
  if (lo == EOF) return WEOF;
  if (!wide) return (wint_t)lo;
  // The low byte comes first: 0x42 then 0x30 make 0x3042.
  int hi = fgetc(stream);
  if (hi == EOF) return WEOF;  // half a unit at the end of the file is no character
  return (wint_t)(lo | (hi << 8));
}

bool AppendUnit(std::string& bytes, WCHAR c, bool wide) {
  if (wide) {
    bytes.push_back((char)(c & 0xFF));
    bytes.push_back((char)(c >> 8));
    return true;
  }
  // A text stream holds one byte per character, so anything above 0xFF is refused rather than cut
  // down to its low byte.
  if (c > 0xFF) {
    errno = EILSEQ;
    return false;
  }
  bytes.push_back((char)c);
  return true;
}

}  // namespace

FILE* _wfsopen(const WCHAR* filename, const WCHAR* mode, int shflag) {
  ParsedMode parsed;
  if (filename == nullptr || !ParseMode(mode, parsed) ||
      (shflag != _SH_DENYRW && shflag != _SH_DENYWR && shflag != _SH_DENYRD && shflag != _SH_DENYNO &&
       shflag != _SH_SECURE)) {
    errno = EINVAL;
    return nullptr;
  }
  DWORD access = 0;
  if ((parsed.accessFlags & O_ACCMODE) != O_WRONLY) access |= GENERIC_READ;
  if ((parsed.accessFlags & O_ACCMODE) != O_RDONLY) access |= GENERIC_WRITE;
  DWORD attributes = FILE_ATTRIBUTE_NORMAL | (parsed.deleteOnClose ? FILE_FLAG_DELETE_ON_CLOSE : 0);
  HANDLE file = CreateFileW(filename, access, ShareModeOf(shflag, parsed.accessFlags), nullptr, parsed.disposition,
                            attributes, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    // GetLastError must be read before any other system call can replace the code.
    errno = ErrnoFromError(GetLastError());
    return nullptr;
  }
  // The last argument hands the handle over: fclose closes it, and so does the call itself when it
  // fails, so it must not be closed here.
  return PelkoOpenStreamOnHandle(file, parsed.accessFlags, parsed.mode, true);
}

FILE* _wfopen(const WCHAR* filename, const WCHAR* mode) { return _wfsopen(filename, mode, _SH_DENYNO); }

// Unlike _wfopen, which shares the file for reading and writing, this opens with _SH_SECURE.
errno_t _wfopen_s(FILE** pFile, const WCHAR* filename, const WCHAR* mode) {
  if (pFile == nullptr) return EINVAL;
  *pFile = _wfsopen(filename, mode, _SH_SECURE);
  return *pFile == nullptr ? errno : 0;
}

WCHAR* fgetws(WCHAR* str, int n, FILE* stream) {
  if (str == nullptr || n <= 0 || stream == nullptr) {
    errno = EINVAL;
    return nullptr;
  }
  bool wide = IsWideUnitStream(stream);
  int count = 0;
  // One place is kept for the NUL. With n of 1 nothing is read and the result is an empty string,
  // not NULL.
  while (count < n - 1) {
    wint_t c = ReadUnit(stream, wide);
    if (c == WEOF) break;
    str[count++] = (WCHAR)c;
    if (c == u'\n') break;
  }
  str[count] = 0;
  // Nothing read although there was room means the end of the input or an error. A last line
  // without a line feed still counts as a line.
  if (count == 0 && n > 1) return nullptr;
  return ferror(stream) ? nullptr : str;
}

wint_t PelkoFgetwc(FILE* stream) {
  if (stream == nullptr) {
    errno = EINVAL;
    return WEOF;
  }
  return ReadUnit(stream, IsWideUnitStream(stream));
}

int fputws(const WCHAR* str, FILE* stream) {
  if (str == nullptr || stream == nullptr) {
    errno = EINVAL;
    return (int)WEOF;
  }
  bool wide = IsWideUnitStream(stream);
  std::string bytes;
  for (const WCHAR* p = str; *p != 0; ++p) {
    // All characters are converted before the one fwrite below, so a character that cannot be
    // written fails the call with nothing sent to the stream.
    if (!AppendUnit(bytes, *p, wide)) return (int)WEOF;
  }
  if (!bytes.empty() && fwrite(bytes.data(), 1, bytes.size(), stream) != bytes.size()) return (int)WEOF;
  return 0;
}

wint_t fputwc(WCHAR c, FILE* stream) {
  if (stream == nullptr) {
    errno = EINVAL;
    return WEOF;
  }
  std::string bytes;
  if (!AppendUnit(bytes, c, IsWideUnitStream(stream))) return WEOF;
  return fwrite(bytes.data(), 1, bytes.size(), stream) == bytes.size() ? (wint_t)c : WEOF;
}

int vfwprintf(FILE* stream, const WCHAR* format, va_list args) {
  if (stream == nullptr || format == nullptr) {
    errno = EINVAL;
    return -1;
  }
  // Formatting uses up a va_list, and the arguments are needed twice: once without a buffer to
  // learn the length, once to produce the text.
  va_list measure;
  va_copy(measure, args);
  int length = PelkoFormatV(static_cast<WCHAR*>(nullptr), 0, format, measure);
  va_end(measure);
  if (length < 0) {
    errno = EINVAL;
    return -1;
  }
  std::u16string text((size_t)length, u'\0');
  PelkoFormatV(text.data(), text.size(), format, args);
  // A NUL produced by %c goes out as a character, as the Windows library writes it.
  bool wide = IsWideUnitStream(stream);
  std::string bytes;
  for (WCHAR c : text) {
    if (!AppendUnit(bytes, c, wide)) return -1;
  }
  if (!bytes.empty() && fwrite(bytes.data(), 1, bytes.size(), stream) != bytes.size()) return -1;
  // Counts characters, not bytes: five characters on a UTF-16 stream return 5, though ten bytes
  // went to fwrite.
  return length;
}

int PelkoFwprintf(FILE* stream, const WCHAR* format, ...) {
  va_list args;
  va_start(args, format);
  int result = vfwprintf(stream, format, args);
  va_end(args);
  return result;
}

// Positions count bytes of the file, not translated characters: after "A", CR, LF has been read
// from a text stream opened here, _ftelli64 gives 3 though two characters came out.
int _fseeki64(FILE* stream, __int64 offset, int origin) { return fseeko64(stream, offset, origin); }

__int64 _ftelli64(FILE* stream) { return ftello64(stream); }
