// The worker that lists the installed faces at start-up, so that the option
// pages need not wait for the enumeration. It fills a CFontTable, raises
// its ready flag and deletes itself.
#pragma once

#include <afxwin.h>

#include "FontTable.h"

class CThreadFont : public CWinThread {
 public:
  // The table must outlive the thread.
  explicit CThreadFont(CFontTable* fonts);
  ~CThreadFont() override;

  BOOL InitInstance() override;
  // Lists the faces, publishes the table and ends the thread (1).
  int Run() override;
  int ExitInstance() override;

  // Adds every face of the screen's fonts; FALSE when the enumeration failed.
  BOOL EnumerateFonts();
  static int CALLBACK EnumFontProc(const LOGFONTW* lpelfe, const TEXTMETRICW* lpntme, DWORD FontType,
                                   LPARAM lParam);
  // A face seen for the first time is added; its first report decides the TrueType mark.
  void AddFont(LPCTSTR lpszFace, BOOL bTrueType);

 private:
  CFontTable* m_pFonts;
};
