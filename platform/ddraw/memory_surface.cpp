/*
 * Keeps a surface's pixels in one block of process memory and lends them in two ways that exclude
 * each other: Lock hands out a pointer into the block, GetDC a 32-bit copy that GDI can draw on.
 * ReleaseDC converts the changed pixels back to the surface's format. locked_ and dc_ record which
 * loan is open; lock_ guards them only for the length of a call, so the loan itself lasts until
 * the matching Unlock or ReleaseDC.
 */
#include "ddraw/memory_surface.h"

#include <cstring>

#include "gdi/bitmaps.h"
#include "gdi/dc.h"
#include "gdi/gdiobj.h"

namespace pelko::ddraw {

namespace {

// Rows start on 4-byte boundaries, so a pixel's 32-bit word never runs past
// the surface.
int PitchOf(int width, int bytesPerPixel) { return (width * bytesPerPixel + 3) & ~3; }

}  // namespace

// pitch_ must stay declared before memory_, whose size depends on it. A 16-bit row 5 pixels wide
// needs 10 bytes and gets a pitch of 12.
MemorySurface::MemorySurface(int width, int height, const DDPIXELFORMAT& format, const PixelLayout& layout,
                             DWORD caps, std::shared_ptr<DeviceState> primaryOf)
    : width_(width),
      height_(height),
      pitch_(PitchOf(width, layout.bytesPerPixel)),
      format_(format),
      layout_(layout),
      caps_(caps),
      primaryOf_(std::move(primaryOf)),
      memory_((size_t)pitch_ * height) {}

MemorySurface::~MemorySurface() {
  // A DC still lent is written back and freed here, while memory_ is still alive.
  if (dc_ != nullptr) ReleaseDeviceContext();
  if (primaryOf_) {
    std::lock_guard<std::mutex> g(primaryOf_->lock);
    primaryOf_->primaryExists = false;
  }
}

void MemorySurface::Describe(DDSURFACEDESC2& desc) const {
  memset(&desc, 0, sizeof desc);
  desc.dwSize = sizeof desc;
  desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH | DDSD_PIXELFORMAT;
  desc.dwWidth = (DWORD)width_;
  desc.dwHeight = (DWORD)height_;
  desc.lPitch = pitch_;
  desc.ddpfPixelFormat = format_;
  desc.ddsCaps.dwCaps = caps_;
}

STDMETHODIMP MemorySurface::GetSurfaceDesc(LPDDSURFACEDESC2 desc) {
  // Describe clears sizeof(DDSURFACEDESC2) bytes, so a smaller record would be overrun without
  // this test.
  if (desc == nullptr || desc->dwSize != sizeof(DDSURFACEDESC2)) return DDERR_INVALIDPARAMS;
  Describe(*desc);
  return DD_OK;
}

STDMETHODIMP MemorySurface::GetDC(HDC* dc) {
  if (dc == nullptr) return DDERR_INVALIDPARAMS;
  *dc = nullptr;
  std::lock_guard<std::mutex> g(lock_);
  if (dc_ != nullptr) return DDERR_DCALREADYCREATED;
  if (locked_) return DDERR_SURFACEBUSY;

  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width_;
  info.bmiHeader.biHeight = -height_;  // top-down, as the surface
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  HDC memoryDC = CreateCompatibleDC(nullptr);
  void* bits = nullptr;
  HBITMAP bitmap = memoryDC ? CreateDIBSection(memoryDC, &info, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
  // dc_ is not set yet, so a failure leaves the surface free for another GetDC or Lock.
  if (bitmap == nullptr || bits == nullptr) {
    if (bitmap != nullptr) DeleteObject(bitmap);
    if (memoryDC != nullptr) DeleteDC(memoryDC);
    return DDERR_CANTCREATEDC;
  }
  dc_ = memoryDC;
  dcBitmap_ = bitmap;
  dcPreviousBitmap_ = SelectObject(memoryDC, bitmap);
  dcPixels_ = static_cast<uint32_t*>(bits);
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x)
      dcPixels_[(size_t)y * width_ + x] = ToArgb(layout_, ReadPixel(layout_, PixelAt(x, y)));
  dcLent_.assign(dcPixels_, dcPixels_ + (size_t)width_ * height_);
  *dc = dc_;
  return DD_OK;
}

void MemorySurface::ReleaseDeviceContext() {
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) {
      const size_t at = (size_t)y * width_ + x;
      // FromArgb returns zeros outside the channel masks, so rewriting an untouched pixel would
      // lose, for example, the spare top bit of 5-5-5.
      if (dcPixels_[at] != dcLent_[at]) WritePixel(layout_, PixelAt(x, y), FromArgb(layout_, dcPixels_[at]));
    }
  // The bitmap has to be out of the DC before it can be deleted, and dcPixels_ dies with it, so
  // this follows the copy.
  SelectObject(dc_, dcPreviousBitmap_);
  DeleteObject(dcBitmap_);
  DeleteDC(dc_);
  dc_ = nullptr;
  dcBitmap_ = nullptr;
  dcPreviousBitmap_ = nullptr;
  dcPixels_ = nullptr;
  dcLent_.clear();
}

STDMETHODIMP MemorySurface::ReleaseDC(HDC dc) {
  std::lock_guard<std::mutex> g(lock_);
  if (dc_ == nullptr) return DDERR_NODC;
  if (dc != dc_) return DDERR_INVALIDPARAMS;
  ReleaseDeviceContext();
  return DD_OK;
}

STDMETHODIMP MemorySurface::Lock(LPRECT rect, LPDDSURFACEDESC2 desc, DWORD, HANDLE) {
  if (desc == nullptr || desc->dwSize != sizeof(DDSURFACEDESC2)) return DDERR_INVALIDPARAMS;
  RECT area{0, 0, width_, height_};
  if (rect != nullptr) {
    if (rect->left < 0 || rect->top < 0 || rect->right > width_ || rect->bottom > height_ ||
        rect->left >= rect->right || rect->top >= rect->bottom)
      return DDERR_INVALIDRECT;
    area = *rect;
  }
  // Nothing draws into system memory behind the caller's back, so a lock
  // never has to wait: DDLOCK_WAIT and DDLOCK_DONOTWAIT mean the same here.
  std::lock_guard<std::mutex> g(lock_);
  if (locked_ || dc_ != nullptr) return DDERR_SURFACEBUSY;
  locked_ = true;
  Describe(*desc);
  desc->dwFlags |= DDSD_LPSURFACE;
  // Only the pointer follows the rectangle; width, height and pitch still describe the whole
  // surface. With pitch 12 and 2-byte pixels, left 2 and top 1 give offset 16.
  desc->lpSurface = PixelAt(area.left, area.top);
  return DD_OK;
}

STDMETHODIMP MemorySurface::Unlock(LPRECT) {
  std::lock_guard<std::mutex> g(lock_);
  if (!locked_) return DDERR_NOTLOCKED;
  locked_ = false;
  return DD_OK;
}

}  // namespace pelko::ddraw
