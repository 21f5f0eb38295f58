/*
 * Connects one input pin and one output pin to a shared CTransformFilter, which turns each media
 * sample received into an output buffer and delivers it downstream. The pins hold little logic:
 * they check the connection state, call the filter's hooks and combine the results with the base
 * classes. The input pin's Receive enters the filter's Receive, which gets an output buffer,
 * copies the timing and flags, calls Transform and delivers. State changes and flushes hold
 * m_csFilter, and samples and end of stream hold m_csReceive; code that needs both takes
 * m_csFilter first. The input has to be connected before the output, because output types are
 * judged against the input's current type.
 */
#include "dshow/transfrm.h"

#include <new>

#include "com/comapi.h"

namespace {

// The copy comes from CoTaskMemAlloc because a COM caller frees the id with CoTaskMemFree. The
// extra character carries the terminator: "In" has length 2, so 3 characters are allocated and
// copied.
HRESULT CopyId(LPCWSTR text, LPWSTR* id) {
  if (id == nullptr) return E_POINTER;
  size_t length = 0;
  while (text[length] != 0) ++length;
  *id = static_cast<LPWSTR>(CoTaskMemAlloc((length + 1) * sizeof(WCHAR)));
  if (*id == nullptr) return E_OUTOFMEMORY;
  std::memcpy(*id, text, (length + 1) * sizeof(WCHAR));
  return S_OK;
}

}  // namespace

// ============================================================ input pin

CTransformInputPin::CTransformInputPin(LPCTSTR objectName, CTransformFilter* filter, HRESULT* phr, LPCWSTR name)
    : CBaseInputPin(objectName, filter, &filter->m_csFilter, phr, name), m_pTransformFilter(filter) {}

// This text must stay equal to the one FindPin compares with, or an id obtained here no longer
// finds the pin.
STDMETHODIMP CTransformInputPin::QueryId(LPWSTR* id) { return CopyId(u"In", id); }

// The filter's hook can veto the peer before the base class looks at it. Only failure codes count
// as a veto; S_FALSE passes.
HRESULT CTransformInputPin::CheckConnect(IPin* pin) {
  HRESULT hr = m_pTransformFilter->CheckConnect(PINDIR_INPUT, pin);
  if (FAILED(hr)) return hr;
  return CBaseInputPin::CheckConnect(pin);
}

// The hook's result is dropped, so a failing hook can't keep the base pin from disconnecting.
HRESULT CTransformInputPin::BreakConnect() {
  m_pTransformFilter->BreakConnect(PINDIR_INPUT);
  return CBaseInputPin::BreakConnect();
}

HRESULT CTransformInputPin::CompleteConnect(IPin* receivePin) {
  HRESULT hr = m_pTransformFilter->CompleteConnect(PINDIR_INPUT, receivePin);
  if (FAILED(hr)) return hr;
  return CBaseInputPin::CompleteConnect(receivePin);
}

// Any result but S_OK is a refusal, S_FALSE included. Once the output is connected, a new input
// type must also convert to the type already agreed there, or Transform would face a pair it can't
// handle.
HRESULT CTransformInputPin::CheckMediaType(const CMediaType* pmt) {
  HRESULT hr = m_pTransformFilter->CheckInputType(pmt);
  if (hr != S_OK) return hr;
  CTransformOutputPin* output = m_pTransformFilter->m_pOutput;
  if (output != nullptr && output->IsConnected()) {
    return m_pTransformFilter->CheckTransform(pmt, &output->CurrentMediaType());
  }
  return hr;
}

// The hook hears only of a type that the base pin has accepted.
HRESULT CTransformInputPin::SetMediaType(const CMediaType* pmt) {
  HRESULT hr = CBasePin::SetMediaType(pmt);
  if (FAILED(hr)) return hr;
  return m_pTransformFilter->SetMediaType(PINDIR_INPUT, pmt);
}

// Data has nowhere to go without a connected output, so streaming is refused before the base
// checks. EndOfStream relies on this test.
HRESULT CTransformInputPin::CheckStreaming() {
  CTransformOutputPin* output = m_pTransformFilter->m_pOutput;
  if (output == nullptr || !output->IsConnected()) return VFW_E_NOT_CONNECTED;
  return CBaseInputPin::CheckStreaming();
}

// The receive lock is held through transform and delivery, so Stop can wait for a sample in flight
// by taking the same lock. The base call goes first because it fills the sample properties that
// the filter reads through SampleProps. Only S_OK goes on; S_FALSE, as during a flush, returns to
// the sender with nothing transformed.
STDMETHODIMP CTransformInputPin::Receive(IMediaSample* sample) {
  CAutoLock lock(&m_pTransformFilter->m_csReceive);
  HRESULT hr = CBaseInputPin::Receive(sample);
  if (hr == S_OK) hr = m_pTransformFilter->Receive(sample);
  return hr;
}

// Sharing the receive lock with Receive keeps the end mark behind a sample that is still being
// processed.
STDMETHODIMP CTransformInputPin::EndOfStream() {
  CAutoLock lock(&m_pTransformFilter->m_csReceive);
  HRESULT hr = CheckStreaming();
  if (hr == S_OK) hr = m_pTransformFilter->EndOfStream();
  return hr;
}

// Only the filter lock is taken. A Receive blocked downstream may be holding the receive lock, and
// this flush is what releases it, so waiting for that lock here could deadlock. The input starts
// refusing samples before the flush travels on.
STDMETHODIMP CTransformInputPin::BeginFlush() {
  CAutoLock lock(&m_pTransformFilter->m_csFilter);
  CTransformOutputPin* output = m_pTransformFilter->m_pOutput;
  if (!IsConnected() || output == nullptr || !output->IsConnected()) return VFW_E_NOT_CONNECTED;
  HRESULT hr = CBaseInputPin::BeginFlush();
  if (FAILED(hr)) return hr;
  return m_pTransformFilter->BeginFlush();
}

// The order is the reverse of BeginFlush: downstream leaves its flush first, and only then does
// this pin accept samples again. Otherwise a new sample could reach a pin that is still flushing.
STDMETHODIMP CTransformInputPin::EndFlush() {
  CAutoLock lock(&m_pTransformFilter->m_csFilter);
  CTransformOutputPin* output = m_pTransformFilter->m_pOutput;
  if (!IsConnected() || output == nullptr || !output->IsConnected()) return VFW_E_NOT_CONNECTED;
  HRESULT hr = m_pTransformFilter->EndFlush();
  if (FAILED(hr)) return hr;
  return CBaseInputPin::EndFlush();
}

STDMETHODIMP CTransformInputPin::NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) {
  CBasePin::NewSegment(start, stop, rate);
  return m_pTransformFilter->NewSegment(start, stop, rate);
}

// =========================================================== output pin

CTransformOutputPin::CTransformOutputPin(LPCTSTR objectName, CTransformFilter* filter, HRESULT* phr, LPCWSTR name)
    : CBaseOutputPin(objectName, filter, &filter->m_csFilter, phr, name), m_pTransformFilter(filter) {}

// Gives back the reference taken when the pass-through was made; the pointer is null if seeking
// was never asked for.
CTransformOutputPin::~CTransformOutputPin() {
  if (m_pPosition != nullptr) m_pPosition->Release();
}

// Seeking requests are answered by a helper that passes them upstream through the input pin. It is
// made on the first request for either interface and reused afterwards.
STDMETHODIMP CTransformOutputPin::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (riid == IID_IMediaSeeking || riid == IID_IMediaPosition) {
    if (m_pPosition == nullptr) {
      HRESULT hr = S_OK;
      auto* pass = new (std::nothrow)
          CPosPassThru(u"Transform pass-through", GetOwner(), &hr, static_cast<IPin*>(m_pTransformFilter->m_pInput));
      if (pass == nullptr) return E_OUTOFMEMORY;
      // The constructor reports failure through hr. m_pPosition is still null at this point, so a
      // later request tries again.
      if (FAILED(hr)) {
        delete pass;
        return hr;
      }
      // The inner unknown is kept because the helper is aggregated with this pin's owner. A query
      // through an ordinary interface would go to the owner and come back to this method instead
      // of reaching the helper.
      m_pPosition = pass->GetInner();
      m_pPosition->AddRef();
    }
    return m_pPosition->QueryInterface(riid, ppv);
  }
  return CBaseOutputPin::NonDelegatingQueryInterface(riid, ppv);
}

STDMETHODIMP CTransformOutputPin::QueryId(LPWSTR* id) { return CopyId(u"Out", id); }

// An output type can't be judged without an input type, so connecting the output first fails.
HRESULT CTransformOutputPin::CheckConnect(IPin* pin) {
  CTransformInputPin* input = m_pTransformFilter->m_pInput;
  if (input == nullptr || !input->IsConnected()) return E_UNEXPECTED;
  HRESULT hr = m_pTransformFilter->CheckConnect(PINDIR_OUTPUT, pin);
  if (FAILED(hr)) return hr;
  return CBaseOutputPin::CheckConnect(pin);
}

HRESULT CTransformOutputPin::BreakConnect() {
  m_pTransformFilter->BreakConnect(PINDIR_OUTPUT);
  return CBaseOutputPin::BreakConnect();
}

HRESULT CTransformOutputPin::CompleteConnect(IPin* receivePin) {
  HRESULT hr = m_pTransformFilter->CompleteConnect(PINDIR_OUTPUT, receivePin);
  if (FAILED(hr)) return hr;
  return CBaseOutputPin::CompleteConnect(receivePin);
}

HRESULT CTransformOutputPin::DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* props) {
  return m_pTransformFilter->DecideBufferSize(allocator, props);
}

// The input's current type is fixed here and only the output type is under test; CheckTransform
// takes them in the order input, output.
HRESULT CTransformOutputPin::CheckMediaType(const CMediaType* pmt) {
  CTransformInputPin* input = m_pTransformFilter->m_pInput;
  if (input == nullptr || !input->IsConnected()) return E_INVALIDARG;
  return m_pTransformFilter->CheckTransform(&input->CurrentMediaType(), pmt);
}

HRESULT CTransformOutputPin::SetMediaType(const CMediaType* pmt) {
  HRESULT hr = CBasePin::SetMediaType(pmt);
  if (FAILED(hr)) return hr;
  return m_pTransformFilter->SetMediaType(PINDIR_OUTPUT, pmt);
}

// Without an input type there is nothing to offer. The code returned is a success code, so an
// enumeration ends as an empty list and not as an error.
HRESULT CTransformOutputPin::GetMediaType(int position, CMediaType* pmt) {
  CTransformInputPin* input = m_pTransformFilter->m_pInput;
  if (input == nullptr || !input->IsConnected()) return VFW_S_NO_MORE_ITEMS;
  return m_pTransformFilter->GetMediaType(position, pmt);
}

// S_FALSE from AlterQuality means the filter did not handle the message, which then goes upstream
// through the input pin. That is the default; any other result ends the matter here.
STDMETHODIMP CTransformOutputPin::Notify(IBaseFilter*, Quality q) {
  HRESULT hr = m_pTransformFilter->AlterQuality(q);
  if (hr != S_FALSE) return hr;
  return m_pTransformFilter->m_pInput->PassNotify(q);
}

// =============================================================== filter

CTransformFilter::CTransformFilter(LPCTSTR name, LPUNKNOWN outer, REFCLSID clsid)
    : CBaseFilter(name, outer, &m_csFilter, clsid) {}

CTransformFilter::~CTransformFilter() {
  delete m_pInput;
  delete m_pOutput;
}

int CTransformFilter::GetPinCount() { return 2; }

// The first call builds both pins, whatever n is, and a failed allocation leaves neither. Other
// methods can therefore test m_pInput alone before using m_pOutput. The pointer returned carries
// no added reference.
CBasePin* CTransformFilter::GetPin(int n) {
  if (m_pInput == nullptr) {
    HRESULT hr = S_OK;
    m_pInput = new (std::nothrow) CTransformInputPin(u"Transform input pin", this, &hr, u"XForm In");
    if (m_pInput == nullptr) return nullptr;
    m_pOutput = new (std::nothrow) CTransformOutputPin(u"Transform output pin", this, &hr, u"XForm Out");
    if (m_pOutput == nullptr) {
      delete m_pInput;
      m_pInput = nullptr;
      return nullptr;
    }
  }
  if (n == 0) return m_pInput;
  if (n == 1) return m_pOutput;
  return nullptr;
}

// The match is exact and case-sensitive. An unknown id sets the result to null, while a found pin
// carries a reference that the caller must release.
STDMETHODIMP CTransformFilter::FindPin(LPCWSTR id, IPin** pin) {
  if (pin == nullptr || id == nullptr) return E_POINTER;
  std::u16string_view wanted(id);
  CBasePin* found = nullptr;
  if (wanted == u"In") {
    found = GetPin(0);
  } else if (wanted == u"Out") {
    found = GetPin(1);
  }
  *pin = found;
  if (found == nullptr) return VFW_E_NOT_FOUND;
  found->AddRef();
  return S_OK;
}

STDMETHODIMP CTransformFilter::Stop() {
  CAutoLock lock(&m_csFilter);
  if (m_State == State_Stopped) return NOERROR;
  // Pause skips StartStreaming when either pin is unconnected, so this branch skips StopStreaming
  // to match.
  if (m_pInput == nullptr || !m_pInput->IsConnected() || !m_pOutput->IsConnected()) {
    m_State = State_Stopped;
    m_bEOSDelivered = FALSE;
    return NOERROR;
  }
  // The input goes inactive first, so that no new sample starts; then, once
  // the streaming path is idle, the output and the derived filter stop.
  m_pInput->Inactive();
  // Waits for a Receive in flight to return, so StopStreaming can release what Transform uses.
  CAutoLock receiveLock(&m_csReceive);
  m_pOutput->Inactive();
  HRESULT hr = StopStreaming();
  // If StopStreaming fails, the state stays as it was and another Stop runs the whole sequence
  // again.
  if (SUCCEEDED(hr)) {
    m_State = State_Stopped;
    m_bEOSDelivered = FALSE;
  }
  return hr;
}

STDMETHODIMP CTransformFilter::Pause() {
  CAutoLock lock(&m_csFilter);
  HRESULT hr = NOERROR;
  if (m_State == State_Paused) {
    // nothing to do
  } else if (m_pInput == nullptr || !m_pInput->IsConnected()) {
    // Nothing can arrive: tell downstream at once that the stream is over.
    if (m_pOutput != nullptr && m_pOutput->IsConnected() && !m_bEOSDelivered) {
      m_pOutput->DeliverEndOfStream();
      // Stays set until Stop clears it, so repeated pauses deliver the end of stream only once.
      m_bEOSDelivered = TRUE;
    }
    m_State = State_Paused;
  } else if (!m_pOutput->IsConnected()) {
    m_State = State_Paused;
  } else {
    // Only the step from stopped to paused starts streaming; coming from running, it has already
    // started.
    if (m_State == State_Stopped) {
      CAutoLock receiveLock(&m_csReceive);
      hr = StartStreaming();
    }
    // Pausing the base filter activates the pins, after which samples may arrive, so
    // StartStreaming has to succeed first.
    if (SUCCEEDED(hr)) hr = CBaseFilter::Pause();
  }
  m_bSampleSkipped = FALSE;
  m_bQualityChanged = FALSE;
  return hr;
}

// Not pure, so a derived filter that replaces Receive can leave it out. If it is reached, Receive
// returns the error and delivers nothing.
HRESULT CTransformFilter::Transform(IMediaSample*, IMediaSample*) { return E_UNEXPECTED; }

// On success the caller owns one reference to *outSample; if no buffer can be had, *outSample is
// left untouched.
HRESULT CTransformFilter::InitializeOutputSample(IMediaSample* sample, IMediaSample** outSample) {
  AM_SAMPLE2_PROPERTIES* props = m_pInput->SampleProps();
  DWORD flags = m_bSampleSkipped ? AM_GBF_PREVFRAMESKIPPED : 0;
  if (!(props->dwSampleFlags & AM_SAMPLE_SPLICEPOINT)) flags |= AM_GBF_NOTASYNCPOINT;
  IMediaSample* out = nullptr;
  // A time the input doesn't mark as valid is passed as null, so stale values in the properties
  // are not taken for real ones.
  HRESULT hr = m_pOutput->GetDeliveryBuffer(&out, (props->dwSampleFlags & AM_SAMPLE_TIMEVALID) ? &props->tStart : nullptr,
                                            (props->dwSampleFlags & AM_SAMPLE_STOPVALID) ? &props->tStop : nullptr,
                                            flags);
  if (FAILED(hr)) return hr;
  *outSample = out;

  IMediaSample2* out2 = nullptr;
  if (SUCCEEDED(out->QueryInterface(IID_IMediaSample2, reinterpret_cast<void**>(&out2)))) {
    AM_SAMPLE2_PROPERTIES outProps{};
    // The buffer's own properties are read first, so that fields not overwritten below, such as
    // the actual data length, go back unchanged.
    out2->GetProperties(sizeof(outProps), reinterpret_cast<BYTE*>(&outProps));
    outProps.dwTypeSpecificFlags = props->dwTypeSpecificFlags;
    // The type-changed flag describes the output buffer's own format, so it is kept from there;
    // the rest comes from the input. An input with splice point and type changed gives an output
    // with only splice point, unless the output buffer itself had type changed.
    outProps.dwSampleFlags = (outProps.dwSampleFlags & AM_SAMPLE_TYPECHANGED) |
                             (props->dwSampleFlags & ~AM_SAMPLE_TYPECHANGED);
    outProps.tStart = props->tStart;
    outProps.tStop = props->tStop;
    // Both sizes stop before dwStreamId, so the stream id, media type and buffer fields behind it
    // are not written.
    outProps.cbData = offsetof(AM_SAMPLE2_PROPERTIES, dwStreamId);
    hr = out2->SetProperties(offsetof(AM_SAMPLE2_PROPERTIES, dwStreamId), reinterpret_cast<BYTE*>(&outProps));
    out2->Release();
    if (props->dwSampleFlags & AM_SAMPLE_DATADISCONTINUITY) m_bSampleSkipped = FALSE;
  } else {
    if (props->dwSampleFlags & AM_SAMPLE_TIMEVALID) out->SetTime(&props->tStart, &props->tStop);
    if (props->dwSampleFlags & AM_SAMPLE_SPLICEPOINT) out->SetSyncPoint(TRUE);
    if (props->dwSampleFlags & AM_SAMPLE_DATADISCONTINUITY) {
      out->SetDiscontinuity(TRUE);
      m_bSampleSkipped = FALSE;
    }
  }
  // Media times are not part of the properties structure, so both paths above need this separate
  // copy.
  LONGLONG mediaStart = 0, mediaEnd = 0;
  if (sample->GetMediaTime(&mediaStart, &mediaEnd) == NOERROR) out->SetMediaTime(&mediaStart, &mediaEnd);
  return S_OK;
}

HRESULT CTransformFilter::Receive(IMediaSample* sample) {
  AM_SAMPLE2_PROPERTIES* props = m_pInput->SampleProps();
  // Samples of other streams carry no media to transform and go downstream as they are.
  if (props->dwStreamId != AM_STREAM_MEDIA) return m_pOutput->Deliver(sample);
  IMediaSample* out = nullptr;
  HRESULT hr = InitializeOutputSample(sample, &out);
  if (FAILED(hr)) return hr;
  hr = Transform(sample, out);
  if (hr == NOERROR) {
    hr = m_pOutput->Deliver(out);
    m_bSampleSkipped = FALSE;
  } else if (hr == S_FALSE) {
    // The derived filter dropped the frame; tell the graph once.
    m_bSampleSkipped = TRUE;
    if (!m_bQualityChanged) {
      NotifyEvent(EC_QUALITY_CHANGE, 0, 0);
      m_bQualityChanged = TRUE;
    }
    // S_FALSE from Receive would tell the sender to stop sending, so a dropped frame is reported
    // as success.
    hr = NOERROR;
  }
  // Drops the reference from InitializeOutputSample on each path, whether the sample was
  // delivered, dropped or failed.
  out->Release();
  return hr;
}

HRESULT CTransformFilter::EndOfStream() {
  if (m_pOutput == nullptr) return NOERROR;
  return m_pOutput->DeliverEndOfStream();
}

HRESULT CTransformFilter::BeginFlush() {
  if (m_pOutput == nullptr) return NOERROR;
  return m_pOutput->DeliverBeginFlush();
}

// Needs the output pin to exist; the input pin's EndFlush checks that before calling.
HRESULT CTransformFilter::EndFlush() { return m_pOutput->DeliverEndFlush(); }

HRESULT CTransformFilter::NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) {
  if (m_pOutput != nullptr && m_pOutput->IsConnected()) return m_pOutput->DeliverNewSegment(start, stop, rate);
  return S_OK;
}
