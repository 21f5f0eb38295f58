#include "SurfaceProbe.h"

#include <algorithm>
#include <cstring>

namespace {

// Writes a colour at (0, 0) through the surface's DC; the colour that was
// there in previous, when asked for.
bool WriteFirstPixel(IDirectDrawSurface7* surface, COLORREF colour, COLORREF* previous) {
  HDC dc = nullptr;
  if (FAILED(surface->GetDC(&dc))) return false;
  if (previous != nullptr) *previous = GetPixel(dc, 0, 0);
  const bool written = SetPixel(dc, 0, 0, colour) != CLR_INVALID;
  surface->ReleaseDC(dc);
  return written;
}

}  // namespace

CSurfaceProbe::CSurfaceProbe() : m_surface(nullptr), m_desc{} {}

CSurfaceProbe::~CSurfaceProbe() { Release(); }

HRESULT CSurfaceProbe::Attach(IDirectDrawSurface7* surface) {
  Release();
  if (surface == nullptr) return E_POINTER;
  DDSURFACEDESC2 desc{};
  desc.dwSize = sizeof desc;
  const HRESULT hr = surface->GetSurfaceDesc(&desc);
  if (FAILED(hr)) return hr;
  surface->AddRef();
  m_surface = surface;
  m_desc = desc;
  return S_OK;
}

DWORD CSurfaceProbe::ColorMatch(COLORREF colour) {
  if (m_surface == nullptr) return 0;
  COLORREF saved = CLR_INVALID;
  if (colour != CLR_INVALID && !WriteFirstPixel(m_surface, colour, &saved)) {
    // What (0, 0) holds now is not the colour's value.
    return CLR_INVALID;
  }

  DWORD result = CLR_INVALID;
  DDSURFACEDESC2 locked{};
  locked.dwSize = sizeof locked;
  if (SUCCEEDED(m_surface->Lock(nullptr, &locked, DDLOCK_WAIT, nullptr))) {
    // Only the bytes of the first pixel are read: a narrow surface's row may
    // be shorter than a 32-bit word.
    const DWORD bits = m_desc.ddpfPixelFormat.dwRGBBitCount;
    const size_t bytes = std::clamp<size_t>((bits + 7) / 8, 1, 4);
    DWORD value = 0;
    const auto* first = static_cast<const BYTE*>(locked.lpSurface);
    for (size_t i = bytes; i-- > 0;) value = value << 8 | first[i];
    result = bits < 32 ? value & ((1u << bits) - 1) : value;
    m_surface->Unlock(nullptr);
  }

  if (colour != CLR_INVALID && saved != CLR_INVALID) WriteFirstPixel(m_surface, saved, nullptr);
  return result;
}

void CSurfaceProbe::Release() {
  if (m_surface != nullptr) m_surface->Release();
  m_surface = nullptr;
  m_desc = DDSURFACEDESC2{};
}
