// Window, control and dialog styles that the templates of dialogs_scan.rc
// use (the .rc compiler sees no Windows headers).
#pragma once

// Supplies numbers that must equal those of the Windows headers, since the system interprets them.
// Low bits have a meaning only within one window class: 0x80 is DS_MODALFRAME for a dialog,
// SS_NOPREFIX for a static and ES_AUTOHSCROLL for an edit.
#define WS_POPUP 0x80000000L
#define WS_CHILD 0x40000000L
#define WS_VISIBLE 0x10000000L
#define WS_DISABLED 0x08000000L
#define WS_CAPTION 0x00C00000L
#define WS_BORDER 0x00800000L
#define WS_VSCROLL 0x00200000L
#define WS_SYSMENU 0x00080000L
#define WS_GROUP 0x00020000L
#define WS_TABSTOP 0x00010000L
#define WS_EX_CLIENTEDGE 0x00000200L
#define DS_SETFONT 0x40L
#define DS_MODALFRAME 0x80L
#define DS_CENTER 0x800L
// The button kinds are values, not flags: combining 0x1 with 0x3 just gives 0x3.
#define BS_PUSHBUTTON 0x0L
#define BS_DEFPUSHBUTTON 0x1L
#define BS_AUTOCHECKBOX 0x3L
#define BS_GROUPBOX 0x7L
#define SS_LEFT 0x0L
#define SS_LEFTNOWORDWRAP 0xCL
#define SS_NOPREFIX 0x80L
#define ES_LEFT 0x0L
#define ES_MULTILINE 0x4L
#define ES_AUTOVSCROLL 0x40L
#define ES_AUTOHSCROLL 0x80L
#define ES_READONLY 0x800L
#define CBS_DROPDOWNLIST 0x3L
#define UDS_ALIGNRIGHT 0x4L
#define UDS_ARROWKEYS 0x20L
#define LVS_REPORT 0x1L
#define LVS_SINGLESEL 0x4L
#define LVS_SHOWSELALWAYS 0x8L
#define VK_INSERT 0x2D
#define VK_DELETE 0x2E
#define VK_UP 0x26
#define VK_DOWN 0x28
#define IDOK 1
#define IDCANCEL 2
#define IDYES 6
#define IDNO 7
