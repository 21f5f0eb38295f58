// The audio decoder filter's control interface: fades, the gain from the
// volume setting and the dual-mono channel choice.
#pragma once

#include <windows.h>

#include "base/guid.h"
#include "com/unknwn.h"

// {229681C2-7D87-4B10-AECE-140F00B9F2A1}
DEFINE_GUID(IID_IAudioDecFilter, 0x229681C2, 0x7D87, 0x4B10, 0xAE, 0xCE, 0x14, 0x0F, 0x00, 0xB9, 0xF2, 0xA1);

// Every method answers S_OK.
struct IAudioDecFilter : public IUnknown {
  // TRUE: from silence up to the gain; FALSE: from the gain down to silence.
  // Returns once the fade worker has taken the request.
  STDMETHOD(Fade)(BOOL fadeIn) PURE;
  // The gain as a factor, 3 at most.
  STDMETHOD(SetGain)(UINT level) PURE;
  // 0 both channels, 1 main (left), 2 sub (right); other values act as 0.
  STDMETHOD(SetChannelMode)(int mode) PURE;
  STDMETHOD(GetChannelMode)(int* mode) PURE;
};
