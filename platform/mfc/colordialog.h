// CColorDialog: the colour dialog run with DoModal. The custom colours are
// kept for the whole program, as the dialog's users expect to find again the
// colours they mixed. While the dialog's window is open the object is bound
// to it (OnInitDialog, message maps).
#pragma once

#include "commdlg/choose_color.h"
#include "mfc/commondialog.h"

class PELKO_API CColorDialog : public CCommonDialog {
  DECLARE_DYNAMIC(CColorDialog)
 public:
  explicit CColorDialog(COLORREF clrInit = 0, DWORD dwFlags = 0, CWnd* pParentWnd = nullptr);

  // IDOK with the chosen colour, IDCANCEL otherwise.
  INT_PTR DoModal() override;
  COLORREF GetColor() const { return m_cc.rgbResult; }
  void SetCurrentColor(COLORREF clr) { m_cc.rgbResult = clr; }
  static COLORREF* GetSavedCustomColors();

  CHOOSECOLOR m_cc;

 private:
  static UINT_PTR CALLBACK HookProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
};
