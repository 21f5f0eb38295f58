// DirectDraw 7 system-memory surfaces: formats, the lent DC, locks, the
// primary surface and reference counts.
#include <gtest/gtest.h>

#include <ddraw.h>
#include <windows.h>

#include <cstdlib>
#include <cstring>

namespace {

// Describes a pixel by its bit count and channel masks; the alpha flag is set just when an alpha
// mask is given.
DDPIXELFORMAT Rgb(DWORD bits, DWORD red, DWORD green, DWORD blue, DWORD alpha = 0) {
  DDPIXELFORMAT format{};
  format.dwSize = sizeof format;
  format.dwFlags = DDPF_RGB | (alpha ? DDPF_ALPHAPIXELS : 0);
  format.dwRGBBitCount = bits;
  format.dwRBitMask = red;
  format.dwGBitMask = green;
  format.dwBBitMask = blue;
  format.dwRGBAlphaBitMask = alpha;
  return format;
}

// With a null format the pixel-format flag is left out as well, which asks for the screen's own
// format.
DDSURFACEDESC2 OffscreenDesc(int width, int height, const DDPIXELFORMAT* format) {
  DDSURFACEDESC2 desc{};
  desc.dwSize = sizeof desc;
  desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | (format ? DDSD_PIXELFORMAT : 0);
  desc.dwWidth = (DWORD)width;
  desc.dwHeight = (DWORD)height;
  desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
  if (format) desc.ddpfPixelFormat = *format;
  return desc;
}

// Gives each test its own DirectDraw object, ready to create surfaces. Tests release the surfaces
// they make.
class Surfaces : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(DirectDrawCreateEx(nullptr, (void**)&dd_, IID_IDirectDraw7, nullptr), DD_OK);
    // The cooperative level must be set before any CreateSurface, which otherwise fails with
    // DDERR_NOCOOPERATIVELEVELSET.
    ASSERT_EQ(dd_->SetCooperativeLevel(nullptr, DDSCL_NORMAL), DD_OK);
  }
  void TearDown() override {
    // A test that releases the object itself sets dd_ to null, so that it is not released twice.
    if (dd_) dd_->Release();
  }
  // Returns a surface whose one reference belongs to the caller. A failure is recorded without
  // ending the test, so the result may be null.
  IDirectDrawSurface7* Make(int width, int height, const DDPIXELFORMAT* format) {
    DDSURFACEDESC2 desc = OffscreenDesc(width, height, format);
    IDirectDrawSurface7* surface = nullptr;
    EXPECT_EQ(dd_->CreateSurface(&desc, &surface, nullptr), DD_OK);
    return surface;
  }
  IDirectDraw7* dd_ = nullptr;
};

// Calls that take a description check dwSize and refuse a wrong one, so it is filled in before
// each use.
DDSURFACEDESC2 EmptyDesc() {
  DDSURFACEDESC2 desc{};
  desc.dwSize = sizeof desc;
  return desc;
}

// The first pixel's value, read through a whole-surface lock.
uint32_t FirstPixel(IDirectDrawSurface7* surface, int bytes) {
  DDSURFACEDESC2 desc = EmptyDesc();
  EXPECT_EQ(surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
  // Pixels of 2 or 3 bytes fill just the low end of the value, so the rest must start at zero.
  uint32_t value = 0;
  memcpy(&value, desc.lpSurface, (size_t)bytes);
  // The lock has to end here, because callers go on to ask for a DC, and a locked surface refuses
  // one.
  surface->Unlock(nullptr);
  return value;
}

TEST_F(Surfaces, PixelFormatsTakeGdiColours) {
  struct Case {
    const char* name;
    DDPIXELFORMAT format;
    int bytes;
    // Rows are padded to a multiple of 4 bytes: 3 pixels of 2 bytes take 6 and get 8, and 3 of 3
    // bytes take 9 and get 12.
    LONG pitch;  // of a 3-pixel row
    // For 565 the mixed colour keeps the top 5, 6 and 5 bits of its channels: 2, 13 and 10.
    // Shifted into place, 0x1000 + 0x01A0 + 0x000A gives 0x11AA.
    uint32_t red, mixed;  // RGB(255, 0, 0) and RGB(0x12, 0x34, 0x56) as pixel values
    // Narrow channels are widened by repeating their top bits below: the 5-bit blue 10 becomes
    // 0x50 | 0x02 = 0x52, and in 555 the green 6 becomes 0x30 | 0x01 = 0x31.
    COLORREF mixedBack;   // what GetPixel gives for the mixed colour
  } cases[] = {
      {"565", Rgb(16, 0xF800, 0x07E0, 0x001F), 2, 8, 0xF800, 0x11AA, RGB(0x10, 0x34, 0x52)},
      {"555", Rgb(16, 0x7C00, 0x03E0, 0x001F), 2, 8, 0x7C00, 0x08CA, RGB(0x10, 0x31, 0x52)},
      {"888", Rgb(24, 0xFF0000, 0xFF00, 0xFF), 3, 12, 0xFF0000, 0x123456, RGB(0x12, 0x34, 0x56)},
      {"x888", Rgb(32, 0xFF0000, 0xFF00, 0xFF), 4, 12, 0xFF0000, 0x123456, RGB(0x12, 0x34, 0x56)},
      {"bgr", Rgb(32, 0xFF, 0xFF00, 0xFF0000), 4, 12, 0x0000FF, 0x563412, RGB(0x12, 0x34, 0x56)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IDirectDrawSurface7* surface = Make(3, 2, &c.format);
    ASSERT_NE(surface, nullptr);
    DDSURFACEDESC2 desc = EmptyDesc();
    ASSERT_EQ(surface->GetSurfaceDesc(&desc), DD_OK);
    EXPECT_EQ(desc.dwWidth, 3u);
    EXPECT_EQ(desc.dwHeight, 2u);
    EXPECT_EQ(desc.lPitch, c.pitch);
    EXPECT_EQ(desc.ddpfPixelFormat.dwRGBBitCount, (DWORD)c.bytes * 8);
    EXPECT_EQ(desc.ddpfPixelFormat.dwRBitMask, c.format.dwRBitMask);
    EXPECT_EQ(desc.ddsCaps.dwCaps, (DWORD)(DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY));
    // The description alone does not give out the memory; a pointer comes from Lock.
    EXPECT_EQ(desc.lpSurface, nullptr);

    HDC dc = nullptr;
    ASSERT_EQ(surface->GetDC(&dc), DD_OK);
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0, 0, 0));  // a new surface is black
    SetPixel(dc, 0, 0, RGB(255, 0, 0));
    // The DC must go back before FirstPixel, whose Lock is refused while a DC is lent.
    ASSERT_EQ(surface->ReleaseDC(dc), DD_OK);
    EXPECT_EQ(FirstPixel(surface, c.bytes), c.red);

    ASSERT_EQ(surface->GetDC(&dc), DD_OK);
    SetPixel(dc, 0, 0, RGB(0x12, 0x34, 0x56));
    ASSERT_EQ(surface->ReleaseDC(dc), DD_OK);
    EXPECT_EQ(FirstPixel(surface, c.bytes), c.mixed);
    // This round lends the DC without drawing, so the stored value must come through the
    // conversion unchanged.
    ASSERT_EQ(surface->GetDC(&dc), DD_OK);
    EXPECT_EQ(GetPixel(dc, 0, 0), c.mixedBack);
    ASSERT_EQ(surface->ReleaseDC(dc), DD_OK);
    EXPECT_EQ(FirstPixel(surface, c.bytes), c.mixed);  // read back and kept exactly
    // A count of zero shows that the locks and DCs above left no reference behind.
    EXPECT_EQ(surface->Release(), 0u);
  }
}

TEST_F(Surfaces, LockedMemoryIsWhatTheDcShows) {
  const DDPIXELFORMAT xrgb = Rgb(32, 0xFF0000, 0xFF00, 0xFF);
  IDirectDrawSurface7* surface = Make(4, 3, &xrgb);
  DDSURFACEDESC2 desc = EmptyDesc();
  // Left, top, right, bottom, with the last two exclusive: the pixels at x = 1 and 2 of row 2.
  RECT part{1, 2, 3, 3};
  ASSERT_EQ(surface->Lock(&part, &desc, DDLOCK_WAIT, nullptr), DD_OK);
  EXPECT_TRUE(desc.dwFlags & DDSD_LPSURFACE);
  const uint32_t values[2] = {0xAB0000FF, 0xCD00FF00};  // blue and green, with bits outside the masks
  // The pointer of a partial lock is the rectangle's corner, not the surface's, so the two values
  // land at (1, 2) and (2, 2).
  memcpy(desc.lpSurface, values, sizeof values);
  ASSERT_EQ(surface->Unlock(&part), DD_OK);

  HDC dc = nullptr;
  ASSERT_EQ(surface->GetDC(&dc), DD_OK);
  EXPECT_EQ(GetPixel(dc, 1, 2), RGB(0, 0, 255));
  EXPECT_EQ(GetPixel(dc, 2, 2), RGB(0, 255, 0));
  // Changes one of the two pixels, so that the lock below can compare a drawn pixel with one left
  // alone.
  SetPixel(dc, 2, 2, RGB(255, 255, 255));
  ASSERT_EQ(surface->ReleaseDC(dc), DD_OK);

  desc = EmptyDesc();
  ASSERT_EQ(surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
  // The pitch is in bytes, so the row is found with a byte pointer before the cast to pixels.
  const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(desc.lpSurface) + 2 * desc.lPitch);
  EXPECT_EQ(row[1], 0xAB0000FFu);  // untouched by the DC: every bit kept
  // Drawing replaces the whole pixel: the 0xCD outside the masks is gone.
  EXPECT_EQ(row[2], 0x00FFFFFFu);
  surface->Unlock(nullptr);
  surface->Release();
}

TEST_F(Surfaces, LocksAndDcsExcludeEachOther) {
  IDirectDrawSurface7* surface = Make(2, 2, nullptr);
  DDSURFACEDESC2 desc = EmptyDesc();
  HDC dc = nullptr, second = nullptr;
  // Giving back what was never taken is an error with its own code for locks and for DCs.
  EXPECT_EQ(surface->Unlock(nullptr), DDERR_NOTLOCKED);
  EXPECT_EQ(surface->ReleaseDC(nullptr), DDERR_NODC);

  ASSERT_EQ(surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
  EXPECT_EQ(surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DDERR_SURFACEBUSY);
  EXPECT_EQ(surface->GetDC(&dc), DDERR_SURFACEBUSY);
  EXPECT_EQ(dc, nullptr);
  ASSERT_EQ(surface->Unlock(nullptr), DD_OK);

  ASSERT_EQ(surface->GetDC(&dc), DD_OK);
  // A second DC has its own error code, while a lock during a lent DC reports a busy surface.
  EXPECT_EQ(surface->GetDC(&second), DDERR_DCALREADYCREATED);
  EXPECT_EQ(surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DDERR_SURFACEBUSY);
  // A handle that is not the lent one is refused and the real DC stays out, so the next release
  // succeeds.
  EXPECT_EQ(surface->ReleaseDC((HDC)0x1234), DDERR_INVALIDPARAMS);
  ASSERT_EQ(surface->ReleaseDC(dc), DD_OK);

  struct {
    // On this 2 by 2 surface the four cases are a negative left edge, a right edge past the width,
    // an empty width and a bottom above the top.
    RECT rect;
  } bad[] = {{{-1, 0, 1, 1}}, {{0, 0, 3, 1}}, {{1, 1, 1, 2}}, {{0, 1, 2, 0}}};
  for (auto& b : bad) EXPECT_EQ(surface->Lock(&b.rect, &desc, DDLOCK_WAIT, nullptr), DDERR_INVALIDRECT);
  // A size 4 bytes short is refused by Lock and GetSurfaceDesc alike.
  desc.dwSize = sizeof desc - 4;
  EXPECT_EQ(surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DDERR_INVALIDPARAMS);
  EXPECT_EQ(surface->GetSurfaceDesc(&desc), DDERR_INVALIDPARAMS);
  surface->Release();
}

TEST_F(Surfaces, DefaultFormatIsTheScreens) {
  IDirectDrawSurface7* surface = Make(5, 1, nullptr);
  DDSURFACEDESC2 desc = EmptyDesc();
  ASSERT_EQ(surface->GetSurfaceDesc(&desc), DD_OK);
  EXPECT_EQ(desc.ddpfPixelFormat.dwFlags, (DWORD)DDPF_RGB);
  EXPECT_EQ(desc.ddpfPixelFormat.dwRGBBitCount, 32u);
  EXPECT_EQ(desc.ddpfPixelFormat.dwGBitMask, 0xFF00u);
  // Five pixels of 4 bytes need no padding.
  EXPECT_EQ(desc.lPitch, 20);
  surface->Release();
}

// Each row breaks one rule and must give that rule's own error code, with no surface handed out.
TEST_F(Surfaces, RequestsThatCannotBeMet) {
  struct Case {
    const char* name;
    DDSURFACEDESC2 desc;
    HRESULT result;
  };
  // Red and green both claim bit 0x0800.
  const DDPIXELFORMAT overlapping = Rgb(16, 0xF800, 0x0FE0, 0x001F);
  const DDPIXELFORMAT wide = Rgb(32, 0x3FF00000, 0x000FFC00, 0x000003FF);
  // The red mask reaches above bit 15, outside a 16-bit pixel.
  const DDPIXELFORMAT beyond = Rgb(16, 0xF8000, 0x07E0, 0x001F);
  const DDPIXELFORMAT noBlue = Rgb(16, 0xF800, 0x07E0, 0);
  DDPIXELFORMAT palette = Rgb(8, 0, 0, 0);
  palette.dwFlags = DDPF_PALETTEINDEXED8;
  // The masks are those of the valid 565 format, which leaves the missing size as the one fault.
  DDPIXELFORMAT unsized = Rgb(16, 0xF800, 0x07E0, 0x001F);
  unsized.dwSize = 0;
  Case cases[] = {
      {"overlapping masks", OffscreenDesc(4, 4, &overlapping), DDERR_INVALIDPIXELFORMAT},
      {"10-bit channels", OffscreenDesc(4, 4, &wide), DDERR_INVALIDPIXELFORMAT},
      {"mask beyond 16 bits", OffscreenDesc(4, 4, &beyond), DDERR_INVALIDPIXELFORMAT},
      {"no blue", OffscreenDesc(4, 4, &noBlue), DDERR_INVALIDPIXELFORMAT},
      {"palette", OffscreenDesc(4, 4, &palette), DDERR_INVALIDPIXELFORMAT},
      {"format without size", OffscreenDesc(4, 4, &unsized), DDERR_INVALIDPIXELFORMAT},
      {"no width", OffscreenDesc(0, 4, nullptr), DDERR_INVALIDPARAMS},
      {"huge", OffscreenDesc(100000, 4, nullptr), DDERR_INVALIDPARAMS},
      {"video memory", OffscreenDesc(4, 4, nullptr), DDERR_OUTOFVIDEOMEMORY},
      {"overlay", OffscreenDesc(4, 4, nullptr), DDERR_NOOVERLAYHW},
      {"unknown caps", OffscreenDesc(4, 4, nullptr), DDERR_INVALIDCAPS},
      {"no caps", OffscreenDesc(4, 4, nullptr), DDERR_INVALIDPARAMS},
      {"wrong size", OffscreenDesc(4, 4, nullptr), DDERR_INVALIDPARAMS},
  };
  // These changes find their rows by position, 8 being "video memory" and 12 "wrong size". A row
  // inserted before them shifts the numbers, and all five lines must follow.
  cases[8].desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_VIDEOMEMORY;
  cases[9].desc.ddsCaps.dwCaps = DDSCAPS_OVERLAY;
  cases[10].desc.ddsCaps.dwCaps |= 0x00000001;
  cases[11].desc.dwFlags &= ~DDSD_CAPS;
  cases[12].desc.dwSize = 100;
  for (Case& c : cases) {
    // Starts from a non-null marker, so the check below proves that a failed call clears the
    // output.
    IDirectDrawSurface7* surface = (IDirectDrawSurface7*)0x1;
    EXPECT_EQ(dd_->CreateSurface(&c.desc, &surface, nullptr), c.result) << c.name;
    EXPECT_EQ(surface, nullptr) << c.name;
  }
  DDSURFACEDESC2 good = OffscreenDesc(4, 4, nullptr);
  IDirectDrawSurface7* surface = nullptr;
  // The description is valid here, so the outer object is what gets refused.
  EXPECT_EQ(dd_->CreateSurface(&good, &surface, (IUnknown*)dd_), CLASS_E_NOAGGREGATION);
  EXPECT_EQ(dd_->CreateSurface(&good, nullptr, nullptr), DDERR_INVALIDPARAMS);
}

TEST_F(Surfaces, OnePrimaryOfTheScreensSize) {
  // Two screens are listed and the primary surface takes the size of the first, 800 by 600. The
  // variable belongs to the whole process and is removed at the end of the test.
  setenv("PELKO_SCREEN", "800x600,1024x768", 1);
  DDSURFACEDESC2 desc = EmptyDesc();
  desc.dwFlags = DDSD_CAPS;
  desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
  IDirectDrawSurface7* primary = nullptr;
  ASSERT_EQ(dd_->CreateSurface(&desc, &primary, nullptr), DD_OK);
  IDirectDrawSurface7* another = nullptr;
  EXPECT_EQ(dd_->CreateSurface(&desc, &another, nullptr), DDERR_PRIMARYSURFACEALREADYEXISTS);

  DDSURFACEDESC2 seen = EmptyDesc();
  ASSERT_EQ(primary->GetSurfaceDesc(&seen), DD_OK);
  EXPECT_EQ(seen.dwWidth, 800u);
  EXPECT_EQ(seen.dwHeight, 600u);
  EXPECT_EQ(seen.ddpfPixelFormat.dwRGBBitCount, 32u);
  EXPECT_TRUE(seen.ddsCaps.dwCaps & DDSCAPS_PRIMARYSURFACE);
  primary->Release();
  EXPECT_EQ(dd_->CreateSurface(&desc, &another, nullptr), DD_OK);  // the slot is free again
  // Frees the slot once more, so that the next refusal is about the given size and not about an
  // existing primary.
  another->Release();

  desc.dwFlags |= DDSD_WIDTH | DDSD_HEIGHT;
  desc.dwWidth = desc.dwHeight = 10;
  EXPECT_EQ(dd_->CreateSurface(&desc, &another, nullptr), DDERR_INVALIDPARAMS);  // the screen decides its size
  unsetenv("PELKO_SCREEN");
}

TEST_F(Surfaces, ReferenceCountsAndInterfaces) {
  IDirectDrawSurface7* surface = Make(2, 2, nullptr);
  EXPECT_EQ(surface->AddRef(), 2u);
  IUnknown* unknown = nullptr;
  ASSERT_EQ(surface->QueryInterface(IID_IUnknown, (void**)&unknown), S_OK);
  // The count was 2 and the query made it 3. Falling back to 2 through the other pointer shows
  // that both share one counter.
  EXPECT_EQ(unknown->Release(), 2u);
  void* other = (void*)0x1;
  EXPECT_EQ(surface->QueryInterface(IID_IDirectDraw7, &other), E_NOINTERFACE);
  EXPECT_EQ(other, nullptr);
  EXPECT_EQ(surface->Release(), 1u);

  // A surface outlives the object that made it, and so does its lent DC.
  EXPECT_EQ(dd_->Release(), 0u);
  // Keeps TearDown from releasing the object again.
  dd_ = nullptr;
  HDC dc = nullptr;
  ASSERT_EQ(surface->GetDC(&dc), DD_OK);
  EXPECT_NE(SetPixel(dc, 1, 1, RGB(1, 2, 3)), CLR_INVALID);
  EXPECT_EQ(surface->Release(), 0u);  // with the DC still lent: it goes too
}

TEST(DirectDrawCreateEx, ChoicesOfDeviceAndInterface) {
  IDirectDraw7* dd = nullptr;
  EXPECT_EQ(DirectDrawCreateEx(nullptr, (void**)&dd, IID_IDirectDrawSurface7, nullptr), DDERR_INVALIDPARAMS);
  EXPECT_EQ(dd, nullptr);
  GUID unknown = IID_IUnknown;
  // A GUID that names no device is refused, whereas null asks for the default one.
  EXPECT_EQ(DirectDrawCreateEx(&unknown, (void**)&dd, IID_IDirectDraw7, nullptr), DDERR_INVALIDDIRECTDRAWGUID);
  EXPECT_EQ(DirectDrawCreateEx(nullptr, nullptr, IID_IDirectDraw7, nullptr), DDERR_INVALIDPARAMS);
  EXPECT_EQ(DirectDrawCreateEx(nullptr, (void**)&dd, IID_IDirectDraw7, (IUnknown*)0x10), CLASS_E_NOAGGREGATION);
  // This constant is a small marker passed in place of a GUID pointer, not the address of a GUID.
  ASSERT_EQ(DirectDrawCreateEx(DDCREATE_EMULATIONONLY, (void**)&dd, IID_IDirectDraw7, nullptr), DD_OK);

  DDSURFACEDESC2 desc = OffscreenDesc(2, 2, nullptr);
  IDirectDrawSurface7* surface = nullptr;
  // The description is a good one; what is missing is the cooperative level, which the refused
  // calls below do not set either.
  EXPECT_EQ(dd->CreateSurface(&desc, &surface, nullptr), DDERR_NOCOOPERATIVELEVELSET);
  EXPECT_EQ(dd->SetCooperativeLevel(nullptr, DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE), DDERR_UNSUPPORTED);
  // Exclusive mode without full screen is an invalid combination, while the pair together is
  // reported as unsupported.
  EXPECT_EQ(dd->SetCooperativeLevel(nullptr, DDSCL_EXCLUSIVE), DDERR_INVALIDPARAMS);
  EXPECT_EQ(dd->SetCooperativeLevel((HWND)0x7777, DDSCL_NORMAL), DDERR_INVALIDPARAMS);
  EXPECT_EQ(dd->SetCooperativeLevel(nullptr, 0), DDERR_INVALIDPARAMS);
  // The refused calls have kept no reference to the object.
  EXPECT_EQ(dd->Release(), 0u);
}

}  // namespace
