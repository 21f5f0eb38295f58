/*
 * Turns parameters handed in one at a time into a shell command, a file name and printer details.
 * ParseParam passes each to the switch or non-switch handler and then to ParseLast, so bLast must
 * be set on the final one.
 */
#include "mfc/commandlineinfo.h"

CCommandLineInfo::CCommandLineInfo()
    : m_bShowSplash(TRUE), m_bRunEmbedded(FALSE), m_bRunAutomated(FALSE), m_nShellCommand(FileNew) {}

CCommandLineInfo::~CCommandLineInfo() = default;

void CCommandLineInfo::ParseParam(const WCHAR* pszParam, BOOL bFlag, BOOL bLast) {
  if (bFlag) ParseParamFlag(pszParam);
  else ParseParamNotFlag(pszParam);
  ParseLast(bLast);
}

void CCommandLineInfo::ParseParamFlag(const WCHAR* pszParam) {
  const CString flag(pszParam);
  // An unknown switch changes nothing; of several command switches the last one wins.
  if (flag.CompareNoCase(u"pt") == 0) m_nShellCommand = FilePrintTo;
  else if (flag.CompareNoCase(u"p") == 0) m_nShellCommand = FilePrint;
  else if (flag.CompareNoCase(u"dde") == 0) m_nShellCommand = FileDDE;
  else if (flag.CompareNoCase(u"Embedding") == 0) m_bRunEmbedded = TRUE;
  else if (flag.CompareNoCase(u"Automation") == 0) m_bRunAutomated = TRUE;
  else if (flag.CompareNoCase(u"Register") == 0 || flag.CompareNoCase(u"Regserver") == 0) m_nShellCommand = AppRegister;
  else if (flag.CompareNoCase(u"Unregister") == 0 || flag.CompareNoCase(u"Unregserver") == 0)
    m_nShellCommand = AppUnregister;
  if (m_bRunEmbedded || m_bRunAutomated) m_bShowSplash = FALSE;
}

void CCommandLineInfo::ParseParamNotFlag(const WCHAR* pszParam) {
  // Fills the first empty slot: after /pt, four parameters become file, printer, driver and port
  // in turn. Without an earlier /pt, those after the file name are dropped.
  if (m_strFileName.IsEmpty()) m_strFileName = pszParam;
  else if (m_nShellCommand == FilePrintTo && m_strPrinterName.IsEmpty()) m_strPrinterName = pszParam;
  else if (m_nShellCommand == FilePrintTo && m_strDriverName.IsEmpty()) m_strDriverName = pszParam;
  else if (m_nShellCommand == FilePrintTo && m_strPortName.IsEmpty()) m_strPortName = pszParam;
}

void CCommandLineInfo::ParseLast(BOOL bLast) {
  // Waits for the last parameter, because a switch such as /p may follow the file name.
  if (bLast && m_nShellCommand == FileNew && !m_strFileName.IsEmpty()) m_nShellCommand = FileOpen;
}
