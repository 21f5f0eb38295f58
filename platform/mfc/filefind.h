// CFileFind: walks the files matching a pattern ("C:\folder\*"), one at a
// time: FindFile, then FindNextFile until it returns FALSE; the found file's
// data stays readable after the last FindNextFile.
#pragma once

#include "kernel/files.h"
#include "mfc/cstring.h"
#include "mfc/object.h"

class PELKO_API CFileFind : public CObject {
 public:
  CFileFind();
  ~CFileFind() override;
  CFileFind(const CFileFind&) = delete;
  CFileFind& operator=(const CFileFind&) = delete;

  // FALSE when nothing matches; "*.*" when the pattern is NULL.
  virtual BOOL FindFile(LPCTSTR pName = nullptr, DWORD dwUnused = 0);
  // Moves to the next match; FALSE when the one it moved to is the last.
  virtual BOOL FindNextFile();
  void Close();

  CString GetFileName() const;
  CString GetFilePath() const;
  BOOL IsDirectory() const;
  BOOL IsDots() const;

 private:
  HANDLE m_hFind;
  WIN32_FIND_DATAW m_found;
  WIN32_FIND_DATAW m_next;
  BOOL m_bHasNext;
  CString m_strRoot;  // the pattern's folder, ending in a backslash
};
