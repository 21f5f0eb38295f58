/*
 * Reads and writes single values in the application's profile through the CWinApp object. The
 * checked number reads build on ReadInt and correct what it returns. Without an application object
 * reads start from the default and writes do nothing.
 */
#include "OptionProfile.h"

#include <algorithm>

namespace options {

int ReadInt(LPCTSTR section, LPCTSTR key, int nDefault) {
  CWinApp* app = AfxGetApp();
  return app != nullptr ? (int)app->GetProfileInt(section, key, nDefault) : nDefault;
}

// With 0..2 and a default of 0, a stored 7 gives 0; ReadClamped would give 2.
int ReadChoice(LPCTSTR section, LPCTSTR key, int nDefault, int first, int last) {
  const int value = ReadInt(section, key, nDefault);
  return value >= first && value <= last ? value : nDefault;
}

int ReadClamped(LPCTSTR section, LPCTSTR key, int nDefault, int min, int max) {
  return std::clamp(ReadInt(section, key, nDefault), min, max);
}

COLORREF ReadColor(LPCTSTR section, LPCTSTR key, COLORREF crDefault) {
  // Clears the top byte, which is no part of a plain RGB colour.
  return (COLORREF)ReadInt(section, key, (int)crDefault) & 0x00FFFFFF;
}

CString ReadText(LPCTSTR section, LPCTSTR key, LPCTSTR lpszDefault, int nMaxChars) {
  CWinApp* app = AfxGetApp();
  const CString text = app != nullptr ? app->GetProfileString(section, key, lpszDefault) : CString(lpszDefault);
  return text.Left(nMaxChars);
}

void WriteInt(LPCTSTR section, LPCTSTR key, int nValue) {
  if (CWinApp* app = AfxGetApp()) app->WriteProfileInt(section, key, nValue);
}

void WriteText(LPCTSTR section, LPCTSTR key, LPCTSTR lpszValue) {
  if (CWinApp* app = AfxGetApp()) app->WriteProfileString(section, key, lpszValue);
}

}  // namespace options
