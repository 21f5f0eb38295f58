// Shared set-up of the DirectShow tests: COM on the test thread, a graph,
// and helpers to build chains of test filters and read the graph's events.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "streams.h"

class ComThread {
 public:
  ComThread() { CoInitializeEx(nullptr, COINIT_MULTITHREADED); }
  ~ComThread() { CoUninitialize(); }
};

// Holds a filter made with new (reference count 0) by one reference.
template <typename T>
T* Hold(T* filter) {
  filter->AddRef();
  return filter;
}

inline CMediaType VideoType(const GUID& subtype = MEDIASUBTYPE_RGB32) {
  CMediaType type(&MEDIATYPE_Video);
  type.SetSubtype(&subtype);
  type.SetFormatType(&FORMAT_None);
  return type;
}

inline IPin* FirstPin(IBaseFilter* filter, PIN_DIRECTION wanted) {
  IEnumPins* pins = nullptr;
  if (FAILED(filter->EnumPins(&pins))) return nullptr;
  IPin* pin = nullptr;
  IPin* found = nullptr;
  while (found == nullptr && pins->Next(1, &pin, nullptr) == S_OK) {
    PIN_DIRECTION dir;
    pin->QueryDirection(&dir);
    if (dir == wanted) {
      found = pin;
    } else {
      pin->Release();
    }
  }
  pins->Release();
  return found;
}

// Waits for the next event of `code` (others are collected), on the layer's clock.
inline bool WaitForEvent(IMediaEventEx* events, long code, DWORD msTimeout, std::vector<long>* others = nullptr,
                         LONG_PTR* param1 = nullptr) {
  for (;;) {
    long got = 0;
    LONG_PTR p1 = 0, p2 = 0;
    if (FAILED(events->GetEvent(&got, &p1, &p2, static_cast<long>(msTimeout)))) return false;
    events->FreeEventParams(got, p1, p2);
    if (got == code) {
      if (param1 != nullptr) *param1 = p1;
      return true;
    }
    if (others != nullptr) others->push_back(got);
  }
}
