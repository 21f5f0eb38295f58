// The video renderer's input pin: RGB32 or RGB24 video, hands samples, end
// of stream and flushes to its filter.
#pragma once

#include <atomic>

#include "dshow/amfilter.h"

class CVideoRenderer;

class CVideoInputPin : public CBaseInputPin {
 public:
  CVideoInputPin(CVideoRenderer* renderer, CCritSec* lock, HRESULT* phr);

  HRESULT CheckMediaType(const CMediaType* pmt) override;
  HRESULT SetMediaType(const CMediaType* pmt) override;
  STDMETHODIMP Receive(IMediaSample* sample) override;
  STDMETHODIMP EndOfStream() override;
  STDMETHODIMP BeginFlush() override;
  STDMETHODIMP EndFlush() override;
  STDMETHODIMP NotifyAllocator(IMemAllocator* allocator, BOOL readOnly) override;
  STDMETHODIMP GetAllocatorRequirements(ALLOCATOR_PROPERTIES* props) override;

  // Buffers of the allocator upstream delivers from, as agreed at connection.
  long AllocatorBuffers() const { return m_allocatorBuffers.load(std::memory_order_relaxed); }

 private:
  CVideoRenderer* m_pRenderer;
  std::atomic<long> m_allocatorBuffers{0};
};
