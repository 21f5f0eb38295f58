/*
 * Moves small text files between disk and strings. Reading fetches the bytes within a size limit,
 * then picks an encoding by the byte-order mark, flags damage and splits the text into lines;
 * ListFileLines carries both the read outcome and the damage flag. Saving writes marked UTF-16LE
 * to a side file and renames it over the old one. The two functions that put an original aside
 * share one search for a free stamped name, and have to run before a save replaces that original.
 */
#include "ListFileText.h"

#include <cstdint>
#include <functional>
#include <string>

namespace {

// A fixed code page, not the system's own, so the same bytes give the same text on every machine.
constexpr UINT kAnsiCodePage = 932;

// Opening does not wait for a fifo's writer (the layer opens without
// waiting); what is not a regular file is then left unread.
OutsideFileRead ReadAllBytes(LPCTSTR path, std::string& bytes, size_t maxBytes) {
  HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    // A list that does not exist is told apart from one that exists but cannot be opened.
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? OutsideFileRead::kMissing
                                                                           : OutsideFileRead::kUnreadable;
  }
  LARGE_INTEGER size{};
  OutsideFileRead result = OutsideFileRead::kRead;
  if (GetFileType(file) != FILE_TYPE_DISK) {
    result = OutsideFileRead::kNotAFile;
  } else if (!GetFileSizeEx(file, &size)) {
    result = OutsideFileRead::kUnreadable;
  } else if ((ULONGLONG)size.QuadPart > maxBytes) {
    result = OutsideFileRead::kTooLarge;
  }
  char chunk[64 * 1024];
  DWORD got = 0;
  // The size is checked again as it is read: the file may grow meanwhile.
  while (result == OutsideFileRead::kRead) {
    if (!ReadFile(file, chunk, sizeof chunk, &got, nullptr)) {
      result = OutsideFileRead::kUnreadable;
    } else if (got == 0) {
      break;
    } else if (bytes.size() + got > maxBytes) {
      // Checked before appending, so bytes never outgrows the limit. With a limit of 100000, a
      // first chunk of 65536 fits and a second of 34464 just fits; one byte more is too large.
      result = OutsideFileRead::kTooLarge;
    } else {
      bytes.append(chunk, got);
    }
  }
  CloseHandle(file);
  // A partly read file is never handed on.
  if (result != OutsideFileRead::kRead) bytes.clear();
  return result;
}

// UTF-16LE after the mark: an odd last byte or a lone surrogate is damage.
std::u16string DecodeUtf16(const std::string& bytes, BOOL& undecodable) {
  std::u16string text;
  text.reserve(bytes.size() / 2);
  // Starts behind the two-byte mark, low byte first: 42 30 becomes 0x3042. The BYTE casts keep
  // bytes from 0x80 up from being sign-extended into the other half.
  for (size_t i = 2; i + 1 < bytes.size(); i += 2) text.push_back((char16_t)((BYTE)bytes[i] | ((BYTE)bytes[i + 1] << 8)));
  if (bytes.size() % 2 != 0) undecodable = TRUE;
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    // A proper pair is stepped over whole. Otherwise only the lone unit is replaced and the next
    // is judged by itself: D83D 0041 becomes FFFD 0041.
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      ++i;
    } else if (unit >= 0xD800 && unit <= 0xDFFF) {
      undecodable = TRUE;
      text[i] = 0xFFFD;
    }
  }
  return text;
}

// Bytes in a code page; those that are no text in it are damage.
std::u16string DecodeCodePage(UINT codePage, const char* bytes, size_t size, BOOL& undecodable) {
  // The conversion reports failure for a length of zero, which would flag an empty file as
  // damaged.
  if (size == 0) return {};
  const int length = (int)size;
  // The strict pass only detects damage. The passes below are lenient, so a damaged file still
  // yields what text it has.
  if (MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes, length, nullptr, 0) <= 0) undecodable = TRUE;
  const int needed = MultiByteToWideChar(codePage, 0, bytes, length, nullptr, 0);
  std::u16string text(needed > 0 ? (size_t)needed : 0, u'\0');
  if (needed > 0) MultiByteToWideChar(codePage, 0, bytes, length, text.data(), needed);
  return text;
}

// The text the bytes hold: a byte-order mark names its encoding (and is no
// part of the text), bytes without one are in the ANSI code page.
std::u16string DecodeText(const std::string& bytes, BOOL& undecodable) {
  if (bytes.size() >= 2 && (BYTE)bytes[0] == 0xFF && (BYTE)bytes[1] == 0xFE) return DecodeUtf16(bytes, undecodable);
  if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0)
    return DecodeCodePage(CP_UTF8, bytes.data() + 3, bytes.size() - 3, undecodable);
  return DecodeCodePage(kAnsiCodePage, bytes.data(), bytes.size(), undecodable);
}

bool WriteAll(HANDLE file, const void* data, size_t size) {
  const char* at = static_cast<const char*>(data);
  while (size > 0) {
    // A write may take fewer bytes than asked, so the rest is tried again; one that takes none
    // counts as failure, or the loop would not end.
    DWORD written = 0;
    if (!WriteFile(file, at, (DWORD)size, &written, nullptr) || written == 0) return false;
    at += written;
    size -= written;
  }
  return true;
}

}  // namespace

OutsideFileRead ReadOutsideFile(LPCTSTR path, size_t maxBytes, std::string& bytes) {
  // Cleared first, so no outcome leaves an earlier file's bytes behind.
  bytes.clear();
  if (path == nullptr || path[0] == 0) return OutsideFileRead::kMissing;
  return ReadAllBytes(path, bytes, maxBytes);
}

ListFileLines ReadListFileLines(LPCTSTR path, size_t maxBytes) {
  std::string bytes;
  const OutsideFileRead read = ReadOutsideFile(path, maxBytes, bytes);
  ListFileLines lines = read == OutsideFileRead::kRead ? DecodeListFileBytes(bytes) : ListFileLines();
  // Set last, because a default ListFileLines says kMissing whatever the real reason was.
  lines.read = read;
  return lines;
}

BOOL ReadListFileBytes(LPCTSTR path, size_t maxBytes, std::string& bytes) {
  return ReadOutsideFile(path, maxBytes, bytes) == OutsideFileRead::kRead;
}

ListFileLines DecodeListFileBytes(const std::string& bytes) {
  ListFileLines result;
  result.read = OutsideFileRead::kRead;
  const std::u16string text = DecodeText(bytes, result.undecodable);
  size_t begin = 0;
  // "a\r\nb" gives "a" and "b". A final LF adds no empty line after it, but an empty line in the
  // middle is kept.
  while (begin < text.size()) {
    size_t end = text.find(u'\n', begin);
    const bool lastLine = end == std::u16string::npos;
    if (lastLine) end = text.size();
    size_t length = end - begin;
    if (length > 0 && text[begin + length - 1] == u'\r') --length;
    result.lines.emplace_back(text.data() + begin, (int)length);
    begin = lastLine ? end : end + 1;
  }
  return result;
}

std::string ListFileBytes(const CString& text) {
  std::string bytes{'\xFF', '\xFE'};
  bytes.reserve(2 + (size_t)text.GetLength() * 2);
  for (int i = 0; i < text.GetLength(); ++i) {
    bytes.push_back((char)(text[i] & 0xFF));
    bytes.push_back((char)(text[i] >> 8));
  }
  return bytes;
}

BOOL SaveListFileText(LPCTSTR path, const CString& text) {
  if (path == nullptr) return FALSE;
  // Beside the target, so the final move is a rename within one directory.
  const CString temporary = CString(path) + u".saving";
  HANDLE file = CreateFileW(temporary, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return FALSE;
  const std::string bytes = ListFileBytes(text);
  // Flushed before the move, so the old file is not given up for data that is still only cached.
  const bool written = WriteAll(file, bytes.data(), bytes.size()) && FlushFileBuffers(file);
  // The handle was opened without sharing, so it has to be closed before the file can be moved.
  const bool closed = CloseHandle(file) != FALSE;
  if (written && closed && MoveFileExW(temporary, path, MOVEFILE_REPLACE_EXISTING)) return TRUE;
  DeleteFileW(temporary);
  return FALSE;
}

namespace {

// "<path>.<tag>-YYYYMMDD-HHMMSS", then "-1", "-2" ... until keep takes a free one.
CString KeepUnderStampedName(LPCTSTR path, const WCHAR* tag, const std::function<BOOL(const CString&)>& keep) {
  if (path == nullptr) return CString();
  SYSTEMTIME now{};
  GetLocalTime(&now);
  CString base;
  base.Format(u"%s.%s-%04d%02d%02d-%02d%02d%02d", path, tag, now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute,
              now.wSecond);
  for (int attempt = 0; attempt < 100; ++attempt) {
    CString candidate = base;
    if (attempt > 0) candidate.AppendFormat(u"-%d", attempt);
    // keep must fail on a taken name and leave the reason in GetLastError. Trying the operation
    // itself leaves no gap between finding a name free and using it. Any other error would hit the
    // next name too, so the search stops.
    if (keep(candidate)) return candidate;
    if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  return CString();
}

}  // namespace

CString KeepDamagedListFile(LPCTSTR path) {
  // TRUE makes the copy fail if the name exists, which is what moves the search on to the next
  // name.
  return KeepUnderStampedName(path, u"damaged", [&](const CString& copy) { return CopyFileW(path, copy, TRUE); });
}

CString MoveUnreadListFileAside(LPCTSTR path) {
  // Without MOVEFILE_REPLACE_EXISTING a taken name is an error, as the search needs.
  return KeepUnderStampedName(path, u"unread", [&](const CString& aside) { return MoveFileExW(path, aside, 0); });
}

CString WithoutLineEnds(const CString& text) {
  CString cleaned = text;
  // Each character is replaced singly, so a CR LF pair becomes two spaces and the length stays the
  // same.
  cleaned.Replace(u'\r', u' ');
  cleaned.Replace(u'\n', u' ');
  return cleaned;
}

BOOL HasLineEnd(const CString& text) { return text.FindOneOf(u"\r\n") >= 0; }
