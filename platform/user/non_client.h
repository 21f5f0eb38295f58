// The frame of windows with a caption, a frame or a border style: how wide
// DefWindowProc makes it (WM_NCCALCSIZE), where the caption, its icon and its
// close box lie, drawing it in the classic look (WM_NCPAINT), and the close
// box's press. Children get theirs as top-level windows do; windows without
// such styles keep client = window.
#pragma once

#include "base/wintypes.h"

typedef struct tagNCCALCSIZE_PARAMS {
  RECT rgrc[3];
  struct tagWINDOWPOS* lppos;
} NCCALCSIZE_PARAMS, *LPNCCALCSIZE_PARAMS;

extern "C" {
// The window rectangle a client rectangle needs for these styles and a one-row menu bar.
PELKO_API BOOL WINAPI AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle);
PELKO_API BOOL WINAPI AdjustWindowRect(LPRECT rect, DWORD style, BOOL menu);
}

// The parts of a window's frame, relative to the window's top-left corner.
struct PelkoFrameParts {
  RECT frame{};    // the widths on each side: left, top (caption included), right, bottom
  bool thinBorder = false;  // WS_BORDER alone: one line in the window-frame colour
  bool caption = false;
  RECT captionBar{};  // the caption's coloured bar
  RECT captionArea{}; // the bar and the line under it, what moves the window
  RECT closeBox{};    // empty without WS_SYSMENU
  RECT icon{};        // the small icon at the caption's left; empty without one
  RECT menuBar{};     // empty without a menu
};

// What DefWindowProc draws for a window of these styles and this size;
// `icon` when the window has an icon to show in its caption.
PelkoFrameParts PelkoFramePartsFor(DWORD style, DWORD exStyle, int width, int height, bool menu = false,
                                   bool icon = false);
// The icon a window's caption shows: its own small or big one, else its
// class's (modal dialog frames and tool windows show only their own); null for none.
HICON PelkoCaptionIcon(HWND window);

// Asks the window for its client area (WM_NCCALCSIZE) and keeps the answer.
void PelkoRecalcNonClient(HWND window);
// How far the kept client area lies inside the window's top-left corner.
POINT PelkoClientInset(HWND window);
// DefWindowProc's WM_NCCALCSIZE: the client rectangle inside `rect` (parent coordinates).
void PelkoDefaultNonClientSize(HWND window, RECT& rect);
// The frame is to be drawn again before the next WM_PAINT (a window with no frame ignores it).
void PelkoFrameChanged(HWND window);
// Sends WM_NCPAINT when the frame was marked; called where WM_PAINT is delivered.
void PelkoPaintFrameIfDue(HWND window);
// DefWindowProc's WM_NCPAINT and WM_NCACTIVATE drawing.
void PelkoDrawFrame(HWND window, bool closePressed = false);
// The press on the close box: follows the pointer with the box drawn pushed
// while over it, and asks the window to close (SC_CLOSE) when let go there.
void PelkoTrackCloseBox(HWND window);
