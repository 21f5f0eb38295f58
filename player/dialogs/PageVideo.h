// The option sheet's picture page: brightness, contrast and saturation on
// sliders with "-" and "+" steps, and a reset to the defaults.
#pragma once

#include <afxcmn.h>
#include <afxdlgs.h>

class CPageVideo : public CPropertyPage {
 public:
  // Reads the values now: the main window saves its own before it builds the sheet.
  CPageVideo();
  ~CPageVideo() override;

  HWND m_hMainWnd = nullptr;  // taken when the page opens
  int m_nBrightness;          // 0 to 255
  int m_nContrast;            // 0 to 127
  int m_nSaturation;          // 0 to 127
  CSliderCtrl m_sliderBrightness;
  CSliderCtrl m_sliderContrast;
  CSliderCtrl m_sliderSaturation;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  BOOL OnApply() override;

 private:
  void SaveSettings();
  void ShowValues();
  // One "-" or "+": the value moves by delta within 0..max.
  void Step(int& value, int delta, int max, CSliderCtrl& slider);

  afx_msg LRESULT OnHScroll(WPARAM wParam, LPARAM lParam);
  afx_msg void OnBrightnessDown();
  afx_msg void OnBrightnessUp();
  afx_msg void OnContrastDown();
  afx_msg void OnContrastUp();
  afx_msg void OnSaturationDown();
  afx_msg void OnSaturationUp();
  afx_msg void OnReset();
  DECLARE_MESSAGE_MAP()
};
