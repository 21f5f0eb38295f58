// CMemFile: a file in memory. It either owns a growable buffer (grown in
// steps of nGrowBytes) or works on a caller's buffer: with nGrowBytes 0 the
// caller's buffer is the whole file and cannot grow; otherwise it is the first
// storage, copied into a buffer of the file's own when the file outgrows it
// (the caller's buffer is never reallocated or freed).
#pragma once

#include "mfc/file.h"

class PELKO_API CMemFile : public CFile {
  DECLARE_DYNAMIC(CMemFile)
 public:
  explicit CMemFile(UINT nGrowBytes = 1024);
  CMemFile(BYTE* lpBuffer, UINT nBufferSize, UINT nGrowBytes = 0);
  ~CMemFile() override;

  void Attach(BYTE* lpBuffer, UINT nBufferSize, UINT nGrowBytes = 0);
  // Hands the buffer to the caller (free() it when the file owned it) and empties the file.
  BYTE* Detach();

  // A memory file has no name to open.
  BOOL Open(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError = nullptr) override;
  UINT Read(void* lpBuf, UINT nCount) override;
  // Writing past the end of a file that cannot grow throws CMemoryException*.
  void Write(const void* lpBuf, UINT nCount) override;
  // Positions past the end are allowed; a write there fills the gap with zeros.
  ULONGLONG Seek(LONGLONG lOff, UINT nFrom) override;
  ULONGLONG GetPosition() const override { return m_nPosition; }
  ULONGLONG GetLength() const override { return m_nFileSize; }
  void SetLength(ULONGLONG dwNewLen) override;
  void Flush() override {}
  void Close() override;
  void Abort() override { Close(); }

 protected:
  void GrowTo(size_t nNewCapacity);
  void Release();

  UINT m_nGrowBytes;
  size_t m_nPosition = 0;
  size_t m_nBufferSize = 0;
  size_t m_nFileSize = 0;
  BYTE* m_lpBuffer = nullptr;
  BOOL m_bOwnsBuffer = FALSE;
};
