// The main window's settings-backed members, loaded from and saved to the
// profile (HKCU\Software\Pelko, sections Settings\...), the channel count of
// the chosen region, the update check and the switching of other makers'
// subtitle filters around a graph build. CMenuWnd derives from it and answers
// the hooks below.
#pragma once

#include <afx.h>

#include "MenuWndLists.h"

class CMenuWndSettings : public CMenuWndLists {
 public:
  CMenuWndSettings();
  ~CMenuWndSettings() override;

  void LoadSettings(int unused = 0);
  void SaveSettings();
  // The channel list of the current region (every entry number 0).
  void LoadChannelList();

  // WM_CHECK_UPDATE: wParam 0 does nothing and returns 0, else 1.
  LRESULT OnCheckUpdate(WPARAM ready, LPARAM unused);

  // 0 before a graph build switches the filters off, 1 after it puts back what was there.
  void SetOtherSubtitleFilters(int restore);

  int m_nRegion = -1;
  int m_nChannelCount = 0;
  CString m_strLastChannelType;
  int m_nLastChannel = 0;
  int m_nCaptionDisplayMode = 0;
  BOOL m_bShowCaption = FALSE;
  BOOL m_bShowChannel = TRUE;
  int m_nChannelWindowPage = 320;
  int m_nPlayAtStart = 0;
  int m_nLayoutKind = -1;
  int m_nSavedLayoutKind = 3;
  int m_nTimeshiftDuration = 120;
  int m_nAmp = 2;
  int m_nScreenRatio = 0;
  int m_nHorizontalRatio = 0;
  int m_nVerticalRatio = 0;
  struct OsdSettings {
    CString fontFace;
    int fontSize = 14;
    COLORREF fontColor = 0xFFFF;
    BOOL fontBold = FALSE;
    BOOL fontHide = FALSE;
    int align = 0;
    int sideMargin = 1;
    int upperMargin = 1;
    COLORREF outlineColor = 0;
    int outlineType = 0;
    int aliasing = 1;
    int duration = 2;
    BOOL drawOnImage = FALSE;
  } m_osd;
  COLORREF m_crColorKey = 0x1E1E1E;
  BOOL m_bProportion = TRUE;
  int m_nUsePlayScreenMode = 0;
  int m_nPlayScreenMode = 0;
  int m_nScreenMode = 0;
  int m_nSavedScreenMode = 0;
  BOOL m_bAlwaysTop = FALSE;
  BOOL m_bPlayTop = FALSE;
  BOOL m_bVerticalFlipIn = FALSE;
  BOOL m_bVerticalFlipOut = FALSE;
  int m_nBrightness = 128;
  int m_nSaturation = 64;
  int m_nContrast = 64;
  BOOL m_bMute = FALSE;
  int m_nVolume = 40;
  BOOL m_bRepeat = FALSE;
  CString m_strCaptureFolder;
  int m_nCaptureNum = 1;
  CString m_strPrevFile;
  int m_nCustomSeek = 10;
  int m_nCustomSeekMiddle = 60;
  int m_nOffsets[8] = {};  // input left, right, top, bottom, then output
  BOOL m_bUpdateProg = TRUE;

  // What the build found of one filter's value, to put back exactly that.
  struct FilterValueState {
    BOOL switchedOff = FALSE;  // the last build changed the value
    BOOL keyExisted = FALSE;
    BOOL valueExisted = FALSE;
    DWORD value = 0;
    CString createdFrom;  // the topmost key the switch-off created, if any
  };
  FilterValueState m_otherFilters[4];

 protected:
  // Hooks of the main window's other parts.
  virtual void RecomputeVideoRect() {}
  virtual void ApplyOsdChoice() {}
  virtual void ApplyPictureOffsets() {}
  virtual BOOL HasPlayer() const { return FALSE; }
  // The program's version text and numbers; the version block of the program file.
  virtual void GetVersionNumbers(CString& text, int* a, int* b, int* c, int* d);
};
