// What the four option pages share besides the profile: the main window they
// report to, the sheet's Apply button, combo indices in data exchange, the
// colour swatches and the colour dialog.
#pragma once

#include <afxcmn.h>
#include <afxdlgs.h>

namespace options {

// The application's main window (the framework's), or NULL.
HWND AppMainWindow();
// A string of the application's resources, at most nMaxChars characters.
CString LoadAppString(UINT nID, int nMaxChars);

// The page's sheet's Apply button (disabled when a page opens).
void EnableSheetApply(CWnd* pPage, BOOL bEnable);

// The combo's selection and an index; on saving a combo without selection
// leaves the index as it is.
void ExchangeComboIndex(CDataExchange* pDX, CComboBox& combo, int& nIndex);

// Fills the place of the page's (hidden) control nID with the colour,
// framed in white.
void PaintColorSwatch(CDC& dc, CWnd* pPage, int nID, COLORREF color);
void InvalidateColorSwatch(CWnd* pPage, int nID);

// The system colour dialog opened on color; TRUE with the chosen colour in it.
BOOL ChooseColorFor(CWnd* pOwner, COLORREF& color);

}  // namespace options
