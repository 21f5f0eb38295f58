// IMixerPinConfig: what an overlay mixer's input pin offers for its colour
// key and picture shape. No overlay mixer exists here; the interface is
// declared so that the code that sets the key can be built and tried.
#pragma once

#include "com/com.h"

// Kinds of COLORKEY.
#define CK_NOCOLORKEY 0x0
#define CK_INDEX 0x1
#define CK_RGB 0x2

typedef struct tagCOLORKEY {
  DWORD KeyType;
  DWORD PaletteIndex;
  COLORREF LowColorValue;
  COLORREF HighColorValue;
} COLORKEY;

typedef enum _AM_ASPECT_RATIO_MODE {
  AM_ARMODE_STRETCHED = 0,
  AM_ARMODE_LETTER_BOX = 1,
  AM_ARMODE_CROP = 2,
  AM_ARMODE_STRETCHED_AS_PRIMARY = 3,
} AM_ASPECT_RATIO_MODE;

struct IMixerPinConfig : public IUnknown {
  STDMETHOD(SetRelativePosition)(DWORD left, DWORD top, DWORD right, DWORD bottom) PURE;
  STDMETHOD(GetRelativePosition)(DWORD* left, DWORD* top, DWORD* right, DWORD* bottom) PURE;
  STDMETHOD(SetZOrder)(DWORD zOrder) PURE;
  STDMETHOD(GetZOrder)(DWORD* zOrder) PURE;
  STDMETHOD(SetColorKey)(COLORKEY* colorKey) PURE;
  // The key asked for, and the physical colour the pin paints for it.
  STDMETHOD(GetColorKey)(COLORKEY* colorKey, DWORD* color) PURE;
  STDMETHOD(SetBlendingParameter)(DWORD blending) PURE;
  STDMETHOD(GetBlendingParameter)(DWORD* blending) PURE;
  STDMETHOD(SetAspectRatioMode)(AM_ASPECT_RATIO_MODE mode) PURE;
  STDMETHOD(GetAspectRatioMode)(AM_ASPECT_RATIO_MODE* mode) PURE;
  STDMETHOD(SetStreamTransparent)(BOOL transparent) PURE;
  STDMETHOD(GetStreamTransparent)(BOOL* transparent) PURE;
};

DEFINE_GUID(IID_IMixerPinConfig, 0x593CDDE1, 0x0759, 0x11D1, 0x9E, 0x69, 0x00, 0xC0, 0x4F, 0xD7, 0xC1, 0x5B);
