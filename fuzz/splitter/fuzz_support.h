// The upstream reader and parse owner that the splitter's fuzz targets run
// the parsing code with: bytes in memory, stored or live, and an owner that
// frees the events it is sent.
#pragma once

#include <cstdint>
#include <cstring>

#include "com/oleauto.h"
#include "parse/parse_owner.h"
#include "dshow/strmif.h"

namespace fuzz_support {

// Serves reads straight from the caller's bytes without copying them, so the buffer must outlive
// the reader. SyncRead and Length are the working calls; the allocator, queued-read and flush
// calls refuse.
class MemoryReader : public IAsyncReader {
 public:
  MemoryReader(const uint8_t* data, size_t size, bool live) : m_data(data), m_size(LONGLONG(size)), m_live(live) {}
  STDMETHODIMP QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  // The counts are constants: nothing is tracked or deleted, and the object's scope alone decides
  // its lifetime.
  STDMETHODIMP_(ULONG) AddRef() override { return 2; }
  STDMETHODIMP_(ULONG) Release() override { return 1; }
  STDMETHODIMP RequestAllocator(IMemAllocator*, ALLOCATOR_PROPERTIES*, IMemAllocator**) override { return E_NOTIMPL; }
  STDMETHODIMP Request(IMediaSample*, DWORD_PTR) override { return E_NOTIMPL; }
  STDMETHODIMP WaitForNext(DWORD, IMediaSample**, DWORD_PTR*) override { return E_NOTIMPL; }
  STDMETHODIMP SyncReadAligned(IMediaSample*) override { return E_NOTIMPL; }
  // A range is read whole or not at all: with 1000 bytes, 188 bytes at position 900 would end at
  // 1088, so the call fails and the buffer stays untouched.
  STDMETHODIMP SyncRead(LONGLONG position, LONG length, BYTE* buffer) override {
    if (position < 0 || length < 0 || position + length > m_size) return E_FAIL;
    std::memcpy(buffer, m_data + position, size_t(length));
    return S_OK;
  }
  // A live input claims the largest possible total while only the bytes held are available. Both
  // pointers are written unchecked, so neither may be null.
  STDMETHODIMP Length(LONGLONG* total, LONGLONG* available) override {
    *total = m_live ? 0x7FFFFFFFFFFFFFFFLL : m_size;
    *available = m_size;
    return S_OK;
  }
  STDMETHODIMP BeginFlush() override { return E_NOTIMPL; }
  STDMETHODIMP EndFlush() override { return E_NOTIMPL; }

 private:
  const uint8_t* m_data;
  LONGLONG m_size;
  bool m_live;
};

class NullOwner : public ISplitterParseOwner {
 public:
  bool RemapOutputPin(DWORD, DWORD) override { return true; }
  // Both parameters are freed as BSTRs, so an event may carry only such strings or 0 here, never
  // plain numbers.
  HRESULT NotifyEvent(long, LONG_PTR p1, LONG_PTR p2) override {
    SysFreeString(reinterpret_cast<BSTR>(p1));
    SysFreeString(reinterpret_cast<BSTR>(p2));
    return S_OK;
  }
  bool IsStopping() override { return false; }
  REFERENCE_TIME SeekStart() override { return 0; }
};

}  // namespace fuzz_support
