// CStdioFile: a CFile read and written through a C stream, with the Windows
// C library's text or binary rules (see crt/wstdio.h): typeBinary reads and
// writes UTF-16LE units; text mode (typeText, or neither flag) one byte per
// character with CR LF translated.
#pragma once

#include <cstdio>

#include "mfc/file.h"

class PELKO_API CStdioFile : public CFile {
  DECLARE_DYNAMIC(CStdioFile)
 public:
  CStdioFile();
  explicit CStdioFile(FILE* pOpenStream);  // a stream the caller keeps closing
  // Opens or throws CFileException*.
  CStdioFile(LPCTSTR lpszFileName, UINT nOpenFlags);
  ~CStdioFile() override;

  BOOL Open(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError = nullptr) override;
  // The next line without its LF (a CR before it stays); FALSE at the end of the file.
  virtual BOOL ReadString(CString& rString);
  // Up to nMax - 1 characters, the LF kept; NULL at the end of the file.
  virtual LPTSTR ReadString(LPTSTR lpsz, UINT nMax);
  virtual void WriteString(LPCTSTR lpsz);

  UINT Read(void* lpBuf, UINT nCount) override;
  void Write(const void* lpBuf, UINT nCount) override;
  ULONGLONG Seek(LONGLONG lOff, UINT nFrom) override;
  ULONGLONG GetPosition() const override;
  ULONGLONG GetLength() const override;
  void Flush() override;
  void Close() override;
  void Abort() override;

  FILE* m_pStream;

 private:
  [[noreturn]] void ThrowErrno(int err) const;
};
