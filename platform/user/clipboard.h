// The clipboard: text (CF_UNICODETEXT, CF_TEXT in code page 932) and pictures
// (CF_BITMAP, CF_DIB), each readable in the other form of its kind. With an
// X11 desktop the content is shared with other programs through the
// CLIPBOARD selection; headless it stays in the process.
#pragma once

#include "base/wintypes.h"

#define CF_TEXT 1
#define CF_BITMAP 2
#define CF_DIB 8
#define CF_UNICODETEXT 13

#define ERROR_CLIPBOARD_NOT_OPEN 1418L

extern "C" {
// One thread at a time has the clipboard open.
PELKO_API BOOL WINAPI OpenClipboard(HWND owner);
PELKO_API BOOL WINAPI CloseClipboard(void);
PELKO_API BOOL WINAPI EmptyClipboard(void);
// The clipboard takes the handle (an HGLOBAL, or an HBITMAP for CF_BITMAP)
// and frees it when emptied.
PELKO_API HANDLE WINAPI SetClipboardData(UINT format, HANDLE data);
// The handle stays the clipboard's.
PELKO_API HANDLE WINAPI GetClipboardData(UINT format);
PELKO_API BOOL WINAPI IsClipboardFormatAvailable(UINT format);
PELKO_API HWND WINAPI GetClipboardOwner(void);
}
