// Resource ids of the player, and the virtual-key codes its accelerators use
// (the .rc compiler sees no Windows headers).
#pragma once

#define IDR_MAINFRAME 128
#define IDR_CONTEXT_MENU 131
// A blank cursor: the main window hides the pointer in full screen with it.
#define IDC_DRAG 134
#define IDD_ABOUTBOX 100
#define IDD_FULL_CONTROL 200
#define IDC_ABOUT_VERSION 1063

#ifndef WS_POPUP
#define WS_POPUP 0x80000000L
#define WS_CAPTION 0x00C00000L
#define WS_SYSMENU 0x00080000L
#define WS_GROUP 0x00020000L
#define WS_TABSTOP 0x00010000L
#define DS_SETFONT 0x40L
#define DS_MODALFRAME 0x80L
#define BS_DEFPUSHBUTTON 0x1L
#define SS_LEFT 0x0L
#define SS_ICON 0x3L
#define IDOK 1
#endif

#ifndef VK_RETURN
#define VK_RETURN 0x0D
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_NUMPAD1 0x61
#define VK_NUMPAD2 0x62
#define VK_NUMPAD3 0x63
#define VK_NUMPAD4 0x64
#define VK_NUMPAD5 0x65
#define VK_NUMPAD6 0x66
#define VK_NUMPAD7 0x67
#define VK_NUMPAD8 0x68
#define VK_NUMPAD9 0x69
#define VK_F1 0x70
#define VK_F2 0x71
#define VK_F4 0x73
#define VK_F5 0x74
#define VK_F6 0x75
#define VK_F7 0x76
#define VK_F10 0x79
#define VK_F11 0x7A
#endif
