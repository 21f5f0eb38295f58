// A renderer for tests: records every sample it receives (bytes, times,
// flags, attached media type), can hold samples (keeping their buffers out
// of the allocator) or refuse them, reports EC_COMPLETE at end of stream,
// answers GetState like a renderer (intermediate while paused without a
// sample) and reports the class id it was given.
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "streams.h"

struct RecordedSample {
  std::vector<BYTE> bytes;
  bool hasTime = false;
  REFERENCE_TIME start = 0;
  REFERENCE_TIME stop = 0;
  bool syncPoint = false;
  bool discontinuity = false;
  bool preroll = false;
  long bufferSize = 0;
  bool hasMediaType = false;
  CMediaType mediaType;
};

class CTestSink;

class CTestSinkInputPin : public CBaseInputPin {
 public:
  CTestSinkInputPin(CTestSink* sink, CCritSec* lock, HRESULT* phr);

  HRESULT CheckMediaType(const CMediaType* pmt) override;
  HRESULT GetMediaType(int position, CMediaType* pmt) override;
  STDMETHODIMP Receive(IMediaSample* sample) override;
  STDMETHODIMP EndOfStream() override;
  STDMETHODIMP BeginFlush() override;
  STDMETHODIMP EndFlush() override;
  STDMETHODIMP NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) override;

 private:
  CTestSink* m_pSink;
};

class CTestSink : public CBaseFilter {
 public:
  enum class Mode { Accept, Hold, Refuse };

  // `accepted`: the major type taken (GUID_NULL: any).
  CTestSink(REFCLSID clsid, const GUID& accepted = GUID_NULL);
  ~CTestSink() override;

  int GetPinCount() override { return 1; }
  CBasePin* GetPin(int n) override { return n == 0 ? &m_pin : nullptr; }
  STDMETHODIMP Stop() override;
  STDMETHODIMP Pause() override;
  STDMETHODIMP Run(REFERENCE_TIME start) override;
  STDMETHODIMP GetState(DWORD msTimeout, FILTER_STATE* state) override;

  void SetMode(Mode mode, HRESULT refusal = S_FALSE);
  // Lets held samples go back to their allocator.
  void ReleaseHeld();
  size_t HeldCount();
  std::vector<RecordedSample> Samples();
  size_t SampleCount();
  // Waits (on the layer's clock) until at least `count` samples arrived.
  bool WaitForSamples(size_t count, DWORD msTimeout);
  int EndOfStreamCount();
  int FlushCount();
  std::vector<REFERENCE_TIME> Segments();
  void ClearRecord();
  IPin* InputPin() { return &m_pin; }
  const GUID& AcceptedMajorType() const { return m_accepted; }

 private:
  friend class CTestSinkInputPin;
  HRESULT OnReceive(IMediaSample* sample);
  void OnEndOfStream();
  void OnBeginFlush();
  void OnEndFlush();
  void OnNewSegment(REFERENCE_TIME start);

  CCritSec m_filterLock;
  CTestSinkInputPin m_pin;
  GUID m_accepted;

  std::mutex m_recordLock;
  std::condition_variable m_changed;
  std::vector<RecordedSample> m_samples;
  std::vector<IMediaSample*> m_held;
  std::vector<REFERENCE_TIME> m_segments;
  Mode m_mode = Mode::Accept;
  HRESULT m_refusal = S_FALSE;
  bool m_haveSampleSincePause = false;
  bool m_endOfStreamPending = false;
  int m_endOfStreams = 0;
  int m_flushes = 0;
};
