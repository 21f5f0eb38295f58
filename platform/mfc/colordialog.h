// CColorDialog: the colour dialog run with DoModal. The custom colours are
// kept for the whole program, as the dialog's users expect to find again the
// colours they mixed.
#pragma once

#include "commdlg/choose_color.h"
#include "mfc/wnd.h"

class PELKO_API CColorDialog : public CWnd {
  DECLARE_DYNAMIC(CColorDialog)
 public:
  explicit CColorDialog(COLORREF clrInit = 0, DWORD dwFlags = 0, CWnd* pParentWnd = nullptr);

  // IDOK with the chosen colour, IDCANCEL otherwise.
  virtual INT_PTR DoModal();
  COLORREF GetColor() const { return m_cc.rgbResult; }
  void SetCurrentColor(COLORREF clr) { m_cc.rgbResult = clr; }
  static COLORREF* GetSavedCustomColors();

  CHOOSECOLOR m_cc;
};
