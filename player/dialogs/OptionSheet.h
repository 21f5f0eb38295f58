// The player's options: four pages in one modal property sheet that opens
// on the page shown last, with the application title engraved beside its
// buttons. Other code finds an open sheet by its window class.
#pragma once

#include <afxcmn.h>
#include <afxdlgs.h>

#include "FontTable.h"
#include "PageMain.h"
#include "PageOSD.h"
#include "PageVideo.h"
#include "PageSystem.h"

#define OPTION_WINDOW_CLASS u"OptionWindow_Pelko"

class COptionSheet : public CPropertySheet {
 public:
  // Starts on the stored "active_page" whatever iSelectPage says; the OSD
  // page lists the faces of fonts.
  COptionSheet(UINT nIDCaption, CWnd* pParentWnd, UINT iSelectPage, const CFontTable* pFonts);
  ~COptionSheet() override;

  // Keeps the page shown for the next time, then destroys the window.
  BOOL DestroyWindow() override;
  BOOL OnInitDialog() override;

  // Registers the sheet's window class (a copy of the dialog class) once.
  static void RegisterWindowClass();

  CPageMain m_pageMain;
  CPageOSD m_pageOSD;
  CPageVideo m_pageVideo;
  CPageSystem m_pageSystem;
  CFont m_fontTitle;
  CString m_strTitle;  // at most kTitleMaxChars characters

  static constexpr int kTitleMaxChars = 50;

 protected:
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;

  afx_msg void OnPaint();
  DECLARE_MESSAGE_MAP()
};
