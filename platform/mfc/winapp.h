// CWinApp: the application object. This part holds its names, the program's
// registration as AfxGetApp, and the profile functions; the profile lives in
// the registry under HKCU\Software\<registry key>\<profile name> once
// SetRegistryKey was called (an empty key leaves that level out), else in the
// INI file named by m_pszProfileName (<program folder>\<exe name>.INI).
#pragma once

#include "mfc/cstring.h"
#include "mfc/object.h"
#include "mfc/winthread.h"
#include "registry/registry.h"
#include "user/messagebox.h"

// The application is the CWinThread of the program's main thread:
// AfxWinMain runs its InitInstance, then its Run (the pump) until WM_QUIT,
// which ends in ExitInstance; a FALSE InitInstance goes to ExitInstance at once.
class CCommandLineInfo;

// The framework's own command: closes the main window.
#ifndef ID_APP_EXIT
#define ID_APP_EXIT 57665
#endif

class PELKO_API CWinApp : public CWinThread {
  DECLARE_DYNAMIC(CWinApp)
 public:
  // The object becomes AfxGetApp() unless it lives in the image of a loaded
  // module: a DLL's application object leaves the program's alone.
  explicit CWinApp(LPCTSTR lpszAppName = nullptr);
  ~CWinApp() override;

  // The names below are malloc'ed copies the object frees; code may replace
  // one with free() and _wcsdup(), as with MFC.
  LPCTSTR m_pszAppName;
  LPCTSTR m_pszExeName;
  LPCTSTR m_pszProfileName;
  LPCTSTR m_pszRegistryKey;
  HINSTANCE m_hInstance;
  // The command line after the program name, and the show command (set by AfxWinMain).
  LPTSTR m_lpCmdLine;
  int m_nCmdShow;

  BOOL InitInstance() override;
  int Run() override;
  int ExitInstance() override;
  // Shows AfxMessageBox's box: owned by the main window, captioned with the application name.
  virtual int DoMessageBox(LPCTSTR lpszPrompt, UINT nType, UINT nIDPrompt);

  // Hands each parameter of m_lpCmdLine to rCmdInfo.ParseParam: "/" or "-"
  // and one word of letters and digits is a switch and goes without that sign,
  // unless it names an existing file or folder; anything else is a path,
  // whether it exists or not ("/home/u/a.ksv").
  void ParseCommandLine(CCommandLineInfo& rCmdInfo);

  // Moves the profile into the registry; the profile name becomes the application name.
  void SetRegistryKey(LPCTSTR lpszRegistryKey);

  // Keys the caller closes with RegCloseKey; NULL when the registry is not in use or on failure.
  HKEY GetAppRegistryKey();
  HKEY GetSectionKey(LPCTSTR lpszSection);

  virtual UINT GetProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nDefault);
  virtual BOOL WriteProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nValue);
  virtual CString GetProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszDefault = nullptr);
  // A NULL value deletes the entry; a NULL entry deletes the whole section.
  virtual BOOL WriteProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszValue);
  // *ppData is a new[] copy the caller deletes with delete[]; FALSE (and NULL, 0) when absent.
  virtual BOOL GetProfileBinary(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPBYTE* ppData, UINT* pBytes);
  virtual BOOL WriteProfileBinary(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPBYTE pData, UINT nBytes);

 protected:
  // ID_APP_EXIT: the main window is closed as its close box would.
  afx_msg void OnAppExit();
  // Fills what is still unset: the module handle, the exe name, the
  // application name (the exe name) and the INI profile path.
  void SetCurrentHandles();

  DECLARE_MESSAGE_MAP()
};

// The program's application object, or NULL.
PELKO_API CWinApp* AfxGetApp();

// The program's start: runs the application object as described above and
// returns the exit code. Programs call it from main().
PELKO_API int AfxWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPTSTR lpCmdLine, int nCmdShow);
// The process's command line after the program's quoted path: what WinMain gets as lpCmdLine.
PELKO_API LPTSTR PelkoWinMainCommandLine();

// A message box of the application (see CWinApp::DoMessageBox).
PELKO_API int AfxMessageBox(LPCTSTR lpszText, UINT nType = MB_OK, UINT nIDHelp = 0);
