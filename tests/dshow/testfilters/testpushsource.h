// A push source for tests: one output pin whose worker thread delivers
// numbered frames (each byte = frame number & 0xFF) with times, a sync point
// every `syncEvery` frames, then end of stream. With a payload, frame n
// carries its n-th slice instead (the last one shorter). It seeks with a flush
// (IMediaSeeking on the pin) and can re-size its allocator while running.
#pragma once

#include <atomic>
#include <vector>

#include "streams.h"

class CTestPushSource;

class CTestPushPin : public CBaseOutputPin, public IMediaSeeking, public CAMThread {
 public:
  CTestPushPin(CTestPushSource* source, CCritSec* lock, HRESULT* phr);
  ~CTestPushPin() override;

  DECLARE_IUNKNOWN
  STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  HRESULT CheckMediaType(const CMediaType* pmt) override;
  HRESULT GetMediaType(int position, CMediaType* pmt) override;
  HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) override;
  HRESULT Active() override;
  HRESULT Inactive() override;

  // IMediaSeeking (media time only)
  STDMETHODIMP GetCapabilities(DWORD* capabilities) override;
  STDMETHODIMP CheckCapabilities(DWORD* capabilities) override;
  STDMETHODIMP IsFormatSupported(const GUID* format) override;
  STDMETHODIMP QueryPreferredFormat(GUID* format) override;
  STDMETHODIMP GetTimeFormat(GUID* format) override;
  STDMETHODIMP IsUsingTimeFormat(const GUID* format) override;
  STDMETHODIMP SetTimeFormat(const GUID* format) override;
  STDMETHODIMP GetDuration(LONGLONG* duration) override;
  STDMETHODIMP GetStopPosition(LONGLONG* stop) override;
  STDMETHODIMP GetCurrentPosition(LONGLONG* current) override;
  STDMETHODIMP ConvertTimeFormat(LONGLONG* target, const GUID* targetFormat, LONGLONG source,
                                 const GUID* sourceFormat) override;
  STDMETHODIMP SetPositions(LONGLONG* current, DWORD currentFlags, LONGLONG* stop, DWORD stopFlags) override;
  STDMETHODIMP GetPositions(LONGLONG* current, LONGLONG* stop) override;
  STDMETHODIMP GetAvailable(LONGLONG* earliest, LONGLONG* latest) override;
  STDMETHODIMP SetRate(double rate) override;
  STDMETHODIMP GetRate(double* rate) override;
  STDMETHODIMP GetPreroll(LONGLONG* preroll) override;

  DWORD ThreadProc() override;

  // Asks the worker to re-size the samples (decommit, set properties, commit).
  void RequestResize(long bytes) { m_pendingSize = bytes; }
  // A closed gate keeps the worker from delivering (it still obeys commands).
  void SetGate(bool open);
  int SeekCount() const { return m_seeks; }

 private:
  enum Command : DWORD { CMD_RUN, CMD_HOLD, CMD_EXIT };
  // Waits for the next command and replies to it; false on CMD_EXIT.
  bool WaitForCommand();
  // Waits while the gate is closed; false when a command came instead.
  bool WaitForGate();
  HRESULT ResizeAllocator(long bytes);
  HRESULT DeliverFrame();

  CTestPushSource* m_pSource;
  std::atomic<long> m_pendingSize{0};
  std::atomic<long> m_sampleBytes;
  std::atomic<LONGLONG> m_frame{0};       // next frame to deliver
  std::atomic<LONGLONG> m_segmentFrame{0};  // first frame of the segment
  std::atomic<bool> m_discontinuity{true};
  std::atomic<int> m_seeks{0};
  bool m_attachType = false;
  CAMEvent m_gateOpen{TRUE};
  double m_rate = 1.0;
};

class CTestPushSource : public CBaseFilter {
 public:
  CTestPushSource(const CMediaType& type, long sampleBytes, LONGLONG frames, REFERENCE_TIME frameTime,
                  long bufferCount = 3, int syncEvery = 1);

  int GetPinCount() override { return 1; }
  CBasePin* GetPin(int n) override { return n == 0 ? &m_pin : nullptr; }
  CTestPushPin* OutputPin() { return &m_pin; }
  // Set before streaming starts.
  void SetPayload(std::vector<BYTE> payload) { m_payload = std::move(payload); }

 private:
  friend class CTestPushPin;
  CCritSec m_lock;
  CMediaType m_type;
  long m_sampleBytes;
  LONGLONG m_frames;
  REFERENCE_TIME m_frameTime;
  long m_bufferCount;
  int m_syncEvery;
  std::vector<BYTE> m_payload;
  CTestPushPin m_pin;
};
