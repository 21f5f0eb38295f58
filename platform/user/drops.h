// Files dropped on windows: WM_DROPFILES carries an HDROP that the receiver
// reads with DragQueryFileW and DragQueryPoint and frees with DragFinish.
#pragma once

#include "base/wintypes.h"

#define WS_EX_ACCEPTFILES 0x00000010L
#define WM_DROPFILES 0x0233
// The layer's own: wParam names the dropped files that have no Windows form,
// which DefWindowProcW says in a box the window owns (PelkoSayDropRefused).
#define PELKO_WM_DROPREFUSED 0x023F

PELKO_DECLARE_HANDLE(HDROP);

extern "C" {
// Sets or clears WS_EX_ACCEPTFILES.
PELKO_API void WINAPI DragAcceptFiles(HWND window, BOOL accept);
// index 0xFFFFFFFF: the number of files. A null buffer: the length of the
// path without its terminating NUL. Otherwise copies what fits with a NUL and
// answers the characters copied.
PELKO_API UINT WINAPI DragQueryFileW(HDROP drop, UINT index, LPWSTR buffer, UINT bufferLength);
// The drop point in the window's client coordinates; TRUE when it lies in the client area.
PELKO_API BOOL WINAPI DragQueryPoint(HDROP drop, LPPOINT point);
PELKO_API void WINAPI DragFinish(HDROP drop);
}

// The box that tells which dropped files were refused and why, owned by the window dropped on.
PELKO_API void PelkoSayDropRefused(HWND window, WPARAM refused);

#define DragQueryFile DragQueryFileW
