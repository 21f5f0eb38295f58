// The player's small list files (reservations, play list) as lines of text:
// reading that notices bytes which are not text, keeping a damaged original
// aside before anything overwrites it, and saving through a temporary file so
// that a failed save never costs the old file.
#pragma once

#include <afx.h>

#include <string>
#include <vector>

struct ListFileLines {
  BOOL found = FALSE;        // the file exists and was read
  BOOL undecodable = FALSE;  // some bytes were not text in the file's encoding
  std::vector<CString> lines;
};

// Bytes starting with FF FE are UTF-16LE after the mark, any others text in
// code page 932. Lines end at LF; a CR before it is dropped.
ListFileLines DecodeListFileBytes(const std::string& bytes);
// The same of a file; found stays FALSE when it cannot be read.
ListFileLines ReadListFileLines(LPCTSTR path);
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

// Line ends inside one field would split a record: they become spaces.
CString WithoutLineEnds(const CString& text);
BOOL HasLineEnd(const CString& text);
