/*
 * Wraps a Win32 file handle in an object that reports most failures as thrown CFileException
 * pointers. Open translates the MFC flags into CreateFileW arguments and, unlike the constructor
 * built on it, answers FALSE instead of throwing. The handle, the ownership flag and the full path
 * are set together on success and cleared together by Close and Abort. Reading, writing and
 * seeking share the system's file pointer, so their order matters.
 */
#include "mfc/file.h"

#include <vector>

IMPLEMENT_DYNAMIC(CFile, CObject)

const HANDLE CFile::hFileNull = INVALID_HANDLE_VALUE;

namespace {

CString FullPath(LPCTSTR name) {
  // With no buffer the call answers the size needed including the terminator, so the vector fits
  // exactly.
  DWORD needed = GetFullPathNameW(name, 0, nullptr, nullptr);
  if (needed == 0) return CString(name);
  std::vector<WCHAR> buffer(needed);
  if (GetFullPathNameW(name, needed, buffer.data(), nullptr) == 0) return CString(name);
  return CString(buffer.data());
}

CTime TimeOf(const FILETIME& time) {
  // An all-zero FILETIME means the file system records no such time, and becomes an empty CTime.
  if (time.dwLowDateTime == 0 && time.dwHighDateTime == 0) return CTime();
  return CTime(time);
}

}  // namespace

CFile::CFile() : m_hFile(hFileNull), m_bCloseOnDelete(FALSE) {}

// An attached handle stays the caller's: the destructor leaves it open, though Close and Abort do
// close it.
CFile::CFile(HANDLE hFile) : m_hFile(hFile), m_bCloseOnDelete(FALSE) {}

CFile::CFile(LPCTSTR lpszFileName, UINT nOpenFlags) : CFile() {
  CFileException error;
  if (!Open(lpszFileName, nOpenFlags, &error)) {
    // The local record dies with this scope, so its contents move to a heap exception that the
    // catcher can Delete.
    throw new CFileException(error.m_cause, error.m_lOsError, error.m_strFileName);
  }
}

CFile::~CFile() {
  if (m_hFile != hFileNull && m_bCloseOnDelete) Abort();
}

BOOL CFile::Open(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError) {
  // Reopening drops the current file first, so a failed Open leaves the object without a file.
  if (m_hFile != hFileNull) Abort();
  DWORD access;
  switch (nOpenFlags & 3) {
    case modeRead: access = GENERIC_READ; break;
    case modeWrite: access = GENERIC_WRITE; break;
    case modeReadWrite: access = GENERIC_READ | GENERIC_WRITE; break;
    default:
      if (pError != nullptr) pError->Set(CFileException::genericException, ERROR_INVALID_PARAMETER, lpszFileName);
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
  }
  DWORD share;
  switch (nOpenFlags & 0x70) {
    case shareDenyWrite: share = FILE_SHARE_READ; break;
    case shareDenyRead: share = FILE_SHARE_WRITE; break;
    case shareDenyNone: share = FILE_SHARE_READ | FILE_SHARE_WRITE; break;
    default: share = 0; break;  // compatibility and exclusive
  }
  DWORD disposition = OPEN_EXISTING;
  // modeCreate alone empties an existing file; with modeNoTruncate an existing file keeps its
  // contents and a missing one is made. Without modeCreate the file must exist.
  if (nOpenFlags & modeCreate) disposition = (nOpenFlags & modeNoTruncate) ? OPEN_ALWAYS : CREATE_ALWAYS;
  DWORD attributes = FILE_ATTRIBUTE_NORMAL;
  if (nOpenFlags & osWriteThrough) attributes |= FILE_FLAG_WRITE_THROUGH;
  if (nOpenFlags & osRandomAccess) attributes |= FILE_FLAG_RANDOM_ACCESS;
  if (nOpenFlags & osSequentialScan) attributes |= FILE_FLAG_SEQUENTIAL_SCAN;

  SECURITY_ATTRIBUTES security{sizeof(SECURITY_ATTRIBUTES), nullptr, (nOpenFlags & modeNoInherit) ? FALSE : TRUE};
  HANDLE handle = CreateFileW(lpszFileName, access, share, &security, disposition, attributes, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    // Saved before the exception record is filled, since that work may change the thread's last
    // error, and restored for the caller afterwards.
    DWORD error = GetLastError();
    if (pError != nullptr) pError->Set(CFileException::OsErrorToException(error), (LONG)error, lpszFileName);
    SetLastError(error);
    return FALSE;
  }
  m_hFile = handle;
  m_bCloseOnDelete = TRUE;
  // The full path keeps naming the same file after the current directory changes.
  m_strFileName = FullPath(lpszFileName);
  return TRUE;
}

void CFile::ThrowLastError() const { CFileException::ThrowOsError((LONG)GetLastError(), m_strFileName); }

UINT CFile::Read(void* lpBuf, UINT nCount) {
  if (nCount == 0) return 0;
  DWORD read = 0;
  if (!ReadFile(m_hFile, lpBuf, nCount, &read, nullptr)) ThrowLastError();
  // Fewer bytes than asked for, down to 0 at the end of the file, is not an error.
  return read;
}

void CFile::Write(const void* lpBuf, UINT nCount) {
  if (nCount == 0) return;
  DWORD written = 0;
  if (!WriteFile(m_hFile, lpBuf, nCount, &written, nullptr)) ThrowLastError();
  // A write can succeed yet be short; that is reported as a full disk.
  if (written < nCount) AfxThrowFileException(CFileException::diskFull, ERROR_DISK_FULL, m_strFileName);
}

ULONGLONG CFile::Seek(LONGLONG lOff, UINT nFrom) {
  // nFrom goes to SetFilePointerEx unchanged as the move method, so larger values are refused
  // first.
  if (nFrom > end) AfxThrowInvalidArgException();
  LARGE_INTEGER distance;
  distance.QuadPart = lOff;
  LARGE_INTEGER position;
  if (!SetFilePointerEx(m_hFile, distance, &position, nFrom)) ThrowLastError();
  return (ULONGLONG)position.QuadPart;
}

ULONGLONG CFile::GetPosition() const {
  LARGE_INTEGER zero;
  zero.QuadPart = 0;
  LARGE_INTEGER position;
  if (!SetFilePointerEx(m_hFile, zero, &position, FILE_CURRENT)) ThrowLastError();
  return (ULONGLONG)position.QuadPart;
}

ULONGLONG CFile::GetLength() const {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(m_hFile, &size)) ThrowLastError();
  return (ULONGLONG)size.QuadPart;
}

void CFile::SetLength(ULONGLONG dwNewLen) {
  // SetEndOfFile cuts or extends at the file pointer, so the position is left at the new end.
  Seek((LONGLONG)dwNewLen, begin);
  if (!SetEndOfFile(m_hFile)) ThrowLastError();
}

void CFile::Flush() {
  if (m_hFile == hFileNull) return;
  if (!FlushFileBuffers(m_hFile)) ThrowLastError();
}

void CFile::Close() {
  BOOL closed = TRUE;
  if (m_hFile != hFileNull) closed = CloseHandle(m_hFile);
  // Error and name are taken before the members are reset, and the reset comes before the throw,
  // so a failed close is not tried again by the destructor.
  DWORD error = GetLastError();
  CString name = m_strFileName;
  m_hFile = hFileNull;
  m_bCloseOnDelete = FALSE;
  m_strFileName.Empty();
  if (!closed) CFileException::ThrowOsError((LONG)error, name);
}

void CFile::Abort() {
  if (m_hFile != hFileNull) CloseHandle(m_hFile);
  m_hFile = hFileNull;
  m_bCloseOnDelete = FALSE;
  m_strFileName.Empty();
}

CString CFile::GetFileName() const {
  int cut = -1;
  for (int i = 0; i < m_strFileName.GetLength(); ++i) {
    if (m_strFileName[i] == u'\\' || m_strFileName[i] == u'/' || m_strFileName[i] == u':') cut = i;
  }
  // For C:\a\b.txt the last separator is at 4, so the name starts at 5; with none, cut stays -1
  // and the whole string is answered.
  return m_strFileName.Mid(cut + 1);
}

CString CFile::GetFileTitle() const {
  CString name = GetFileName();
  int dot = name.ReverseFind(u'.');
  // Only the last extension goes: a.tar.gz gives a.tar.
  return dot < 0 ? name : name.Left(dot);
}

void CFile::Rename(LPCTSTR lpszOldName, LPCTSTR lpszNewName) {
  if (!MoveFileW(lpszOldName, lpszNewName)) CFileException::ThrowOsError((LONG)GetLastError(), lpszOldName);
}

void CFile::Remove(LPCTSTR lpszFileName) {
  if (!DeleteFileW(lpszFileName)) CFileException::ThrowOsError((LONG)GetLastError(), lpszFileName);
}

BOOL CFile::GetStatus(LPCTSTR lpszFileName, CFileStatus& rStatus) {
  if (lpszFileName == nullptr) return FALSE;
  DWORD length = GetFullPathNameW(lpszFileName, _MAX_PATH, rStatus.m_szFullName, nullptr);
  // A length at or above _MAX_PATH is the size that would have been needed, not a written path.
  if (length == 0 || length >= _MAX_PATH) {
    rStatus.m_szFullName[0] = 0;
    return FALSE;
  }
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(lpszFileName, GetFileExInfoStandard, &data)) return FALSE;
  rStatus.m_attribute = (BYTE)data.dwFileAttributes;
  rStatus.m_padding = 0;
  // The high half counts units of 4 GiB: high 1 and low 5 give 4294967301.
  rStatus.m_size = ((ULONGLONG)data.nFileSizeHigh << 32) | data.nFileSizeLow;
  try {
    rStatus.m_ctime = TimeOf(data.ftCreationTime);
    rStatus.m_atime = TimeOf(data.ftLastAccessTime);
    rStatus.m_mtime = TimeOf(data.ftLastWriteTime);
  } catch (CInvalidArgException* e) {
    e->Delete();  // a time CTime cannot hold
    return FALSE;
  }
  return TRUE;
}

BOOL CFile::GetStatus(CFileStatus& rStatus) const {
  // An object made from a bare handle has no name to query, so it answers FALSE.
  if (m_hFile == hFileNull || m_strFileName.IsEmpty()) return FALSE;
  return GetStatus(m_strFileName, rStatus);
}
