// CTunerSourceFilter: the pull-mode source of the live transport stream of a
// tuned channel, or of a recording, with recording and time-shift, driven
// through ITunerSource and IFileSourceFilter.
#pragma once

#include <string>

#include <streams.h>

#include "CaptureFiles.h"
#include "CaptureTarget.h"
#include "ITunerSource.h"
#include "PacedFileStream.h"
#include "TunerSourceStream.h"

// ITunerSource and IMediaFilter both have a Stop(): one override would take
// both slots, so the control interface's goes to StopTuner instead.
class CTunerSourceControl : public ITunerSource {
 public:
  STDMETHODIMP Stop() final { return StopTuner(); }

 protected:
  virtual HRESULT StopTuner() = 0;
};

class CTunerSourceFilter : public CAsyncReader,
                           public IFileSourceFilter,
                           public CTunerSourceControl,
                           public CaptureTarget {
 public:
  static constexpr int kMaxTimeShiftMinutes = TimeShiftRing::kMaxMinutes;

  static CUnknown* WINAPI CreateInstance(LPUNKNOWN outer, HRESULT* phr);

  CTunerSourceFilter(LPUNKNOWN outer, HRESULT* phr);
  ~CTunerSourceFilter() override;

  DECLARE_IUNKNOWN
  STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  // IMediaFilter: the time-shifted stream keeps the graph's pace. The graph
  // manager pauses and runs each of its filters, the source too; Stop has no
  // slot of its own here (it is the control interface's), and a stopped
  // graph plays nothing to keep pace with.
  STDMETHODIMP Pause() override;
  STDMETHODIMP Run(REFERENCE_TIME start) override;

  // IFileSourceFilter
  STDMETHODIMP Load(LPCOLESTR fileName, const AM_MEDIA_TYPE* pmt) override;
  STDMETHODIMP GetCurFile(LPOLESTR* fileName, AM_MEDIA_TYPE* pmt) override;

  // ITunerSource
  STDMETHODIMP SetSource(int mode, int slot) override;
  // The window is not used: events go through the graph.
  STDMETHODIMP Tune(HWND notify, int frequencyKHz, int slot) override;
  // Stop: closes the stream (capture ends) and stops the tuner's stream.
  HRESULT StopTuner() override;
  STDMETHODIMP IsRecording() override;
  STDMETHODIMP StartRecording(LPCWSTR path) override;
  STDMETHODIMP StopRecording() override;
  STDMETHODIMP IsTimeShifting() override;
  STDMETHODIMP StartTimeShift(LPCWSTR path, int minutes) override;
  STDMETHODIMP StopTimeShift() override;

  // CaptureTarget
  CaptureFiles& Files() override { return files_; }
  void Notify(long eventCode, LONG_PTR param1, LONG_PTR param2) override;

 private:
  bool LoadTunerLibrary();
  // Stops time-shift, recording and capture.
  void StopAll();
  // File mode: opens the recording; live mode: the tuner must be open.
  bool OpenSource(LPCOLESTR fileName);
  void CloseSourceFile();

  CTunerSourceStream stream_;
  // Lives with the filter for paced playback of a file; the output pin reads
  // stream_, so it stays empty.
  CPacedFileStream pacedStream_{INVALID_HANDLE_VALUE, 0};
  CaptureFiles files_;
  HMODULE tunerLibrary_ = nullptr;
  int mode_ = TUNER_SOURCE_LIVE;
  int slot_ = 0;
  bool configured_ = false;
  HANDLE file_ = INVALID_HANDLE_VALUE;
  LONGLONG fileSize_ = 0;
  std::u16string fileName_;
};
