// The output pin's IMediaSeeking: the filter's, except that a seek names the
// pin as its caller, so that the same seek from every pin is carried out once.
#include "filter/splitter_filter.h"
#include "filter/splitter_output_pin.h"

// Like the other forwards below, this adds no lock and no null check: the pointer reaches the
// filter as given, and its result comes back unchanged.
STDMETHODIMP CSplitterOutputPin::GetCapabilities(DWORD* capabilities) {
  return m_pSplitter->GetCapabilities(capabilities);
}

// The result code is part of the answer: IMediaSeeking uses S_FALSE when only some of the
// capabilities are present, so it must not be folded into S_OK.
STDMETHODIMP CSplitterOutputPin::CheckCapabilities(DWORD* capabilities) {
  return m_pSplitter->CheckCapabilities(capabilities);
}

STDMETHODIMP CSplitterOutputPin::IsFormatSupported(const GUID* format) {
  return m_pSplitter->IsFormatSupported(format);
}

STDMETHODIMP CSplitterOutputPin::QueryPreferredFormat(GUID* format) {
  return m_pSplitter->QueryPreferredFormat(format);
}

STDMETHODIMP CSplitterOutputPin::GetTimeFormat(GUID* format) { return m_pSplitter->GetTimeFormat(format); }

STDMETHODIMP CSplitterOutputPin::IsUsingTimeFormat(const GUID* format) {
  return m_pSplitter->IsUsingTimeFormat(format);
}

// The pin keeps no format of its own, so a format set through one pin goes to the filter that the
// other pins ask too.
STDMETHODIMP CSplitterOutputPin::SetTimeFormat(const GUID* format) { return m_pSplitter->SetTimeFormat(format); }

STDMETHODIMP CSplitterOutputPin::GetDuration(LONGLONG* duration) { return m_pSplitter->GetDuration(duration); }

STDMETHODIMP CSplitterOutputPin::GetStopPosition(LONGLONG* stop) { return m_pSplitter->GetStopPosition(stop); }

STDMETHODIMP CSplitterOutputPin::GetCurrentPosition(LONGLONG* current) {
  return m_pSplitter->GetCurrentPosition(current);
}

STDMETHODIMP CSplitterOutputPin::ConvertTimeFormat(LONGLONG* target, const GUID* targetFormat, LONGLONG source,
                                                   const GUID* sourceFormat) {
  return m_pSplitter->ConvertTimeFormat(target, targetFormat, source, sourceFormat);
}

// Goes to SetNewPositions, not to a SetPositions of the filter, because only that call has room
// for the calling pin.
STDMETHODIMP CSplitterOutputPin::SetPositions(LONGLONG* current, DWORD currentFlags, LONGLONG* stop, DWORD stopFlags) {
  return m_pSplitter->SetNewPositions(this, current, currentFlags, stop, stopFlags);
}

STDMETHODIMP CSplitterOutputPin::GetPositions(LONGLONG* current, LONGLONG* stop) {
  return m_pSplitter->GetPositions(current, stop);
}

STDMETHODIMP CSplitterOutputPin::GetAvailable(LONGLONG* earliest, LONGLONG* latest) {
  return m_pSplitter->GetAvailable(earliest, latest);
}

// The rate also shapes this pin's samples: DeliverPacket reads it back from the filter and
// multiplies start and stop by 1 / rate. At 2.0, a packet starting at 10000000 is stamped 5000000.
STDMETHODIMP CSplitterOutputPin::SetRate(double rate) { return m_pSplitter->SetRate(rate); }

STDMETHODIMP CSplitterOutputPin::GetRate(double* rate) { return m_pSplitter->GetRate(rate); }

STDMETHODIMP CSplitterOutputPin::GetPreroll(LONGLONG* preroll) { return m_pSplitter->GetPreroll(preroll); }
