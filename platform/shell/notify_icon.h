// The notification area. Icons are kept by the layer; with real windows they
// show in the desktop's notification area (StatusNotifierItem over D-Bus,
// when a watcher with a host runs), else as small topmost windows at the
// bottom right of the work area, so a program hidden to the tray can always
// be found again. Headless, tests read them and click them.
#pragma once

#include <string>
#include <vector>

#include "base/wintypes.h"

#define NIM_ADD 0x00000000
#define NIM_MODIFY 0x00000001
#define NIM_DELETE 0x00000002

#define NIF_MESSAGE 0x00000001
#define NIF_ICON 0x00000002
#define NIF_TIP 0x00000004

typedef struct _NOTIFYICONDATAW {
  DWORD cbSize;
  HWND hWnd;
  UINT uID;
  UINT uFlags;
  UINT uCallbackMessage;
  HICON hIcon;
  WCHAR szTip[128];
  DWORD dwState;
  DWORD dwStateMask;
  WCHAR szInfo[256];
  UINT uTimeout;
  WCHAR szInfoTitle[64];
  DWORD dwInfoFlags;
} NOTIFYICONDATAW, *PNOTIFYICONDATAW;

// The record's size in the 32-bit programs the system was written for; the
// layer takes it as well as its own.
#define NOTIFYICONDATAW_V3_32BIT_SIZE 952

extern "C" PELKO_API BOOL WINAPI Shell_NotifyIconW(DWORD message, PNOTIFYICONDATAW data);
#define Shell_NotifyIcon Shell_NotifyIconW
#define NOTIFYICONDATA NOTIFYICONDATAW

struct PelkoTrayIcon {
  HWND window;
  UINT id;
  UINT callbackMessage;
  HICON icon;
  std::u16string tip;
  HWND shownAs;  // the layer's own window for it, or null
};
PELKO_API std::vector<PelkoTrayIcon> PelkoTrayIcons();
// What the tray does on a click: the icon's callback message to its window
// with the icon id and the mouse message (WM_LBUTTONUP, WM_RBUTTONUP,
// WM_LBUTTONDBLCLK); while a modal loop holds the window off, the modal
// window in front comes forward instead. False when there is no such icon.
PELKO_API bool PelkoClickTrayIcon(HWND window, UINT id, UINT mouseMessage);
