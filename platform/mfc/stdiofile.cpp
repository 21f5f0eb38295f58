/*
 * Runs a C stream over the handle that CFile opens, so reads and writes pass through the stream's
 * buffer and its text or binary translation. Open builds the two layers in order, and Close and
 * Abort take them down in reverse. Stream failures are turned from errno into a CFileException.
 */
#include "mfc/stdiofile.h"

#include <fcntl.h>

#include <cerrno>

#include "crt/stream.h"
#include "crt/wstdio.h"

IMPLEMENT_DYNAMIC(CStdioFile, CFile)

CStdioFile::CStdioFile() : m_pStream(nullptr) {}

CStdioFile::CStdioFile(FILE* pOpenStream) : m_pStream(pOpenStream) {}

CStdioFile::CStdioFile(LPCTSTR lpszFileName, UINT nOpenFlags) : CStdioFile() {
  CFileException error;
  if (!Open(lpszFileName, nOpenFlags, &error)) {
    throw new CFileException(error.m_cause, error.m_lOsError, error.m_strFileName);
  }
}

CStdioFile::~CStdioFile() {
  if (m_pStream != nullptr && m_bCloseOnDelete) Abort();
}

void CStdioFile::ThrowErrno(int err) const {
  // A character a text-mode stream cannot hold is no device fault.
  DWORD error = err == EILSEQ ? ERROR_NO_UNICODE_TRANSLATION : PelkoErrorFromErrno(err);
  CFileException::ThrowOsError((LONG)error, m_strFileName);
}

// The handle comes from CFile::Open, so sharing, creation and the errors are
// the kernel's; the stream works on it.
BOOL CStdioFile::Open(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError) {
  // An object opened again first drops its earlier stream and handle.
  if (m_pStream != nullptr) Abort();
  if (!CFile::Open(lpszFileName, nOpenFlags & ~(typeText | typeBinary), pError)) return FALSE;
  // The low two bits hold the access mode; a value that is neither write nor read-write opens the
  // stream for reading.
  int access = (nOpenFlags & 3) == modeWrite ? O_WRONLY : ((nOpenFlags & 3) == modeReadWrite ? O_RDWR : O_RDONLY);
  PelkoStreamMode mode = (nOpenFlags & typeBinary) ? PelkoStreamMode::Binary : PelkoStreamMode::Text;
  m_pStream = PelkoOpenStreamOnHandle(m_hFile, access, mode, false);
  if (m_pStream == nullptr) {
    // errno is read before the cleanup and the last error set after it, since CFile::Abort could
    // change both.
    DWORD error = PelkoErrorFromErrno(errno);
    CFile::Abort();
    if (pError != nullptr) pError->Set(CFileException::OsErrorToException(error), (LONG)error, lpszFileName);
    SetLastError(error);
    return FALSE;
  }
  return TRUE;
}

BOOL CStdioFile::ReadString(CString& rString) {
  rString.Empty();
  bool readSomething = false;
  WCHAR chunk[128];
  // Each call yields at most 127 characters, so a line of 300 and its LF arrives as 127, 127 and
  // 47, and the loop ends at the LF. A last line without an LF ends when fgetws returns null.
  while (fgetws(chunk, 128, m_pStream) != nullptr) {
    readSomething = true;
    rString += chunk;
    if (!rString.IsEmpty() && rString[rString.GetLength() - 1] == u'\n') break;
  }
  if (!readSomething && ferror(m_pStream)) {
    // errno is saved before clearerr, and the flag is cleared so that a later read does not report
    // this error again.
    int err = errno;
    clearerr(m_pStream);
    ThrowErrno(err);
  }
  if (!rString.IsEmpty() && rString[rString.GetLength() - 1] == u'\n') rString.Truncate(rString.GetLength() - 1);
  // A blank line gives TRUE with an empty string, which tells it from the end of the file.
  return readSomething;
}

LPTSTR CStdioFile::ReadString(LPTSTR lpsz, UINT nMax) {
  LPTSTR result = fgetws(lpsz, (int)nMax, m_pStream);
  if (result == nullptr && ferror(m_pStream)) {
    int err = errno;
    clearerr(m_pStream);
    ThrowErrno(err);
  }
  return result;
}

void CStdioFile::WriteString(LPCTSTR lpsz) {
  if (fputws(lpsz, m_pStream) != 0) ThrowErrno(errno);
}

UINT CStdioFile::Read(void* lpBuf, UINT nCount) {
  if (nCount == 0) return 0;
  size_t n = fread(lpBuf, 1, nCount, m_pStream);
  // Bytes read before an error are returned as a short count; only a read that got nothing throws.
  if (n == 0 && ferror(m_pStream)) {
    int err = errno;
    clearerr(m_pStream);
    ThrowErrno(err);
  }
  return (UINT)n;
}

void CStdioFile::Write(const void* lpBuf, UINT nCount) {
  if (fwrite(lpBuf, 1, nCount, m_pStream) != nCount) ThrowErrno(errno);
}

ULONGLONG CStdioFile::Seek(LONGLONG lOff, UINT nFrom) {
  if (nFrom > end) AfxThrowInvalidArgException();
  if (_fseeki64(m_pStream, lOff, (int)nFrom) != 0) {
    AfxThrowFileException(CFileException::badSeek, ERROR_NEGATIVE_SEEK, m_strFileName);
  }
  return (ULONGLONG)_ftelli64(m_pStream);
}

ULONGLONG CStdioFile::GetPosition() const {
  __int64 position = _ftelli64(m_pStream);
  if (position < 0) ThrowErrno(errno);
  return (ULONGLONG)position;
}

// Measures by seeking to the end and then back, so the caller's position is kept.
ULONGLONG CStdioFile::GetLength() const {
  __int64 position = _ftelli64(m_pStream);
  if (position < 0 || _fseeki64(m_pStream, 0, SEEK_END) != 0) ThrowErrno(errno);
  __int64 length = _ftelli64(m_pStream);
  _fseeki64(m_pStream, position, SEEK_SET);
  return (ULONGLONG)length;
}

void CStdioFile::Flush() {
  if (m_pStream != nullptr && fflush(m_pStream) != 0) ThrowErrno(errno);
}

void CStdioFile::Close() {
  int closed = 0;
  int err = 0;
  if (m_pStream != nullptr) {
    // The stream closes first because fclose may still have buffered output to write through the
    // handle.
    closed = fclose(m_pStream);
    err = errno;
  }
  m_pStream = nullptr;
  // Copied before CFile::Close so that the exception can still name the file. The throw waits
  // until both layers are closed.
  CString name = m_strFileName;
  CFile::Close();
  if (closed != 0) CFileException::ThrowOsError((LONG)PelkoErrorFromErrno(err), name);
}

void CStdioFile::Abort() {
  if (m_pStream != nullptr && m_bCloseOnDelete) fclose(m_pStream);
  m_pStream = nullptr;
  CFile::Abort();
}
