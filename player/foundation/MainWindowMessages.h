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

// Asked of the main window by its own keys, buttons and menus, or by the dialogs.
// wParam: the seek slider's position 0..200, the volume slider's 0..50.
#define WM_SEEK_SLIDER (WM_USER + 1007)
#define WM_SET_VOLUME (WM_USER + 1022)
#define WM_PLAY_PAUSE (WM_USER + 1009)
#define WM_SET_FULL_SCREEN (WM_USER + 1011)
// lParam: a screen point, x in the low word and y in the high word.
#define WM_SHOW_CONTEXT_MENU (WM_USER + 1040)
// wParam = lParam: a screen point; the Open submenu only.
#define WM_CONTEXT_MENU_AT (WM_USER + 1055)
#define WM_CAPTURE_PICTURE (WM_USER + 2501)
#define WM_COPY_PICTURE (WM_USER + 2503)
#define WM_PLAY_PAUSE_ALT (WM_USER + 3638)

// Posted by the programme grid's reservation menu: wParam a new CChannelItem
// that the main window owns from then on.
#define WM_ADD_RESERVATION (WM_USER + 6005)
