// Private messages the dialogs send or post to the main window. The dialogs
// sit below the main window, so the numbers live here rather than with it.
#pragma once

#include <windows.h>

// Sent by the reservation list after every add, change and delete: the main
// window re-arms its reservation timer from the list's first entry.
#define WM_RESERVATIONS_CHANGED (WM_USER + 1401)
// Posted by the channel window when it shows a page: wParam the page (182
// play list, 320 TV channels, 429 EPG), lParam 1 when the page was shown.
#define WM_CHANNEL_PAGE_CHANGED (WM_USER + 1300)
// Sent by the video options page after it has stored its three values.
#define WM_VIDEO_ADJUST_CHANGED (WM_USER + 2306)
// Posted by an options page that applied its changes; lParam is a window to show, or 0.
#define WM_OPTIONS_APPLIED (WM_USER + 3465)
