// The tuner source filter's control interface, its class id and the graph
// events it sends: what the player includes to drive the filter.
#pragma once

#include <windows.h>

#include "base/guid.h"
#include "com/unknwn.h"
#include "dshow/evcode.h"

// {E846201A-5A69-4622-8F49-C6582B89C744}
DEFINE_GUID(CLSID_TunerSource, 0xE846201A, 0x5A69, 0x4622, 0x8F, 0x49, 0xC6, 0x58, 0x2B, 0x89, 0xC7, 0x44);
// {8DAF8296-DA8C-4DD0-B45A-B93343B24EF9}
DEFINE_GUID(IID_ITunerSource, 0x8DAF8296, 0xDA8C, 0x4DD0, 0xB4, 0x5A, 0xB9, 0x33, 0x43, 0xB2, 0x4E, 0xF9);

// Tuning failed or too many bad packets came in a row: param 1 = 1, param 2 = 0.
#define EC_TUNER_SIGNAL_LOST (EC_USER + 0x202)
// The time-shift writer has come within four seconds of the paused reader: params 0, 0.
#define EC_TIMESHIFT_FULL (EC_USER + 0x203)
// A write to the recording file failed (the disk is full): params 0, 0. The
// file keeps its whole packets and stays open until StopRecording.
#define EC_RECORDING_WRITE_FAILED (EC_USER + 0x204)
// param 1 = the device slot, param 2 = the signal level reading.
#define EC_TUNER_SIGNAL_LEVEL (EC_USER + 0x205)
// A write to the time-shift ring failed (the disk is full): param 1 = the
// Win32 error, param 2 = 0. The ring takes nothing more; what it holds still
// plays until StopTimeShift.
#define EC_TIMESHIFT_WRITE_FAILED (EC_USER + 0x208)

// Source modes of SetSource.
#define TUNER_SOURCE_LIVE 0
#define TUNER_SOURCE_FILE 0x1001

// Every method answers S_OK or S_FALSE (refused).
struct ITunerSource : public IUnknown {
  STDMETHOD(SetSource)(int mode, int slot) PURE;
  STDMETHOD(Tune)(HWND notify, int frequencyKHz, int slot) PURE;
  STDMETHOD(Stop)() PURE;
  STDMETHOD(IsRecording)() PURE;
  STDMETHOD(StartRecording)(LPCWSTR path) PURE;
  STDMETHOD(StopRecording)() PURE;
  STDMETHOD(IsTimeShifting)() PURE;
  // S_FALSE for no path or no minutes; the ring's open failure as a Win32 HRESULT.
  STDMETHOD(StartTimeShift)(LPCWSTR path, int minutes) PURE;
  STDMETHOD(StopTimeShift)() PURE;
};
