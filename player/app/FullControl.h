// The control panel of full screen: a borderless window as large as the
// monitor, owned by the main window, cut to a top and a bottom bar so the
// picture shows between them. It carries the frame's skinned buttons,
// sliders and time display at the frame's places and forwards every action
// to the main window as a command or a private message.
#pragma once

#include <afxcmn.h>
#include <afxwin.h>

#include <array>
#include <memory>

#include "FrameLayout.h"
#include "FrameMetrics.h"
#include "resource.h"

class CMenuWnd;
class CSkinButton;
class CSkinNumberStatic;
class CSkinScrollStatic;
class CSkinSliderCtrl;
class CSkinSliderSearchCtrl;

// The panel's position refresh in ms for a play-state code (800 while playing,
// where the frame takes 1000); 0 when the code stops it.
UINT PanelRefreshPeriod(int code);
// The seek slider's position (0..200) under the mouse at screen x, for a
// slider from left to right whose thumb is 2 * halfThumb wide.
int SeekPositionUnderMouse(int x, int left, int right, int halfThumb);
// The signal button's picture and level (1-6): flag set, the level is a
// quality figure (0-24 and more); flag 0, a bit error count.
SignalImage PanelSignalImage(int flag, long level);

class CFullControl : public CDialog {
 public:
  enum { IDD = IDD_FULL_CONTROL };
  CFullControl();
  ~CFullControl() override;

  // The main window's frame metrics, copied before the window is made.
  void SetFrameMetrics(const FrameMetrics& metrics) { m_frame = metrics; }
  // Kinds 2 (File) and 3 (Video) reset the buttons and sliders; others change nothing.
  void SetLayoutKind(int kind);
  // The play-state code and the panel's position refresh it sets.
  void SetPlayState(int code);
  void SetMediaLength(LONGLONG length);
  // The time display and the seek thumb from the main window's position.
  void UpdatePositionText();
  void SetVolumeThumb(int position);
  void SetMuteButton(int muted);
  void SetCaptionButton(int on);
  void SetPlayButton(bool playing);
  void SetSignalLevel(int flag, long level);
  void SetLivePageFlag(int page, int shown);
  // The station or file name and the programme title, as the frame shows them.
  void SetStationTitle(const CString& first, const CString& second);
  // SW_SHOW or SW_HIDE: the controls as the kind and the player have them.
  void ShowControls(int show);

  CSkinButton* Button(int control) const;
  CWnd* Control(int control) const;
  int PlayStateCode() const { return m_nPlayStateCode; }
  LONGLONG MediaLength() const { return m_llMediaLength; }

  BOOL DestroyWindow() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

 protected:
  BOOL OnInitDialog() override;
  // Enter and Esc reach the main window as keys; the panel never closes itself.
  void OnOK() override {}
  void OnCancel() override {}
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

  afx_msg void OnPaint();
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  afx_msg LRESULT OnHScroll(WPARAM wParam, LPARAM lParam);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg LRESULT OnMouseWheel(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnContextMenu(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnShowWindow(WPARAM wParam, LPARAM lParam);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnClose();
  DECLARE_MESSAGE_MAP()

 private:
  void InitPanel();
  void CreateControls();
  void CreateSliders(bool seekEnabled);
  void LayoutControls();
  void SetButtonPicture(int control, UINT bitmap, UINT tip);
  void StartPositionTimer(UINT periodMs);
  int Kind() const;
  bool LivePlayer() const;
  bool FilePlayer() const;
  bool LiveTimeShifting() const;

  CMenuWnd* m_pMainWnd = nullptr;
  HWND m_hMainWnd = nullptr;
  std::unique_ptr<CToolTipCtrl> m_pTips;
  LONGLONG m_llMediaLength = 0;
  CString m_strMediaLength = u"00:00:00";
  std::array<std::unique_ptr<CSkinButton>, kMuteButton + 1> m_buttons;
  std::unique_ptr<CSkinSliderSearchCtrl> m_pSeekSlider;
  std::unique_ptr<CSkinSliderCtrl> m_pVolumeSlider;
  std::unique_ptr<CSkinNumberStatic> m_pTimeDisplay;
  std::unique_ptr<CSkinScrollStatic> m_pStationTitle;
  CBrush m_brush;
  int m_nVolumePosition = 50;
  FrameMetrics m_frame = kFullFrameMetrics;
  int m_nPlayStateCode = 0;
};
