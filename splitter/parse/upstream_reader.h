// The upstream filter's pull interface, as far as the stream reader uses it.
#pragma once

#include "com/unknwn.h"

struct IMemAllocator;
struct IMediaSample;
struct _AllocatorProperties;

// COM calls go by vtable slot, so the order and signatures here must match the interface the
// upstream filter implements; moving, dropping or inserting a method would send later calls to the
// wrong one.
struct IAsyncReader : public IUnknown {
  STDMETHOD(RequestAllocator)(IMemAllocator* preferred, _AllocatorProperties* props, IMemAllocator** actual) PURE;
  STDMETHOD(Request)(IMediaSample* sample, DWORD_PTR user) PURE;
  STDMETHOD(WaitForNext)(DWORD timeout, IMediaSample** sample, DWORD_PTR* user) PURE;
  STDMETHOD(SyncReadAligned)(IMediaSample* sample) PURE;
  STDMETHOD(SyncRead)(LONGLONG position, LONG length, BYTE* buffer) PURE;
  STDMETHOD(Length)(LONGLONG* total, LONGLONG* available) PURE;
  STDMETHOD(BeginFlush)() PURE;
  STDMETHOD(EndFlush)() PURE;
};
