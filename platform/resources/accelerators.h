// Accelerator tables loaded from resources.
#pragma once

#include "base/wintypes.h"
#include "user/messages.h"

#define FVIRTKEY 0x01
#define FNOINVERT 0x02
#define FSHIFT 0x04
#define FCONTROL 0x08
#define FALT 0x10

typedef struct tagACCEL {
  BYTE fVirt;
  WORD key;
  WORD cmd;
} ACCEL, *LPACCEL;

extern "C" {
PELKO_API HACCEL WINAPI LoadAcceleratorsW(HINSTANCE instance, LPCWSTR name);
PELKO_API HACCEL WINAPI CreateAcceleratorTableW(LPACCEL entries, int count);
PELKO_API int WINAPI CopyAcceleratorTableW(HACCEL table, LPACCEL entries, int count);
PELKO_API BOOL WINAPI DestroyAcceleratorTable(HACCEL table);
// A key message matching an entry of the table becomes WM_COMMAND (low word
// the command, high word 1) sent to the window; TRUE then. Virtual-key
// entries match WM_KEYDOWN and WM_SYSKEYDOWN with exactly their Shift, Ctrl
// and Alt; character entries match WM_CHAR and WM_SYSCHAR (Alt as given).
PELKO_API int WINAPI TranslateAcceleratorW(HWND window, HACCEL table, LPMSG msg);
}

#define LoadAccelerators LoadAcceleratorsW
#define CreateAcceleratorTable CreateAcceleratorTableW
#define CopyAcceleratorTable CopyAcceleratorTableW
#define TranslateAccelerator TranslateAcceleratorW
