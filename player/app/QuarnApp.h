// The player's application object: one player per user, the window classes,
// the profile root, the caption font, the main window and the command line.
// It also offers the program's path, version and a few shared names.
#pragma once

#include <afxwin.h>

#include "FontTable.h"
#include "MenuWnd.h"

#define ID_APP_ABOUT 57664
#define ID_APP_EXIT 57665

// The copy-data number of an iEPG file handed over by a second start.
#define COPYDATA_IEPG_FILE 0x400

// Face of the EPG text runs and the OSD font's default; string 61375 at start-up.
extern WCHAR g_szDefaultFontFace[25];

class CQuarnApp : public CWinApp {
 public:
  CQuarnApp();
  ~CQuarnApp() override;

  BOOL InitInstance() override;
  int ExitInstance() override;
  // The main window reads every key message first, whichever window of the
  // player holds the keyboard (a page of the channel window hands its keys
  // on only after its accelerators took theirs).
  BOOL PreTranslateMessage(MSG* pMsg) override;

  // The main window's handle; NULL when there is none.
  HWND GetMainWndHandle() const;
  // The program file's full path, taken from the process command line.
  static CString GetProgramPath();
  // Drive and folder of the program path, ending in a backslash.
  static CString GetProgramFolder();
  // The version block's "ProductVersion" and its four numbers ("2, 1, 4, 0" without a block).
  CString GetVersionNumbers(CString& text, int* a, int* b, int* c, int* d);
  // The filter of the open-file dialogs, into a zero-filled buffer.
  static void GetOpenFileFilter(WCHAR* buffer);
  // The temporary copy of the skin layout file, written on the first call.
  WCHAR* GetSkinIniPath(WCHAR* out);
  BOOL InstallCaptionFont();
  BOOL RemoveCaptionFont();
  // Lists the installed faces into the font map on a thread of its own.
  void StartFontThread();
  // Below DirectX 8.0, unless the user asked not to see it again: the notice
  // with its "do not show again" box, whose state is kept.
  void ShowDirectXNotice();

  CMenuWnd* m_pMenuWnd = nullptr;
  HANDLE m_hCaptionFont = nullptr;
  CFontTable m_fonts;  // the installed faces, filled by the font thread
  int m_bMainWndReady = 0;
  DWORD m_dwLastOpenTick = 0;
  WCHAR m_szSkinIniPath[MAX_PATH] = {};
  HANDLE m_hMutex = nullptr;
  HANDLE m_hFontThread = nullptr;  // waited for before the font map is emptied

 protected:
  // The main window object; a test host gives one of its own.
  virtual CMenuWnd* NewMainWindow();

  afx_msg void OnAppAbout();
  DECLARE_MESSAGE_MAP()
};

// The application object of the running program.
CQuarnApp* GetQuarnApp();
