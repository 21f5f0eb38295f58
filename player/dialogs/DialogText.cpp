/*
 * Loads a string-table text, cut to 511 characters; a missing id gives an empty string.
 */
#include "DialogText.h"

#include <afxwin.h>

CString LoadDialogString(UINT id) {
  WCHAR text[512] = {};
  LoadStringW(AfxGetApp() != nullptr ? AfxGetApp()->m_hInstance : nullptr, id, text, 512);
  return text;
}
