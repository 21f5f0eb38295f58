// DirectDraw 7 records, flags and results: what the layer's system-memory
// surfaces describe and accept.
#pragma once

#include "base/errors.h"
#include "base/wintypes.h"

typedef struct _DDCOLORKEY {
  DWORD dwColorSpaceLowValue;
  DWORD dwColorSpaceHighValue;
} DDCOLORKEY, *LPDDCOLORKEY;

// LayoutOfFormat rejects a format whose dwSize is not filled in, so a caller that passes its own
// must set it here as well as in the enclosing DDSURFACEDESC2.
typedef struct _DDPIXELFORMAT {
  DWORD dwSize;  // sizeof(DDPIXELFORMAT), 32
  DWORD dwFlags;
  DWORD dwFourCC;
  union {
    DWORD dwRGBBitCount;
    DWORD dwYUVBitCount;
  };
  union {
    // Each mask marks a channel's bits inside the little-endian pixel value: for 5-6-5, red
    // 0xF800, green 0x07E0 and blue 0x001F.
    DWORD dwRBitMask;
    DWORD dwYBitMask;
  };
  union {
    DWORD dwGBitMask;
    DWORD dwUBitMask;
  };
  union {
    DWORD dwBBitMask;
    DWORD dwVBitMask;
  };
  union {
    // Counts only with DDPF_ALPHAPIXELS in dwFlags; without it LayoutOfFormat takes the alpha mask
    // as 0 whatever stands here.
    DWORD dwRGBAlphaBitMask;
    DWORD dwYUVAlphaBitMask;
  };
} DDPIXELFORMAT, *LPDDPIXELFORMAT;

typedef struct _DDSCAPS2 {
  DWORD dwCaps;
  DWORD dwCaps2;
  DWORD dwCaps3;
  DWORD dwCaps4;
} DDSCAPS2, *LPDDSCAPS2;

// dwSize is sizeof(DDSURFACEDESC2): 124 bytes with 32-bit pointers, 136 with
// 64-bit ones (lpSurface grows and the record is aligned for it).
typedef struct _DDSURFACEDESC2 {
  DWORD dwSize;
  DWORD dwFlags;
  DWORD dwHeight;
  DWORD dwWidth;
  union {
    // Bytes from one row to the next, padding included, so rows are stepped by this and not by
    // width times pixel size.
    LONG lPitch;
    DWORD dwLinearSize;
  };
  union {
    DWORD dwBackBufferCount;
    DWORD dwDepth;
  };
  union {
    DWORD dwMipMapCount;
    DWORD dwRefreshRate;
    DWORD dwSrcVBHandle;
  };
  DWORD dwAlphaBitDepth;
  DWORD dwReserved;
  LPVOID lpSurface;  // the pixels, set by Lock
  union {
    DDCOLORKEY ddckCKDestOverlay;
    DWORD dwEmptyFaceColor;
  };
  DDCOLORKEY ddckCKDestBlt;
  DDCOLORKEY ddckCKSrcOverlay;
  DDCOLORKEY ddckCKSrcBlt;
  union {
    DDPIXELFORMAT ddpfPixelFormat;
    DWORD dwFVF;
  };
  DDSCAPS2 ddsCaps;
  DWORD dwTextureStage;
} DDSURFACEDESC2, *LPDDSURFACEDESC2;

static_assert(sizeof(DDPIXELFORMAT) == 32, "DDPIXELFORMAT is 32 bytes");
// With 64-bit pointers lpSurface moves from offset 36 to 40 and takes 8 bytes, which puts the last
// field's end at 132, padded to 136. The methods compare dwSize with this size, so a changed
// layout would turn correct callers away.
static_assert(sizeof(DDSURFACEDESC2) == (sizeof(void*) == 8 ? 136 : 124), "DDSURFACEDESC2 layout");

// DDSURFACEDESC2 dwFlags: which fields are valid.
#define DDSD_CAPS 0x00000001L
// CreateSurface needs both sides for an offscreen surface and refuses either one for a primary
// surface.
#define DDSD_HEIGHT 0x00000002L
#define DDSD_WIDTH 0x00000004L
#define DDSD_PITCH 0x00000008L
// Set by Lock; GetSurfaceDesc leaves it clear and lpSurface null.
#define DDSD_LPSURFACE 0x00000800L
#define DDSD_PIXELFORMAT 0x00001000L

// DDSCAPS2 dwCaps.
#define DDSCAPS_OFFSCREENPLAIN 0x00000040L
#define DDSCAPS_OVERLAY 0x00000080L
#define DDSCAPS_PRIMARYSURFACE 0x00000200L
#define DDSCAPS_SYSTEMMEMORY 0x00000800L
#define DDSCAPS_VIDEOMEMORY 0x00004000L
#define DDSCAPS_LOCALVIDMEM 0x10000000L

// DDPIXELFORMAT dwFlags.
#define DDPF_ALPHAPIXELS 0x00000001L
#define DDPF_FOURCC 0x00000004L
#define DDPF_PALETTEINDEXED8 0x00000020L
#define DDPF_RGB 0x00000040L

// SetCooperativeLevel.
#define DDSCL_FULLSCREEN 0x00000001L
#define DDSCL_ALLOWREBOOT 0x00000002L
#define DDSCL_NOWINDOWCHANGES 0x00000004L
#define DDSCL_NORMAL 0x00000008L
// Together with DDSCL_FULLSCREEN this gives DDERR_UNSUPPORTED; either of the two alone gives
// DDERR_INVALIDPARAMS.
#define DDSCL_EXCLUSIVE 0x00000010L
#define DDSCL_FPUSETUP 0x00000200L
#define DDSCL_MULTITHREADED 0x00000400L
#define DDSCL_FPUPRESERVE 0x00001000L

// Lock.
#define DDLOCK_SURFACEMEMORYPTR 0x00000000L
#define DDLOCK_WAIT 0x00000001L
#define DDLOCK_READONLY 0x00000010L
#define DDLOCK_WRITEONLY 0x00000020L
#define DDLOCK_NOSYSLOCK 0x00000800L
#define DDLOCK_DONOTWAIT 0x00004000L

// DirectDrawCreateEx's device choices besides NULL, the default device.
#define DDCREATE_HARDWAREONLY ((GUID*)1)
// Both choices are small integers in pointer form, to be compared but never dereferenced as a
// GUID.
#define DDCREATE_EMULATIONONLY ((GUID*)2)

// Severity 1 marks a failure and 0x876 is the facility: code 60 becomes 0x8876003C.
#define MAKE_DDHRESULT(code) MAKE_HRESULT(1, 0x876, code)
#define DD_OK S_OK
#define DDERR_INVALIDPARAMS E_INVALIDARG
#define DDERR_OUTOFMEMORY E_OUTOFMEMORY
#define DDERR_UNSUPPORTED E_NOTIMPL
#define DDERR_NOCOOPERATIVELEVELSET MAKE_DDHRESULT(60)
#define DDERR_INVALIDCAPS MAKE_DDHRESULT(100)
#define DDERR_INVALIDOBJECT MAKE_DDHRESULT(130)
#define DDERR_INVALIDPIXELFORMAT MAKE_DDHRESULT(145)
#define DDERR_INVALIDRECT MAKE_DDHRESULT(150)
#define DDERR_NOOVERLAYHW MAKE_DDHRESULT(180)
#define DDERR_OUTOFVIDEOMEMORY MAKE_DDHRESULT(380)
#define DDERR_SURFACEBUSY MAKE_DDHRESULT(430)
#define DDERR_INVALIDDIRECTDRAWGUID MAKE_DDHRESULT(561)
#define DDERR_PRIMARYSURFACEALREADYEXISTS MAKE_DDHRESULT(564)
#define DDERR_CANTCREATEDC MAKE_DDHRESULT(581)
#define DDERR_NOTLOCKED MAKE_DDHRESULT(584)
#define DDERR_NODC MAKE_DDHRESULT(586)
#define DDERR_DCALREADYCREATED MAKE_DDHRESULT(620)
