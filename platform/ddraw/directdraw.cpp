// The DirectDraw object: the cooperative level and the making of surfaces.
#include <new>

#include "ddraw/directdraw.h"
#include "ddraw/memory_surface.h"
#include "user/monitors.h"
#include "user/window.h"

namespace pelko::ddraw {

namespace {

// Keeps the casts to int and the pitch in range: at 32 bits a row is at most 65536 bytes and a
// surface 1 GiB.
constexpr int kLargestSide = 16384;
// Video memory and overlay are listed so that they pass the unknown-bit test and reach their own,
// more telling error codes.
constexpr DWORD kKnownCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_PRIMARYSURFACE | DDSCAPS_SYSTEMMEMORY |
                             DDSCAPS_VIDEOMEMORY | DDSCAPS_LOCALVIDMEM | DDSCAPS_OVERLAY;

class MemoryDirectDraw : public PelkoSingleInterfaceObject<IDirectDraw7, IID_IDirectDraw7> {
 public:
  STDMETHODIMP SetCooperativeLevel(HWND window, DWORD flags) override {
    if (flags & (DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE)) {
      // Taking the screen over needs a screen; the headless display has none.
      return (flags & DDSCL_FULLSCREEN) && (flags & DDSCL_EXCLUSIVE) ? DDERR_UNSUPPORTED : DDERR_INVALIDPARAMS;
    }
    if (!(flags & DDSCL_NORMAL) || (window != nullptr && !IsWindow(window))) return DDERR_INVALIDPARAMS;
    std::lock_guard<std::mutex> g(device_->lock);
    device_->cooperative = true;
    return DD_OK;
  }

  STDMETHODIMP CreateSurface(LPDDSURFACEDESC2 desc, LPDIRECTDRAWSURFACE7* surface, IUnknown* outer) override {
    if (surface == nullptr) return DDERR_INVALIDPARAMS;
    *surface = nullptr;
    if (outer != nullptr) return CLASS_E_NOAGGREGATION;
    // The size is tested before the other fields are read, since a record of another size may not
    // hold them.
    if (desc == nullptr || desc->dwSize != sizeof(DDSURFACEDESC2) || !(desc->dwFlags & DDSD_CAPS))
      return DDERR_INVALIDPARAMS;
    const DWORD caps = desc->ddsCaps.dwCaps;
    if (caps & ~kKnownCaps) return DDERR_INVALIDCAPS;
    // Overlay is tested before video memory, so a request for both reports the missing overlay
    // hardware.
    if (caps & DDSCAPS_OVERLAY) return DDERR_NOOVERLAYHW;
    if (caps & (DDSCAPS_VIDEOMEMORY | DDSCAPS_LOCALVIDMEM)) return DDERR_OUTOFVIDEOMEMORY;

    // Held to the end, so that two threads cannot both find the primary slot free.
    std::lock_guard<std::mutex> g(device_->lock);
    if (!device_->cooperative) return DDERR_NOCOOPERATIVELEVELSET;
    try {
      if (caps & DDSCAPS_PRIMARYSURFACE) {
        // The primary surface has the screen's size and format.
        if (desc->dwFlags & (DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT)) return DDERR_INVALIDPARAMS;
        if (device_->primaryExists) return DDERR_PRIMARYSURFACEALREADYEXISTS;
        const DDPIXELFORMAT format = ScreenFormat();
        PixelLayout layout;
        // The result needs no test: the screen's own format meets every rule of LayoutOfFormat.
        LayoutOfFormat(format, layout);
        *surface = new MemorySurface(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), format, layout,
                                     DDSCAPS_PRIMARYSURFACE | DDSCAPS_SYSTEMMEMORY, device_);
        // Set only once the surface exists, so a failed allocation leaves the slot free; the
        // surface's destructor clears it again.
        device_->primaryExists = true;
        return DD_OK;
      }
      // Both flags must be present; either one alone fails the comparison.
      if ((desc->dwFlags & (DDSD_WIDTH | DDSD_HEIGHT)) != (DDSD_WIDTH | DDSD_HEIGHT) || desc->dwWidth == 0 ||
          desc->dwHeight == 0 || desc->dwWidth > kLargestSide || desc->dwHeight > kLargestSide)
        return DDERR_INVALIDPARAMS;
      const DDPIXELFORMAT format = (desc->dwFlags & DDSD_PIXELFORMAT) ? desc->ddpfPixelFormat : ScreenFormat();
      PixelLayout layout;
      if (!LayoutOfFormat(format, layout)) return DDERR_INVALIDPIXELFORMAT;
      *surface = new MemorySurface((int)desc->dwWidth, (int)desc->dwHeight, format, layout,
                                   DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY, nullptr);
      return DD_OK;
    } catch (const std::bad_alloc&) {
      return DDERR_OUTOFMEMORY;
    }
  }

 private:
  // Shared with the primary surface, which may outlive this object and still has to clear
  // primaryExists under the lock.
  std::shared_ptr<DeviceState> device_ = std::make_shared<DeviceState>();
};

}  // namespace

}  // namespace pelko::ddraw

// A new object has no cooperative level yet, so SetCooperativeLevel must succeed on it before
// CreateSurface can.
extern "C" HRESULT WINAPI DirectDrawCreateEx(GUID* device, LPVOID* directDraw, REFIID iid, IUnknown* outer) {
  if (directDraw == nullptr) return DDERR_INVALIDPARAMS;
  *directDraw = nullptr;
  if (outer != nullptr) return CLASS_E_NOAGGREGATION;
  if (iid != IID_IDirectDraw7) return DDERR_INVALIDPARAMS;
  // The pointer is compared by value and never read, so a pointer to a real GUID is refused too.
  if (device != nullptr && device != DDCREATE_HARDWAREONLY && device != DDCREATE_EMULATIONONLY)
    return DDERR_INVALIDDIRECTDRAWGUID;
  *directDraw = static_cast<IDirectDraw7*>(new (std::nothrow) pelko::ddraw::MemoryDirectDraw());
  return *directDraw != nullptr ? DD_OK : DDERR_OUTOFMEMORY;
}
