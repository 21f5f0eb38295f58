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

// From the channel window's pages and the compact channel window.
// Sent by the play-list page: wParam the entry's path (LPCWSTR), lParam its index; plays it.
#define WM_PLAY_FILE (WM_USER + 1201)
// Sent by the play-list page before the playing entry is deleted, and when the list is emptied.
#define WM_STOP_FILE_PLAYBACK (WM_USER + 4020)
// Posted by the TV channel page after a user preset changed: the channel list is reloaded.
#define WM_CHANNELS_CHANGED (WM_USER + 3470)
// Posted by the compact channel window's close button: the main window closes it.
#define WM_CLOSE_CHANNEL_POPUP (WM_USER + 5001)
// Sent by the TV channel page: wParam the kind text (LPCWSTR), lParam the selected row.
#define WM_SHOW_RESERVATIONS (WM_USER + 1400)
// Posted by the programme grid's reservation menu: wParam a new CChannelItem
// that the main window owns from then on.
#define WM_ADD_RESERVATION (WM_USER + 6005)

// Play lists, opening files and the picture's shape and size.
// wParam = width << 16 | height, lParam = aspect x << 16 | y.
#define WM_VIDEO_SIZE_CHANGED (WM_USER + 1)
// wParam:lParam = the ratio (0:0 natural); WM_SET_SCREEN_RATIO_MODE: wParam the shape mode.
#define WM_SET_SCREEN_RATIO (WM_USER + 4)
#define WM_SET_SCREEN_RATIO_MODE (WM_USER + 7)
#define WM_SIZE_NORMAL (WM_USER + 1013)
#define WM_SIZE_DOUBLE (WM_USER + 1014)
#define WM_OPEN_FILES (WM_USER + 1051)
#define WM_PLAY_CURRENT_ITEM (WM_USER + 1060)
// lParam: an OpenPathRecord; in-process only.
#define WM_OPEN_PATH (WM_USER + 1061)
#define WM_SHOW_SOURCE_PROPERTIES (WM_USER + 2601)
#define WM_SHOW_FILTER_PROPERTIES (WM_USER + 2602)
#define WM_OPEN_FILES_ALT (WM_USER + 3639)
#define WM_TOGGLE_FULL_SCREEN (WM_USER + 3640)

// WM_OPEN_PATH's record: the path follows two 32-bit words, at byte 8 on
// every build (a pointer does not fit a 32-bit word on 64-bit builds).
struct OpenPathRecord {
  DWORD reserved1;
  DWORD reserved2;
  LPCWSTR path;
};
