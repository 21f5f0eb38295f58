// The video decoder filter's control interface: picture settings, snapshots,
// the overlay's text and styles and the decoder's current time. The player
// and the filter's own parts call it.
#pragma once

#include <windows.h>

#include "base/guid.h"
#include "com/unknwn.h"
#include "dshow/strmif.h"

struct OsdStyle;
class TfilterChain;

// {B017DCCA-6D80-4003-B249-8A5A23E46C0A}
DEFINE_GUID(IID_IQuarn, 0xB017DCCA, 0x6D80, 0x4003, 0xB2, 0x49, 0x8A, 0x5A, 0x23, 0xE4, 0x6C, 0x0A);

// Lock numbers of Lock and Unlock; lock 5 guards the filter chain's list.
enum : int { QUARN_LOCK_COUNT = 6, QUARN_LOCK_FILTER_CHAIN = 5 };

// Snapshot modes and formats.
enum SnapshotMode { SNAPSHOT_FRAME_NUMBER = 0, SNAPSHOT_GIVEN_NUMBER = 1, SNAPSHOT_NUMBER_RANGE = 2, SNAPSHOT_CLIPBOARD = 3 };
enum SnapshotFormat { SNAPSHOT_BMP = 0, SNAPSHOT_JPEG = 1 };

struct IQuarn : public IUnknown {
  STDMETHOD(GetOutputSize)(int* width, int* height) PURE;
  STDMETHOD_(int, GetFrameRate)() PURE;
  STDMETHOD_(int, GetInputFlip)() PURE;
  STDMETHOD(GetFilterChain)(TfilterChain** chain) PURE;
  STDMETHOD(GetCurrentTime)(int time[2]) PURE;
  STDMETHOD(CalcOutputSize)(UINT width, int height, int* outWidth, int* outHeight) PURE;
  STDMETHOD(RequestGrab)() PURE;
  STDMETHOD(Lock)(int index) PURE;
  STDMETHOD(Unlock)(int index) PURE;
  STDMETHOD(SetFilterChain)(TfilterChain* chain) PURE;
  STDMETHOD(GetSampleTimes)(REFERENCE_TIME* start, REFERENCE_TIME* stop, int pair[2]) PURE;
  STDMETHOD(SetSampleTimes)(int startLow, int startHigh, int stopLow, int stopHigh) PURE;
  STDMETHOD(GetParam)(UINT id, int* value, UINT* size) PURE;
  STDMETHOD(PutParam)(UINT id, const int* value, UINT size) PURE;
  STDMETHOD(Snapshot)(const WCHAR* folder, const WCHAR* prefix, int mode, int format, int number, int count,
                      BOOL grabNow, int usePrevious) PURE;
  STDMETHOD(SetMarginMode)(int mode) PURE;
  STDMETHOD(SetCaptionOverlay)(int flag) PURE;
  STDMETHOD(SetOverlayMixer)(int flag) PURE;
  STDMETHOD(SetWindowSize)(int width, int height) PURE;
  STDMETHOD(GetVersion)(int* a, int* b, int* c, int* d) PURE;
  STDMETHOD(CreateOverlay)() PURE;
  STDMETHOD(SetOsdText)(const WCHAR* text, BOOL repaintLast) PURE;
  STDMETHOD(SetOsdStyle)(const OsdStyle* style) PURE;
  STDMETHOD(SetCaptionStyle)(const OsdStyle* style) PURE;
  STDMETHOD(SetCaptionData)(const BYTE* dataUnits, int length) PURE;
  STDMETHOD(SetCaptionText)(const WCHAR* markup) PURE;
  STDMETHOD(ClearCaption)() PURE;
};
