// CCommandLineInfo: what CWinApp::ParseCommandLine finds on the command line.
// A parameter of "/" or "-" and one word of letters and digits ("/iEPG",
// "-Embedding") is a switch (given without that sign) unless a file or folder
// of that name exists; the first other parameter, a full path such as
// "/home/me/a.ts" included, is the file name and asks for FileOpen.
#pragma once

#include "mfc/cstring.h"
#include "mfc/object.h"

class PELKO_API CCommandLineInfo : public CObject {
 public:
  CCommandLineInfo();
  ~CCommandLineInfo() override;

  // One parameter: bFlag when it was a switch, bLast for the last one.
  virtual void ParseParam(const WCHAR* pszParam, BOOL bFlag, BOOL bLast);

  BOOL m_bShowSplash;
  BOOL m_bRunEmbedded;
  BOOL m_bRunAutomated;
  enum { FileNew, FileOpen, FilePrint, FilePrintTo, FileDDE, AppRegister, AppUnregister, FileNothing = -1 } m_nShellCommand;
  CString m_strFileName;
  CString m_strPrinterName;
  CString m_strDriverName;
  CString m_strPortName;

 protected:
  void ParseParamFlag(const WCHAR* pszParam);
  void ParseParamNotFlag(const WCHAR* pszParam);
  void ParseLast(BOOL bLast);
};
