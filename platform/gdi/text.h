// Drawing and measuring text.
#pragma once

#include "base/wintypes.h"

// Text alignment (SetTextAlign).
#define TA_NOUPDATECP 0
// A single bit; with it ExtTextOutW ignores its x and y and starts from the DC's current position.
#define TA_UPDATECP 1
#define TA_LEFT 0
#define TA_RIGHT 2
// Includes the TA_RIGHT bit, so compare (align & TA_CENTER) with TA_CENTER before testing
// TA_RIGHT.
#define TA_CENTER 6
#define TA_TOP 0
#define TA_BOTTOM 8
// This is 16 + 8, so it includes the TA_BOTTOM bit and needs the same full comparison.
#define TA_BASELINE 24

// ExtTextOut options.
#define ETO_OPAQUE 0x0002
// Like ETO_OPAQUE, has no effect when ExtTextOutW gets a null rect.
#define ETO_CLIPPED 0x0004

// DrawText formats.
#define DT_TOP 0x00000000
// Zero like DT_TOP, so format & DT_LEFT is always 0; left alignment shows only as the absence of
// DT_CENTER and DT_RIGHT.
#define DT_LEFT 0x00000000
#define DT_CENTER 0x00000001
#define DT_RIGHT 0x00000002
#define DT_VCENTER 0x00000004
#define DT_BOTTOM 0x00000008
#define DT_WORDBREAK 0x00000010
#define DT_SINGLELINE 0x00000020
#define DT_EXPANDTABS 0x00000040
#define DT_TABSTOP 0x00000080
#define DT_NOCLIP 0x00000100
#define DT_EXTERNALLEADING 0x00000200
#define DT_CALCRECT 0x00000400
#define DT_NOPREFIX 0x00000800
#define DT_INTERNAL 0x00001000
#define DT_EDITCONTROL 0x00002000
#define DT_PATH_ELLIPSIS 0x00004000
#define DT_END_ELLIPSIS 0x00008000
#define DT_MODIFYSTRING 0x00010000
#define DT_RTLREADING 0x00020000
#define DT_WORD_ELLIPSIS 0x00040000
#define DT_NOFULLWIDTHCHARBREAK 0x00080000
#define DT_HIDEPREFIX 0x00100000
#define DT_PREFIXONLY 0x00200000

typedef struct tagDRAWTEXTPARAMS {
  UINT cbSize;
  int iTabLength;  // in average character widths, with DT_TABSTOP
  int iLeftMargin;
  int iRightMargin;
  UINT uiLengthDrawn;
} DRAWTEXTPARAMS, *LPDRAWTEXTPARAMS;

extern "C" {
PELKO_API BOOL WINAPI TextOutW(HDC dc, int x, int y, LPCWSTR text, int count);
PELKO_API BOOL WINAPI ExtTextOutW(HDC dc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count,
                                  const INT* dx);
PELKO_API BOOL WINAPI GetTextExtentPoint32W(HDC dc, LPCWSTR text, int count, LPSIZE size);
// Of the outputs only size is required; fit and dx may be null, and text may be null when count is
// 0.
PELKO_API BOOL WINAPI GetTextExtentExPointW(HDC dc, LPCWSTR text, int count, int maxExtent, LPINT fit, LPINT dx,
                                            LPSIZE size);
PELKO_API UINT WINAPI SetTextAlign(HDC dc, UINT align);
PELKO_API UINT WINAPI GetTextAlign(HDC dc);
PELKO_API int WINAPI SetTextCharacterExtra(HDC dc, int extra);
PELKO_API int WINAPI GetTextCharacterExtra(HDC dc);
PELKO_API int WINAPI DrawTextW(HDC dc, LPCWSTR text, int count, LPRECT rect, UINT format);
// Takes a writable buffer where DrawTextW takes a const one, so a string literal can't be passed.
PELKO_API int WINAPI DrawTextExW(HDC dc, LPWSTR text, int count, LPRECT rect, UINT format, LPDRAWTEXTPARAMS params);
}

// These macros replace the names wherever they appear after the include, so a method called
// TextOut becomes TextOutW too.
#define TextOut TextOutW
#define ExtTextOut ExtTextOutW
#define GetTextExtentPoint32 GetTextExtentPoint32W
#define GetTextExtentExPoint GetTextExtentExPointW
#define DrawText DrawTextW
#define DrawTextEx DrawTextExW
