// The pixel value a colour takes on a DirectDraw surface: the video window
// turns the overlay colour key into the surface's pixel format with it.
#pragma once

#include <ddraw.h>
#include <windows.h>

class CSurfaceProbe {
 public:
  CSurfaceProbe();
  ~CSurfaceProbe();
  CSurfaceProbe(const CSurfaceProbe&) = delete;
  CSurfaceProbe& operator=(const CSurfaceProbe&) = delete;

  // Keeps a reference to the surface and reads its description; S_OK.
  // A surface attached before is released first; nothing is kept on failure.
  HRESULT Attach(IDirectDrawSurface7* surface);
  // The surface's pixel value for the colour, found by writing it at (0, 0)
  // through GDI and reading it back through a lock; the pixel is restored.
  // With CLR_INVALID (-1) only the pixel at (0, 0) is read. 0 with no
  // surface, CLR_INVALID when the colour cannot be written or the lock fails.
  DWORD ColorMatch(COLORREF colour);
  void Release();

 private:
  IDirectDrawSurface7* m_surface;
  DDSURFACEDESC2 m_desc;
};
