/*
 * Searches a folder one match ahead of its caller. FindFile fetches the first match into m_next;
 * FindNextFile moves a waiting match to m_found, which the getters read, and then fetches another.
 * So FindNextFile must run once before the getters are used.
 */
#include "mfc/filefind.h"

CFileFind::CFileFind() : m_hFind(INVALID_HANDLE_VALUE), m_found{}, m_next{}, m_bHasNext(FALSE) {}

CFileFind::~CFileFind() { Close(); }

void CFileFind::Close() {
  if (m_hFind != INVALID_HANDLE_VALUE) FindClose(m_hFind);
  m_hFind = INVALID_HANDLE_VALUE;
  m_bHasNext = FALSE;
}

BOOL CFileFind::FindFile(LPCTSTR pName, DWORD) {
  Close();
  const CString pattern = pName != nullptr ? CString(pName) : CString(u"*.*");
  const int slash = pattern.ReverseFind(u'\\');
  m_strRoot = slash >= 0 ? pattern.Left(slash + 1) : CString();
  m_hFind = FindFirstFileW(pattern, &m_next);
  m_bHasNext = m_hFind != INVALID_HANDLE_VALUE;
  return m_bHasNext;
}

BOOL CFileFind::FindNextFile() {
  if (!m_bHasNext) return FALSE;
  m_found = m_next;
  m_bHasNext = ::FindNextFileW(m_hFind, &m_next);
  // With two matches the calls return TRUE, then FALSE with the second match in m_found, so a loop
  // must handle the entry before it stops.
  return m_bHasNext;
}

CString CFileFind::GetFileName() const { return CString(m_found.cFileName); }

CString CFileFind::GetFilePath() const { return m_strRoot + m_found.cFileName; }

BOOL CFileFind::IsDirectory() const { return (m_found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }

BOOL CFileFind::IsDots() const {
  const CString name = GetFileName();
  return IsDirectory() && (name == u"." || name == u"..");
}
