/*
 * Answers a filter's seeking and position calls by passing them to whatever is connected to its
 * pin. IMediaSeeking calls look up the peer afresh through GetPeerSeeking, so no upstream
 * interface is kept between calls. The IMediaPosition methods convert seconds and then use the
 * IMediaSeeking ones. CRendererPosPassThru adds the media time of the sample last registered,
 * which replaces upstream's current position until ResetMediaTime.
 */
#include "dshow/posthru.h"

#include "dshow/reftime.h"
#include "dshow/uuids.h"
#include "dshow/vfwmsgs.h"

CPosPassThru::CPosPassThru(LPCTSTR name, LPUNKNOWN outer, HRESULT* phr, IPin* pin)
    : CUnknown(name, outer), m_pPin(pin) {
  // A constructor cannot return a failure, so a missing pin is reported through phr alone.
  if (pin == nullptr && phr != nullptr) *phr = E_POINTER;
}

STDMETHODIMP CPosPassThru::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (riid == IID_IMediaSeeking) return GetInterface(static_cast<IMediaSeeking*>(this), ppv);
  if (riid == IID_IMediaPosition) return GetInterface(static_cast<IMediaPosition*>(this), ppv);
  return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

// On success the caller owns a reference and must release it. An unconnected pin and a peer
// without IMediaSeeking both give E_NOTIMPL.
HRESULT CPosPassThru::GetPeerSeeking(IMediaSeeking** seeking) {
  *seeking = nullptr;
  IPin* peer = nullptr;
  HRESULT hr = m_pPin->ConnectedTo(&peer);
  if (FAILED(hr)) return E_NOTIMPL;
  hr = peer->QueryInterface(IID_IMediaSeeking, reinterpret_cast<void**>(seeking));
  // The queried interface holds its own reference, so the peer's can go.
  peer->Release();
  return FAILED(hr) ? E_NOTIMPL : S_OK;
}

// Expands to declarations and a final return, so it must be the last statement of a method and can
// appear there only once. The interface is released after the call whether or not it succeeded.
#define FORWARD_SEEKING(call)                        \
  IMediaSeeking* seeking = nullptr;                  \
  HRESULT hr = GetPeerSeeking(&seeking);             \
  if (FAILED(hr)) return hr;                         \
  hr = seeking->call;                                \
  seeking->Release();                                \
  return hr

STDMETHODIMP CPosPassThru::GetCapabilities(DWORD* capabilities) { FORWARD_SEEKING(GetCapabilities(capabilities)); }
STDMETHODIMP CPosPassThru::CheckCapabilities(DWORD* capabilities) {
  FORWARD_SEEKING(CheckCapabilities(capabilities));
}
STDMETHODIMP CPosPassThru::IsFormatSupported(const GUID* format) { FORWARD_SEEKING(IsFormatSupported(format)); }
STDMETHODIMP CPosPassThru::QueryPreferredFormat(GUID* format) { FORWARD_SEEKING(QueryPreferredFormat(format)); }
STDMETHODIMP CPosPassThru::GetTimeFormat(GUID* format) { FORWARD_SEEKING(GetTimeFormat(format)); }
STDMETHODIMP CPosPassThru::IsUsingTimeFormat(const GUID* format) { FORWARD_SEEKING(IsUsingTimeFormat(format)); }
STDMETHODIMP CPosPassThru::SetTimeFormat(const GUID* format) { FORWARD_SEEKING(SetTimeFormat(format)); }
STDMETHODIMP CPosPassThru::GetDuration(LONGLONG* duration) { FORWARD_SEEKING(GetDuration(duration)); }
STDMETHODIMP CPosPassThru::GetStopPosition(LONGLONG* stop) { FORWARD_SEEKING(GetStopPosition(stop)); }
STDMETHODIMP CPosPassThru::ConvertTimeFormat(LONGLONG* target, const GUID* targetFormat, LONGLONG source,
                                             const GUID* sourceFormat) {
  FORWARD_SEEKING(ConvertTimeFormat(target, targetFormat, source, sourceFormat));
}
STDMETHODIMP CPosPassThru::SetPositions(LONGLONG* current, DWORD currentFlags, LONGLONG* stop, DWORD stopFlags) {
  FORWARD_SEEKING(SetPositions(current, currentFlags, stop, stopFlags));
}
STDMETHODIMP CPosPassThru::GetAvailable(LONGLONG* earliest, LONGLONG* latest) {
  FORWARD_SEEKING(GetAvailable(earliest, latest));
}
STDMETHODIMP CPosPassThru::SetRate(double rate) { FORWARD_SEEKING(SetRate(rate)); }
STDMETHODIMP CPosPassThru::GetRate(double* rate) { FORWARD_SEEKING(GetRate(rate)); }
STDMETHODIMP CPosPassThru::GetPreroll(LONGLONG* preroll) { FORWARD_SEEKING(GetPreroll(preroll)); }

// IsUsingTimeFormat itself asks upstream, so without a connection the local time is skipped and
// the forwarded call returns E_NOTIMPL.
STDMETHODIMP CPosPassThru::GetCurrentPosition(LONGLONG* current) {
  if (current == nullptr) return E_POINTER;
  LONGLONG start = 0, end = 0;
  // Only media time can come from the filter itself.
  if (IsUsingTimeFormat(&TIME_FORMAT_MEDIA_TIME) == S_OK && SUCCEEDED(GetMediaTime(&start, &end))) {
    *current = start;
    return S_OK;
  }
  FORWARD_SEEKING(GetCurrentPosition(current));
}

STDMETHODIMP CPosPassThru::GetPositions(LONGLONG* current, LONGLONG* stop) {
  // Written out instead of using FORWARD_SEEKING, because the macro returns at once and the
  // current position may still have to be replaced. The stop position remains upstream's.
  IMediaSeeking* seeking = nullptr;
  HRESULT hr = GetPeerSeeking(&seeking);
  if (FAILED(hr)) return hr;
  hr = seeking->GetPositions(current, stop);
  seeking->Release();
  LONGLONG start = 0, end = 0;
  // `current` may be null when only the stop position is wanted.
  if (SUCCEEDED(hr) && current != nullptr && IsUsingTimeFormat(&TIME_FORMAT_MEDIA_TIME) == S_OK &&
      SUCCEEDED(GetMediaTime(&start, &end))) {
    *current = start;
  }
  return hr;
}

#undef FORWARD_SEEKING

STDMETHODIMP CPosPassThru::GetTypeInfoCount(UINT* count) {
  if (count == nullptr) return E_POINTER;
  *count = 0;
  return S_OK;
}

namespace {

// UNITS is the number of 100 ns steps in a second, so 25,000,000 becomes 2.5. These conversions
// give seconds only while upstream's time format is media time.
REFTIME Seconds(LONGLONG units) { return static_cast<REFTIME>(units) / static_cast<REFTIME>(UNITS); }
// The cast cuts off any fraction of a unit towards zero.
LONGLONG Units(REFTIME seconds) { return static_cast<LONGLONG>(seconds * static_cast<REFTIME>(UNITS)); }

}  // namespace

STDMETHODIMP CPosPassThru::get_Duration(REFTIME* length) {
  if (length == nullptr) return E_POINTER;
  LONGLONG duration = 0;
  HRESULT hr = GetDuration(&duration);
  // On failure the caller's value stays untouched; the other getters that convert to seconds do
  // the same.
  if (SUCCEEDED(hr)) *length = Seconds(duration);
  return hr;
}

STDMETHODIMP CPosPassThru::put_CurrentPosition(REFTIME time) {
  LONGLONG position = Units(time);
  // NoPositioning goes with the null pointer and leaves the stop position as it is.
  return SetPositions(&position, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning);
}

STDMETHODIMP CPosPassThru::get_CurrentPosition(REFTIME* time) {
  if (time == nullptr) return E_POINTER;
  LONGLONG position = 0;
  HRESULT hr = GetCurrentPosition(&position);
  if (SUCCEEDED(hr)) *time = Seconds(position);
  return hr;
}

STDMETHODIMP CPosPassThru::get_StopTime(REFTIME* time) {
  if (time == nullptr) return E_POINTER;
  LONGLONG stop = 0;
  HRESULT hr = GetStopPosition(&stop);
  if (SUCCEEDED(hr)) *time = Seconds(stop);
  return hr;
}

STDMETHODIMP CPosPassThru::put_StopTime(REFTIME time) {
  LONGLONG stop = Units(time);
  // The mirror of put_CurrentPosition: only the stop position moves.
  return SetPositions(nullptr, AM_SEEKING_NoPositioning, &stop, AM_SEEKING_AbsolutePositioning);
}

STDMETHODIMP CPosPassThru::get_PrerollTime(REFTIME* time) {
  if (time == nullptr) return E_POINTER;
  LONGLONG preroll = 0;
  HRESULT hr = GetPreroll(&preroll);
  if (SUCCEEDED(hr)) *time = Seconds(preroll);
  return hr;
}

STDMETHODIMP CPosPassThru::put_PrerollTime(REFTIME) { return E_NOTIMPL; }
STDMETHODIMP CPosPassThru::put_Rate(double rate) { return SetRate(rate); }
STDMETHODIMP CPosPassThru::get_Rate(double* rate) { return GetRate(rate); }

STDMETHODIMP CPosPassThru::CanSeekForward(LONG* can) {
  if (can == nullptr) return E_POINTER;
  // CheckCapabilities must return exactly S_OK, since S_FALSE also counts as success but means the
  // capability is not fully there. An unconnected pin therefore reads as 0, not as an error; -1 is
  // the automation value for true.
  DWORD caps = AM_SEEKING_CanSeekForwards;
  *can = CheckCapabilities(&caps) == S_OK ? -1 : 0;
  return S_OK;
}

STDMETHODIMP CPosPassThru::CanSeekBackward(LONG* can) {
  if (can == nullptr) return E_POINTER;
  DWORD caps = AM_SEEKING_CanSeekBackwards;
  *can = CheckCapabilities(&caps) == S_OK ? -1 : 0;
  return S_OK;
}

CRendererPosPassThru::CRendererPosPassThru(LPCTSTR name, LPUNKNOWN outer, HRESULT* phr, IPin* pin)
    : CPosPassThru(name, outer, phr, pin) {}

HRESULT CRendererPosPassThru::RegisterMediaTime(IMediaSample* sample) {
  // Samples whose media time is not set leave the position to upstream.
  LONGLONG start = 0, end = 0;
  HRESULT hr = sample->GetMediaTime(&start, &end);
  // The range registered earlier stays in force when the sample has no media time.
  if (FAILED(hr)) return hr;
  return RegisterMediaTime(start, end);
}

HRESULT CRendererPosPassThru::RegisterMediaTime(LONGLONG start, LONGLONG end) {
  // The range and m_bReset change under one lock, so GetMediaTime never sees the start of one
  // sample with the end of another.
  std::lock_guard<std::mutex> guard(m_PositionLock);
  m_StartMedia = start;
  m_EndMedia = end;
  m_bReset = FALSE;
  return S_OK;
}

HRESULT CRendererPosPassThru::ResetMediaTime() {
  std::lock_guard<std::mutex> guard(m_PositionLock);
  m_StartMedia = 0;
  m_EndMedia = 0;
  // From here GetMediaTime fails, which sends position queries upstream again until the next
  // registration.
  m_bReset = TRUE;
  return S_OK;
}

HRESULT CRendererPosPassThru::EOS() {
  LONGLONG stop = 0;
  // Asked before m_PositionLock is taken, so the lock is not held during a call into another
  // filter.
  HRESULT hr = GetStopPosition(&stop);
  if (FAILED(hr)) return hr;
  // Start and end both become the stop position. With a stop of 50,000,000, GetCurrentPosition in
  // media time then reports 50,000,000 instead of the start of the last sample.
  return RegisterMediaTime(stop, stop);
}

HRESULT CRendererPosPassThru::GetMediaTime(LONGLONG* start, LONGLONG* end) {
  std::lock_guard<std::mutex> guard(m_PositionLock);
  // Failure is the signal for GetCurrentPosition and GetPositions to use upstream's value; the
  // zeros left by a reset are not a position.
  if (m_bReset) return E_FAIL;
  *start = m_StartMedia;
  *end = m_EndMedia;
  return S_OK;
}
