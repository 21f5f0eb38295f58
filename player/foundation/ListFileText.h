// The player's small list files (reservations, play list) as lines of text:
// reading that notices bytes which are not text, keeping a damaged original
// aside before anything overwrites it, and saving through a temporary file so
// that a failed save never costs the old file.
#pragma once

#include <afx.h>

#include <string>
#include <vector>

// How reading a file from outside went. Only regular files are read, and
// only up to a size that fits what they hold: a fifo, a device or a file
// without end would hang or fill the player.
enum class OutsideFileRead { kRead, kMissing, kNotAFile, kTooLarge, kUnreadable };

// The whole of a regular file of at most maxBytes.
OutsideFileRead ReadOutsideFile(LPCTSTR path, size_t maxBytes, std::string& bytes);

struct ListFileLines {
  OutsideFileRead read = OutsideFileRead::kMissing;
  BOOL undecodable = FALSE;  // some bytes were not text in the file's encoding
  std::vector<CString> lines;
};

// Bytes starting with FF FE are UTF-16LE after the mark, bytes starting with
// EF BB BF UTF-8 after it, any others text in code page 932. Lines end at LF;
// a CR before it is dropped.
ListFileLines DecodeListFileBytes(const std::string& bytes);
// The same of a file of at most maxBytes.
ListFileLines ReadListFileLines(LPCTSTR path, size_t maxBytes);
// The whole file; FALSE when it cannot be read or holds more than maxBytes.
BOOL ReadListFileBytes(LPCTSTR path, size_t maxBytes, std::string& bytes);

// The bytes of a list file: the byte-order mark, then the text as UTF-16LE.
std::string ListFileBytes(const CString& text);

// Writes the byte-order mark and the text as UTF-16LE into a temporary file
// beside path, then puts it in path's place. FALSE leaves path as it was.
BOOL SaveListFileText(LPCTSTR path, const CString& text);

// Copies path unchanged to "<path>.damaged-YYYYMMDD-HHMMSS" (a free name,
// never an older copy's) and returns that name; empty when no copy was made.
CString KeepDamagedListFile(LPCTSTR path);

// Moves a list file that is no file to read (a fifo, a device, a link to
// one, or one too large) to "<path>.unread-YYYYMMDD-HHMMSS" (a free name), so
// that the next save does not write over it; empty when it could not be moved.
CString MoveUnreadListFileAside(LPCTSTR path);

// Line ends inside one field would split a record: they become spaces.
CString WithoutLineEnds(const CString& text);
BOOL HasLineEnd(const CString& text);
