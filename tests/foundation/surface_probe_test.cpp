// CSurfaceProbe on system-memory surfaces of the common RGB formats.
#include <gtest/gtest.h>

#include <cstring>

#include "SurfaceProbe.h"

namespace {

class SurfaceProbe : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(DirectDrawCreateEx(nullptr, (void**)&dd_, IID_IDirectDraw7, nullptr), DD_OK);
    ASSERT_EQ(dd_->SetCooperativeLevel(nullptr, DDSCL_NORMAL), DD_OK);
  }
  void TearDown() override { dd_->Release(); }

  IDirectDrawSurface7* Make(DWORD bits, DWORD red, DWORD green, DWORD blue) {
    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof desc;
    desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
    desc.dwWidth = 1;  // one pixel: a 16-bit row holds less than a 32-bit word of pixels
    desc.dwHeight = 1;
    desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
    desc.ddpfPixelFormat.dwSize = sizeof(DDPIXELFORMAT);
    desc.ddpfPixelFormat.dwFlags = DDPF_RGB;
    desc.ddpfPixelFormat.dwRGBBitCount = bits;
    desc.ddpfPixelFormat.dwRBitMask = red;
    desc.ddpfPixelFormat.dwGBitMask = green;
    desc.ddpfPixelFormat.dwBBitMask = blue;
    IDirectDrawSurface7* surface = nullptr;
    EXPECT_EQ(dd_->CreateSurface(&desc, &surface, nullptr), DD_OK);
    return surface;
  }

  // Puts a raw value at (0, 0), bytes beyond the pixel included.
  static void Fill(IDirectDrawSurface7* surface, uint32_t value) {
    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof desc;
    ASSERT_EQ(surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
    memcpy(desc.lpSurface, &value, sizeof value);
    surface->Unlock(nullptr);
  }

  IDirectDraw7* dd_ = nullptr;
};

TEST_F(SurfaceProbe, ColourKeysInEachFormat) {
  struct Case {
    const char* name;
    DWORD bits, red, green, blue;
    COLORREF colour;
    DWORD expected;
    uint32_t before;  // the pixel the probe must give back (with padding bytes above it)
  } cases[] = {
      {"565 magenta", 16, 0xF800, 0x07E0, 0x001F, RGB(255, 0, 255), 0xF81F, 0xABCD07E0},
      {"565 dark key", 16, 0xF800, 0x07E0, 0x001F, RGB(16, 0, 16), 0x1002, 0xABCD1234},
      {"555 magenta", 16, 0x7C00, 0x03E0, 0x001F, RGB(255, 0, 255), 0x7C1F, 0x00000001},
      {"24-bit", 24, 0xFF0000, 0xFF00, 0xFF, RGB(1, 2, 3), 0x010203, 0x00445566},
      {"32-bit", 32, 0xFF0000, 0xFF00, 0xFF, RGB(16, 0, 16), 0x100010, 0x00ABCDEF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IDirectDrawSurface7* surface = Make(c.bits, c.red, c.green, c.blue);
    ASSERT_NE(surface, nullptr);
    Fill(surface, c.before);
    CSurfaceProbe probe;
    ASSERT_EQ(probe.Attach(surface), S_OK);
    EXPECT_EQ(probe.ColorMatch(c.colour), c.expected);
    // The probe's pixel is back as it was.
    const DWORD pixelMask = c.bits < 32 ? (1u << c.bits) - 1 : 0xFFFFFFFFu;
    EXPECT_EQ(probe.ColorMatch(CLR_INVALID), c.before & pixelMask);
    probe.Release();
    EXPECT_EQ(surface->Release(), 0u);  // the probe let its reference go
  }
}

TEST_F(SurfaceProbe, WithoutASurfaceOrAPixel) {
  CSurfaceProbe probe;
  EXPECT_EQ(probe.ColorMatch(RGB(255, 0, 255)), 0u);
  EXPECT_EQ(probe.Attach(nullptr), E_POINTER);

  IDirectDrawSurface7* surface = Make(16, 0xF800, 0x07E0, 0x001F);
  ASSERT_EQ(probe.Attach(surface), S_OK);
  // While the caller holds a lock the colour cannot be written: no value.
  DDSURFACEDESC2 desc{};
  desc.dwSize = sizeof desc;
  ASSERT_EQ(surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
  EXPECT_EQ(probe.ColorMatch(RGB(255, 0, 255)), CLR_INVALID);
  EXPECT_EQ(probe.ColorMatch(CLR_INVALID), CLR_INVALID);  // nor can it be read
  surface->Unlock(nullptr);

  // Attaching another surface lets the first go; so does the destructor.
  IDirectDrawSurface7* other = Make(32, 0xFF0000, 0xFF00, 0xFF);
  ASSERT_EQ(probe.Attach(other), S_OK);
  EXPECT_EQ(surface->Release(), 0u);
  {
    CSurfaceProbe scoped;
    ASSERT_EQ(scoped.Attach(other), S_OK);
  }
  probe.Release();
  EXPECT_EQ(other->Release(), 0u);
}

}  // namespace
