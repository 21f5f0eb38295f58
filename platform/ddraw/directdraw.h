// DirectDraw 7 as far as the player needs it: a DirectDraw object that makes
// system-memory surfaces, and surfaces that describe themselves, lend their
// memory (Lock) and a GDI device context (GetDC). Nothing is shown on a screen:
// the headless display has no video memory, overlays or exclusive modes.
#pragma once

#include "com/unknwn.h"
#include "ddraw/ddtypes.h"

struct IDirectDrawSurface7 : public IUnknown {
  // desc->dwSize must be sizeof(DDSURFACEDESC2).
  STDMETHOD(GetSurfaceDesc)(LPDDSURFACEDESC2 desc) PURE;
  // A GDI memory DC whose drawing reaches the surface at ReleaseDC. The
  // surface counts as locked meanwhile.
  STDMETHOD(GetDC)(HDC* dc) PURE;
  STDMETHOD(ReleaseDC)(HDC dc) PURE;
  // The memory of the rectangle (the whole surface for NULL) in
  // desc->lpSurface and desc->lPitch, until Unlock. One lock at a time.
  STDMETHOD(Lock)(LPRECT rect, LPDDSURFACEDESC2 desc, DWORD flags, HANDLE event) PURE;
  STDMETHOD(Unlock)(LPRECT rect) PURE;
};
typedef IDirectDrawSurface7* LPDIRECTDRAWSURFACE7;

struct IDirectDraw7 : public IUnknown {
  // Only the windowed mode (DDSCL_NORMAL) is offered.
  STDMETHOD(SetCooperativeLevel)(HWND window, DWORD flags) PURE;
  // A primary surface (the screen's size and format, one per object) or an
  // offscreen plain surface in system memory: 16-bit (5-6-5 or 5-5-5), 24-bit
  // or 32-bit RGB, the screen's 32-bit format when none is given.
  STDMETHOD(CreateSurface)(LPDDSURFACEDESC2 desc, LPDIRECTDRAWSURFACE7* surface, IUnknown* outer) PURE;
};
typedef IDirectDraw7* LPDIRECTDRAW7;

DEFINE_GUID(IID_IDirectDraw7, 0x15e65ec0, 0x3b9c, 0x11d2, 0xb9, 0x2f, 0x00, 0x60, 0x97, 0x97, 0xea, 0x5b);
DEFINE_GUID(IID_IDirectDrawSurface7, 0x06675a80, 0x3b9b, 0x11d2, 0xb9, 0x2f, 0x00, 0x60, 0x97, 0x97, 0xea, 0x5b);

extern "C" {
// device: NULL, DDCREATE_HARDWAREONLY or DDCREATE_EMULATIONONLY (all the one
// memory device); iid: IID_IDirectDraw7.
PELKO_API HRESULT WINAPI DirectDrawCreateEx(GUID* device, LPVOID* directDraw, REFIID iid, IUnknown* outer);
}
