// CCommandLineInfo: what CWinApp::ParseCommandLine finds on the command line.
// A parameter beginning with "/" or "-" is a switch (given without that
// sign); the first other parameter is the file name and asks for FileOpen.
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
