// The scroll information of a window's own scroll bars (WS_HSCROLL and
// WS_VSCROLL). A control that scrolls keeps its position here, so the
// position stays readable through GetScrollPos even while the bar is hidden
// with ShowScrollBar. The bars are drawn by the windows that show them.
// SB_CTL passes the call on to a ScrollBar control (scroll_bar_control.h).
#pragma once

#include "base/wintypes.h"

#define SB_HORZ 0
#define SB_VERT 1
#define SB_CTL 2
#define SB_BOTH 3

// Scroll request codes of WM_HSCROLL and WM_VSCROLL.
#define SB_LINEUP 0
#define SB_LINELEFT 0
#define SB_LINEDOWN 1
#define SB_LINERIGHT 1
#define SB_PAGEUP 2
#define SB_PAGELEFT 2
#define SB_PAGEDOWN 3
#define SB_PAGERIGHT 3
#define SB_THUMBPOSITION 4
#define SB_THUMBTRACK 5
#define SB_TOP 6
#define SB_LEFT 6
#define SB_BOTTOM 7
#define SB_RIGHT 7
#define SB_ENDSCROLL 8

#define SIF_RANGE 0x0001
#define SIF_PAGE 0x0002
#define SIF_POS 0x0004
#define SIF_DISABLENOSCROLL 0x0008
#define SIF_TRACKPOS 0x0010
#define SIF_ALL (SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS)

#define ESB_ENABLE_BOTH 0x0000
#define ESB_DISABLE_LEFT 0x0001
#define ESB_DISABLE_UP 0x0001
#define ESB_DISABLE_RIGHT 0x0002
#define ESB_DISABLE_DOWN 0x0002
#define ESB_DISABLE_BOTH 0x0003

typedef struct tagSCROLLINFO {
  UINT cbSize;
  UINT fMask;
  int nMin;
  int nMax;
  UINT nPage;
  int nPos;
  int nTrackPos;
} SCROLLINFO, *LPSCROLLINFO;
typedef const SCROLLINFO* LPCSCROLLINFO;

extern "C" {
// Sets what the mask names; the page is kept within the range and the
// position within [min, max - max(page - 1, 0)]. Answers the new position.
PELKO_API int WINAPI SetScrollInfo(HWND window, int bar, LPCSCROLLINFO info, BOOL redraw);
PELKO_API BOOL WINAPI GetScrollInfo(HWND window, int bar, LPSCROLLINFO info);
// Answers the previous position.
PELKO_API int WINAPI SetScrollPos(HWND window, int bar, int pos, BOOL redraw);
PELKO_API int WINAPI GetScrollPos(HWND window, int bar);
PELKO_API BOOL WINAPI SetScrollRange(HWND window, int bar, int minPos, int maxPos, BOOL redraw);
PELKO_API BOOL WINAPI GetScrollRange(HWND window, int bar, LPINT minPos, LPINT maxPos);
// Hides or shows a window's bar; the scroll information is kept either way.
PELKO_API BOOL WINAPI ShowScrollBar(HWND window, int bar, BOOL show);
// Disables the arrows ESB_* names (ESB_ENABLE_BOTH enables both again).
PELKO_API BOOL WINAPI EnableScrollBar(HWND window, UINT bar, UINT arrows);
}

// Whether ShowScrollBar hid the window's bar (a control that draws its own
// bars then leaves it out).
PELKO_API bool PelkoScrollBarHidden(HWND window, int bar);
