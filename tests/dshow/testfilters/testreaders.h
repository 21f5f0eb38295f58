// Pull-mode sources for tests, over IAsyncReader:
// - CTestFileSource: a file (IFileSourceFilter::Load) or bytes given in memory;
// - CTestLiveSource: an endless stream (total length 0x7FFFFFFFFFFFFFFF)
//   whose bytes become available at a set rate; a read of bytes not there
//   yet answers S_FALSE with nothing read.
#pragma once

#include <mutex>
#include <vector>

#include "streams.h"

class CTestMemoryStream : public CAsyncStream {
 public:
  void SetData(std::vector<BYTE> data);
  HRESULT SetPointer(LONGLONG position) override;
  HRESULT Read(PBYTE buffer, DWORD bytesToRead, BOOL align, LPDWORD bytesRead) override;
  LONGLONG Size(LONGLONG* available = nullptr) override;
  DWORD Alignment() override { return 1; }
  void Lock() override { m_lock.Lock(); }
  void Unlock() override { m_lock.Unlock(); }

 private:
  CCritSec m_lock;
  std::vector<BYTE> m_data;
  LONGLONG m_position = 0;
};

class CTestFileSource : public CAsyncReader, public IFileSourceFilter {
 public:
  explicit CTestFileSource(HRESULT* phr);

  DECLARE_IUNKNOWN
  STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  STDMETHODIMP Load(LPCOLESTR fileName, const AM_MEDIA_TYPE* pmt) override;
  STDMETHODIMP GetCurFile(LPOLESTR* fileName, AM_MEDIA_TYPE* pmt) override;

  // Serves `data` as the stream, with the type MEDIATYPE_Stream / `subtype`.
  void SetData(std::vector<BYTE> data, const GUID& subtype = GUID_NULL);

 private:
  CTestMemoryStream m_stream;
  std::u16string m_fileName;
};

// Byte i of the live stream is (i * 7) & 0xFF.
class CTestLiveStream : public CAsyncStream {
 public:
  explicit CTestLiveStream(LONGLONG bytesPerSecond);
  HRESULT SetPointer(LONGLONG position) override;
  HRESULT Read(PBYTE buffer, DWORD bytesToRead, BOOL align, LPDWORD bytesRead) override;
  LONGLONG Size(LONGLONG* available = nullptr) override;
  DWORD Alignment() override { return 1; }
  void Lock() override { m_lock.Lock(); }
  void Unlock() override { m_lock.Unlock(); }

  static BYTE ByteAt(LONGLONG index) { return static_cast<BYTE>((index * 7) & 0xFF); }
  LONGLONG Available();

 private:
  CCritSec m_lock;
  LONGLONG m_bytesPerSecond;
  uint64_t m_startMs;
  LONGLONG m_position = 0;
};

class CTestLiveSource : public CAsyncReader {
 public:
  CTestLiveSource(LONGLONG bytesPerSecond, HRESULT* phr);
  // A live source cannot cue data while paused.
  STDMETHODIMP GetState(DWORD msTimeout, FILTER_STATE* state) override;

 private:
  CTestLiveStream m_stream;
};
