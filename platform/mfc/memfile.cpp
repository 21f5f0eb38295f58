/*
 * Keeps a file's bytes in one heap or caller-supplied buffer and tracks its capacity, length and
 * position. Write and SetLength first call GrowTo, which makes the capacity suffice or throws, and
 * then update length and position, so a failed growth leaves the file as it was. Release frees an
 * owned buffer and zeroes the state; Attach, Close and the destructor go through it.
 */
#include "mfc/memfile.h"

#include <cstdlib>
#include <cstring>
#include <vector>

IMPLEMENT_DYNAMIC(CMemFile, CFile)

CMemFile::CMemFile(UINT nGrowBytes) : m_nGrowBytes(nGrowBytes) {}

CMemFile::CMemFile(BYTE* lpBuffer, UINT nBufferSize, UINT nGrowBytes) : m_nGrowBytes(nGrowBytes) {
  Attach(lpBuffer, nBufferSize, nGrowBytes);
}

CMemFile::~CMemFile() { Release(); }

void CMemFile::Release() {
  if (m_bOwnsBuffer) std::free(m_lpBuffer);
  m_lpBuffer = nullptr;
  m_bOwnsBuffer = FALSE;
  m_nBufferSize = m_nFileSize = m_nPosition = 0;
}

void CMemFile::Attach(BYTE* lpBuffer, UINT nBufferSize, UINT nGrowBytes) {
  Release();
  m_lpBuffer = lpBuffer;
  m_nBufferSize = lpBuffer != nullptr ? nBufferSize : 0;
  m_nGrowBytes = nGrowBytes;
  // A buffer that cannot grow counts as existing content, so the length is its full size; a
  // growable one starts as an empty file.
  m_nFileSize = nGrowBytes == 0 ? m_nBufferSize : 0;
}

BYTE* CMemFile::Detach() {
  BYTE* buffer = m_lpBuffer;
  m_lpBuffer = nullptr;
  m_bOwnsBuffer = FALSE;
  m_nBufferSize = m_nFileSize = m_nPosition = 0;
  return buffer;
}

BOOL CMemFile::Open(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError) {
  if (pError != nullptr) pError->Set(CFileException::genericException, ERROR_NOT_SUPPORTED, lpszFileName);
  SetLastError(ERROR_NOT_SUPPORTED);
  return FALSE;
}

void CMemFile::GrowTo(size_t nNewCapacity) {
  if (nNewCapacity <= m_nBufferSize) return;
  if (m_nGrowBytes == 0) AfxThrowMemoryException();
  // Rounds up to a multiple of the step: 1025 bytes with a step of 1024 give 2048.
  size_t capacity = (nNewCapacity + m_nGrowBytes - 1) / m_nGrowBytes * m_nGrowBytes;
  BYTE* grown;
  if (m_bOwnsBuffer) {
    grown = static_cast<BYTE*>(std::realloc(m_lpBuffer, capacity));
  } else {
    grown = static_cast<BYTE*>(std::malloc(capacity));
    if (grown != nullptr && m_nFileSize > 0) std::memcpy(grown, m_lpBuffer, m_nFileSize);
  }
  // A failed realloc leaves the old block valid, and the members are still unchanged when this
  // throws.
  if (grown == nullptr) AfxThrowMemoryException();
  m_lpBuffer = grown;
  m_nBufferSize = capacity;
  m_bOwnsBuffer = TRUE;
}

UINT CMemFile::Read(void* lpBuf, UINT nCount) {
  // A position past the end must stop here, or the unsigned subtraction below would wrap.
  if (m_nPosition >= m_nFileSize || nCount == 0) return 0;
  size_t n = m_nFileSize - m_nPosition;
  if (n > nCount) n = nCount;
  std::memcpy(lpBuf, m_lpBuffer + m_nPosition, n);
  m_nPosition += n;
  return (UINT)n;
}

void CMemFile::Write(const void* lpBuf, UINT nCount) {
  if (nCount == 0) return;
  size_t end = m_nPosition + nCount;
  std::vector<BYTE> copy;
  const BYTE* source = static_cast<const BYTE*>(lpBuf);
  if (end > m_nBufferSize && source >= m_lpBuffer && source < m_lpBuffer + m_nBufferSize) {
    // The data lies in the buffer about to move: keep it before growing.
    copy.assign(source, source + nCount);
    lpBuf = copy.data();
  }
  GrowTo(end);
  // A Seek past the end left a gap: with length 10 and position 16, bytes 10 to 15 are cleared
  // before the data lands at 16.
  if (m_nPosition > m_nFileSize) std::memset(m_lpBuffer + m_nFileSize, 0, m_nPosition - m_nFileSize);
  std::memmove(m_lpBuffer + m_nPosition, lpBuf, nCount);
  m_nPosition = end;
  if (end > m_nFileSize) m_nFileSize = end;
}

ULONGLONG CMemFile::Seek(LONGLONG lOff, UINT nFrom) {
  LONGLONG base;
  switch (nFrom) {
    case begin: base = 0; break;
    case current: base = (LONGLONG)m_nPosition; break;
    case end: base = (LONGLONG)m_nFileSize; break;
    default: AfxThrowInvalidArgException();
  }
  if (base + lOff < 0) AfxThrowFileException(CFileException::badSeek, ERROR_NEGATIVE_SEEK);
  m_nPosition = (size_t)(base + lOff);
  return m_nPosition;
}

void CMemFile::SetLength(ULONGLONG dwNewLen) {
  GrowTo((size_t)dwNewLen);
  // Shrinking keeps old bytes in the buffer, so a later extension has to clear them.
  if (dwNewLen > m_nFileSize) std::memset(m_lpBuffer + m_nFileSize, 0, (size_t)dwNewLen - m_nFileSize);
  m_nFileSize = (size_t)dwNewLen;
  if (m_nPosition > m_nFileSize) m_nPosition = m_nFileSize;
}

void CMemFile::Close() { Release(); }
