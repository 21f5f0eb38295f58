// The paint cycle and the DCs of windows; window regions.
#pragma once

#include "base/wintypes.h"

typedef struct tagPAINTSTRUCT {
  HDC hdc;
  BOOL fErase;
  RECT rcPaint;
  BOOL fRestore;
  BOOL fIncUpdate;
  BYTE rgbReserved[32];
} PAINTSTRUCT, *PPAINTSTRUCT, *LPPAINTSTRUCT;

extern "C" {
PELKO_API HDC WINAPI BeginPaint(HWND window, LPPAINTSTRUCT paint);
PELKO_API BOOL WINAPI EndPaint(HWND window, const PAINTSTRUCT* paint);
PELKO_API HDC WINAPI GetDC(HWND window);
PELKO_API HDC WINAPI GetWindowDC(HWND window);
PELKO_API int WINAPI ReleaseDC(HWND window, HDC dc);
PELKO_API BOOL WINAPI InvalidateRgn(HWND window, HRGN region, BOOL erase);
PELKO_API BOOL WINAPI ValidateRgn(HWND window, HRGN region);
PELKO_API int WINAPI GetUpdateRgn(HWND window, HRGN region, BOOL erase);
// The window takes ownership of the region (null removes it); coordinates
// are relative to the window's top-left corner.
PELKO_API int WINAPI SetWindowRgn(HWND window, HRGN region, BOOL redraw);
PELKO_API int WINAPI GetWindowRgn(HWND window, HRGN region);
}

// Hooks the window area calls: a window's update area grew or shrank, its
// background is to be erased with its class brush, it is going away.
PELKO_API void PelkoNoteInvalidated(HWND window, const RECT* rect, BOOL erase);
PELKO_API void PelkoNoteValidated(HWND window, const RECT* rect);
PELKO_API LRESULT PelkoEraseBackground(HWND window, HDC dc);
PELKO_API void PelkoForgetWindowDrawing(HWND window);
// Whether a point given relative to the window's top-left corner lies in its
// window region (true for a window without one).
PELKO_API bool PelkoWindowRegionContains(HWND window, POINT point);
