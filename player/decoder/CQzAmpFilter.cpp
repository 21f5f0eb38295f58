/*
 * A DirectShow transform filter that turns AAC samples into PCM of one fixed format. Setting the
 * input type fills in the output type, which is then the one type offered downstream, and
 * Transform runs the decoder on each sample. A worker thread ramps the current gain while the
 * decoder reads it, so that gain is shared between threads as an atomic. The public calls set the
 * gains and pass fade requests to the worker.
 */
#include "CQzAmpFilter.h"

#include <pthread.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// The derived fields must agree: 2 channels of 16 bits make blocks of 4 bytes, and 48000 * 4 =
// 192000 bytes per second.
constexpr WAVEFORMATEX kOutputFormat{WAVE_FORMAT_PCM, 2, 48000, 192000, 4, 16, 0};
constexpr size_t kWaveFormatFields = 16;  // WAVEFORMATEX without cbSize

bool SameOutputFormat(const WAVEFORMATEX& f) {
  return f.wFormatTag == kOutputFormat.wFormatTag && f.nChannels == kOutputFormat.nChannels &&
         f.nSamplesPerSec == kOutputFormat.nSamplesPerSec && f.nAvgBytesPerSec == kOutputFormat.nAvgBytesPerSec &&
         f.nBlockAlign == kOutputFormat.nBlockAlign && f.wBitsPerSample == kOutputFormat.wBitsPerSample;
}

// The class of the filter that owns `pin`; false when it cannot be read.
bool FilterClassOf(IPin* pin, CLSID* clsid) {
  PIN_INFO info{};
  if (FAILED(pin->QueryPinInfo(&info)) || info.pFilter == nullptr) return false;
  const bool read = SUCCEEDED(info.pFilter->GetClassID(clsid));
  // QueryPinInfo hands out a counted reference to the filter, which must be released whether or
  // not its class could be read.
  info.pFilter->Release();
  return read;
}

}  // namespace

CQzAmpFilter::CQzAmpFilter(LPUNKNOWN outer, HRESULT* phr)
    : CTransformFilter(nullptr, outer, CLSID_QzAmpFilter), m_outputType(&MEDIATYPE_Audio) {
  // Starts the fade worker, which then waits for requests until the destructor ends it.
  Create();
  m_outputType.SetSubtype(&MEDIASUBTYPE_PCM);
  m_outputType.SetFormatType(&FORMAT_WaveFormatEx);
  HRESULT hr = S_OK;
  m_pOutput = new (std::nothrow) CTransformOutputPin(nullptr, this, &hr, u"Out");
  m_pInput = new (std::nothrow) CTransformInputPin(nullptr, this, &hr, u"In");
  m_decoder = CAacSampleDecoder::Create();
  if (m_decoder == nullptr || m_pOutput == nullptr || m_pInput == nullptr) {
    if (phr != nullptr) *phr = 1;
    // The filter has either both pins or none. They are set to null because the base class deletes
    // whatever pins it still holds.
    delete m_pOutput;
    delete m_pInput;
    m_pOutput = nullptr;
    m_pInput = nullptr;
  }
}

CQzAmpFilter::~CQzAmpFilter() {
  // The worker uses the gain members, so it has to be gone before they are destroyed. Close waits
  // for the thread to end.
  if (ThreadExists()) {
    CallWorker(kFadeExit);
    Close();
  }
}

STDMETHODIMP CQzAmpFilter::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (riid == IID_IAudioDecFilter) return GetInterface(static_cast<IAudioDecFilter*>(this), ppv);
  return CTransformFilter::NonDelegatingQueryInterface(riid, ppv);
}

// ------------------------------------------------------------ IAudioDecFilter

STDMETHODIMP CQzAmpFilter::Fade(BOOL fadeIn) {
  // The starting gain is set before the request is posted. The worker takes requests only between
  // ramps, so a call made during a ramp blocks until that ramp is over.
  if (fadeIn) {
    m_currentGain = 0.0f;
    CallWorker(kFadeIn);
  } else {
    m_currentGain = m_targetGain.load();
    CallWorker(kFadeOut);
  }
  return S_OK;
}

STDMETHODIMP CQzAmpFilter::SetGain(UINT level) {
  // Setting both gains makes the level take effect at once and also makes it the end point of
  // later fades in.
  const float gain = std::min(static_cast<float>(level), kMaxGain);
  m_currentGain = gain;
  m_targetGain = gain;
  return S_OK;
}

STDMETHODIMP CQzAmpFilter::SetChannelMode(int mode) {
  m_channelMode = mode;
  return S_OK;
}

STDMETHODIMP CQzAmpFilter::GetChannelMode(int* mode) {
  if (mode == nullptr) return E_POINTER;
  *mode = m_channelMode;
  return S_OK;
}

// --------------------------------------------------------------- fade worker

DWORD CQzAmpFilter::ThreadProc() {
  pthread_setname_np(pthread_self(), "fade");
  for (;;) {
    Sleep(1);
    const DWORD request = GetRequest();
    if (request == kFadeExit) break;
    // Replying before the ramp releases the caller of Fade at once, without making it wait for the
    // fade to end. The exit request is answered after the loop instead.
    Reply(S_OK);
    if (request == kFadeIn) {
      RampUp();
    } else if (request == kFadeOut) {
      RampDown();
    }
  }
  Reply(S_OK);
  return 0;
}

// Steps never pass the end of the ramp, which is then set exactly.
void CQzAmpFilter::RampUp() {
  // The target is read again at each step, so a level set during the ramp changes where it ends.
  while (m_targetGain.load() > m_currentGain.load()) {
    m_currentGain = std::min(m_currentGain.load() + kFadeStep, m_targetGain.load());
    Sleep(kFadeStepMs);
  }
  m_currentGain = m_targetGain.load();
}

// Leaves the target gain alone, so a later fade in returns to the level from before.
void CQzAmpFilter::RampDown() {
  while (m_currentGain.load() > 0.0f) {
    m_currentGain = std::max(m_currentGain.load() - kFadeStep, 0.0f);
    Sleep(kFadeStepMs);
  }
  m_currentGain = 0.0f;
}

// ---------------------------------------------------------- transform filter

int CQzAmpFilter::GetPinCount() { return m_pInput != nullptr ? 2 : 0; }

CBasePin* CQzAmpFilter::GetPin(int n) {
  // Without this test the base class would create default pins of its own when it finds none.
  if (m_pInput == nullptr) return nullptr;
  return CTransformFilter::GetPin(n);
}

// Goes by major type and subtype alone; the format block is not looked at.
HRESULT CQzAmpFilter::CheckInputType(const CMediaType* in) {
  if (*in->Type() == MEDIATYPE_Audio && *in->Subtype() == MEDIASUBTYPE_RAW_AAC1) return S_OK;
  return VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT CQzAmpFilter::SetMediaType(PIN_DIRECTION direction, const CMediaType* pmt) {
  if (direction == PINDIR_INPUT) {
    // The output is 48 kHz stereo whatever the input's own rate.
    m_outputType.SetFormat(reinterpret_cast<const BYTE*>(&kOutputFormat), sizeof(kOutputFormat));
    return S_OK;
  }
  return CTransformFilter::SetMediaType(direction, pmt);
}

HRESULT CQzAmpFilter::GetMediaType(int position, CMediaType* pmt) {
  // Position 0 is the only type on offer. It carries no format block until an input type has been
  // set.
  if (position < 0) return E_INVALIDARG;
  if (position > 0) return VFW_S_NO_MORE_ITEMS;
  *pmt = m_outputType;
  return S_OK;
}

HRESULT CQzAmpFilter::CheckTransform(const CMediaType* in, const CMediaType* out) {
  if (*in->Type() != MEDIATYPE_Audio || *out->Type() != MEDIATYPE_Audio) return VFW_E_TYPE_NOT_ACCEPTED;
  if (*out->Subtype() != MEDIASUBTYPE_PCM || *out->FormatType() != FORMAT_WaveFormatEx) return S_OK;
  // A block too short to hold the fields is no format of ours.
  if (out->FormatLength() < kWaveFormatFields || out->Format() == nullptr) return VFW_E_TYPE_NOT_ACCEPTED;
  // Copying 16 bytes accepts a block that ends before cbSize and makes no demand on its alignment.
  WAVEFORMATEX format{};
  std::memcpy(&format, out->Format(), kWaveFormatFields);
  return SameOutputFormat(format) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT CQzAmpFilter::DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* props) {
  if (m_pInput == nullptr || !m_pInput->IsConnected()) return E_UNEXPECTED;
  // Only the DirectSound renderer may take the sound.
  if (IPin* downstream = m_pOutput->GetConnected()) {
    CLSID clsid{};
    // A filter whose class cannot be read is let through; only a known different class is refused.
    if (FilterClassOf(downstream, &clsid) && clsid != CLSID_DSoundRender) return E_UNEXPECTED;
  }
  // Asks for as many output buffers as the input side has, or one when that cannot be learned.
  long buffers = 1;
  IMemAllocator* inputAllocator = nullptr;
  if (SUCCEEDED(m_pInput->GetAllocator(&inputAllocator)) && inputAllocator != nullptr) {
    ALLOCATOR_PROPERTIES inputProps{};
    if (SUCCEEDED(inputAllocator->GetProperties(&inputProps))) buffers = std::max(inputProps.cBuffers, 1L);
    inputAllocator->Release();
  }
  props->cBuffers = buffers;
  props->cbBuffer = kOutputBufferBytes;
  if (props->cbAlign < 1) props->cbAlign = 1;
  ALLOCATOR_PROPERTIES actual{};
  HRESULT hr = allocator->SetProperties(props, &actual);
  if (FAILED(hr)) return hr;
  // An allocator may report success and still grant less than was asked for, so the actual values
  // are compared.
  if (actual.cBuffers < props->cBuffers || actual.cbBuffer < props->cbBuffer || actual.cbAlign < props->cbAlign) {
    return E_FAIL;
  }
  return S_OK;
}

// S_FALSE tells the base class to drop the output sample without treating it as an error. It is
// returned when there is no output space or when no frame could be written.
HRESULT CQzAmpFilter::Transform(IMediaSample* in, IMediaSample* out) {
  BYTE* output = nullptr;
  HRESULT hr = out->GetPointer(&output);
  if (FAILED(hr)) return hr;
  const long outputLength = out->GetSize();
  if (outputLength < 1 || output == nullptr) return S_FALSE;

  AM_MEDIA_TYPE* newType = nullptr;
  // S_OK means that the type changed with this sample and that the caller owns the returned copy.
  // The output format stays the same, so the change is passed on merely as a discontinuity.
  if (in->GetMediaType(&newType) == S_OK) {
    DeleteMediaType(newType);
    hr = out->SetDiscontinuity(TRUE);
    if (FAILED(hr)) return hr;
  }
  if (in->IsPreroll() == S_OK) {
    // Not played: nothing of the buffer's old contents goes with it.
    out->SetActualDataLength(0);
    return S_OK;
  }

  BYTE* input = nullptr;
  hr = in->GetPointer(&input);
  if (FAILED(hr)) return hr;
  // The reported length is held within the buffer's size, and a null buffer counts as empty, so
  // the decode loop does not run for it.
  const long inputLength = input != nullptr ? std::clamp(in->GetActualDataLength(), 0L, in->GetSize()) : 0;
  // The gain goes in by reference and can change between frames of this sample, while the channel
  // mode is read once for all of them.
  const CAacSampleDecoder::Result decoded =
      m_decoder->Decode(input, inputLength, output, outputLength, m_currentGain, m_channelMode.load());
  if (decoded.bytes == 0) return S_FALSE;

  REFERENCE_TIME start = 0, stop = 0;
  if (in->GetTime(&start, &stop) == S_OK) out->SetTime(&start, &stop);
  out->SetSyncPoint(in->IsSyncPoint() == S_OK);
  out->SetPreroll(FALSE);
  // Only ever sets the mark, so one already made for a type change is kept.
  if (in->IsDiscontinuity() == S_OK) out->SetDiscontinuity(TRUE);
  // The buffer is usually larger than the sound in it, so the renderer must be told how many bytes
  // count.
  out->SetActualDataLength(decoded.bytes);
  return S_OK;
}
