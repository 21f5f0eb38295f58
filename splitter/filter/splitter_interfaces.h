// The splitter's class id, its control interfaces and the graph events that
// its filter half raises (the parsing half's events are in splitter_events.h).
#pragma once

#include "dshow/strmif.h"

// Also the source filter's code for its own ring (same value).
#ifndef EC_TIMESHIFT_FULL
#define EC_TIMESHIFT_FULL 0x8203
#endif
#define EC_DELIVERY_RESTART 0x8206
#define EC_RESYNC_SEEK 0x8300

// {63108C3D-A3E8-420B-8BFA-849C8FEDF852}
DEFINE_GUID(CLSID_OneSegSplitter, 0x63108C3D, 0xA3E8, 0x420B, 0x8B, 0xFA, 0x84, 0x9C, 0x8F, 0xED, 0xF8, 0x52);
// {8A12E80F-D69D-4ED3-8B76-308F5223EEDD}
DEFINE_GUID(IID_ISplitterControl, 0x8A12E80F, 0xD69D, 0x4ED3, 0x8B, 0x76, 0x30, 0x8F, 0x52, 0x23, 0xEE, 0xDD);
// {46070104-1318-4A82-8822-E99AB7CD15C1}
DEFINE_GUID(IID_ISplitterBufferInfo, 0x46070104, 0x1318, 0x4A82, 0x88, 0x22, 0xE9, 0x9A, 0xB7, 0xCD, 0x15, 0xC1);

// What the playback engine tells and asks the splitter.
struct ISplitterControl : public IUnknown {
  // Live or file behaviour, read when the input connects next.
  STDMETHOD(SetStreamMode)(BOOL live, DWORD channel, DWORD bitRate) PURE;
  STDMETHOD(GetLastSampleTime)(REFERENCE_TIME* time) PURE;
  STDMETHOD(SetRate)(double rate) PURE;
  STDMETHOD(IsTimeShifting)() PURE;
  STDMETHOD(StartTimeShift)(DWORD reserved, DWORD minutes) PURE;
  STDMETHOD(StopTimeShift)() PURE;
  STDMETHOD(GetTimeShiftLength)(REFERENCE_TIME* length) PURE;
  STDMETHOD(RequestStepBack)() PURE;
};

// Queue levels of the output pins.
struct ISplitterBufferInfo : public IUnknown {
  STDMETHOD_(int, GetCount)() PURE;
  STDMETHOD(GetStatus)(int index, int* packets, int* bytes) PURE;
  STDMETHOD_(int, GetPriority)() PURE;
};
