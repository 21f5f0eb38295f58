// CUnicodeFile: the reader of the system's text files. Files that start with
// the UTF-16LE byte-order mark are read as UTF-16 with LF line ends; any
// other file is ANSI text in the thread's code page.
#pragma once

#include <afx.h>

class CUnicodeFile : public CStdioFile {
  DECLARE_DYNAMIC(CUnicodeFile)
 public:
  CUnicodeFile();
  ~CUnicodeFile() override;

  BOOL Open(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError = nullptr) override;
  BOOL ReadString(CString& rString) override;
  using CStdioFile::ReadString;

  // The next line of a UTF-16 file converted to ANSI into buffer (maxChars
  // bytes at most, terminator included); NULL when nothing was read or no
  // file is open. An ANSI file leaves the buffer untouched.
  virtual char* ReadLineToAnsi(char* buffer, UINT maxChars);

  BOOL IsUnicode() const { return m_bUnicode; }

 private:
  BOOL ReadAnsiLine(CString& rString);

  BOOL m_bUnicode;
};
