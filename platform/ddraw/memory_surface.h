// A DirectDraw surface whose pixels live in process memory.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "com/singleinterface.h"
#include "ddraw/directdraw.h"
#include "ddraw/pixel_layout.h"

namespace pelko::ddraw {

// What the surfaces of one DirectDraw object share with it.
struct DeviceState {
  std::mutex lock;
  bool cooperative = false;     // SetCooperativeLevel has succeeded
  bool primaryExists = false;   // one primary surface per object
};

class MemorySurface : public PelkoSingleInterfaceObject<IDirectDrawSurface7, IID_IDirectDrawSurface7> {
 public:
  // A zeroed surface; caps as GetSurfaceDesc reports them. A primary surface
  // gives its device's primary slot back when it goes.
  MemorySurface(int width, int height, const DDPIXELFORMAT& format, const PixelLayout& layout, DWORD caps,
                std::shared_ptr<DeviceState> primaryOf);
  ~MemorySurface() override;

  STDMETHODIMP GetSurfaceDesc(LPDDSURFACEDESC2 desc) override;
  STDMETHODIMP GetDC(HDC* dc) override;
  STDMETHODIMP ReleaseDC(HDC dc) override;
  STDMETHODIMP Lock(LPRECT rect, LPDDSURFACEDESC2 desc, DWORD flags, HANDLE event) override;
  STDMETHODIMP Unlock(LPRECT rect) override;

 private:
  void Describe(DDSURFACEDESC2& desc) const;
  uint8_t* PixelAt(int x, int y) { return memory_.data() + (size_t)y * pitch_ + (size_t)x * layout_.bytesPerPixel; }
  void ReleaseDeviceContext();

  const int width_, height_, pitch_;
  const DDPIXELFORMAT format_;
  const PixelLayout layout_;
  const DWORD caps_;
  const std::shared_ptr<DeviceState> primaryOf_;
  std::vector<uint8_t> memory_;

  std::mutex lock_;
  bool locked_ = false;
  // The lent DC: a 32-bit DIB section holding the surface's pixels, and
  // those pixels as lent, so that ReleaseDC writes back only what changed.
  HDC dc_ = nullptr;
  HBITMAP dcBitmap_ = nullptr;
  HGDIOBJ dcPreviousBitmap_ = nullptr;
  uint32_t* dcPixels_ = nullptr;
  std::vector<uint32_t> dcLent_;
};

}  // namespace pelko::ddraw
