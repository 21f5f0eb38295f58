/*
 * Turns AAC samples into 48 kHz 16-bit stereo PCM through FAAD2. StartStreaming opens the
 * library's decoder, Transform sets it up from the first sample it can read and then decodes each
 * sample frame by frame into one output buffer, and Close ends it on stop, flush or destruction.
 * The decoder handle and m_initialised belong together: a new handle has to be initialised before
 * it decodes.
 */
#include "testaacdecoder.h"

#include <neaacdec.h>

#include <cstring>

namespace {

constexpr long kOutputBytes = 48000;  // a quarter second of the output

}  // namespace

CTestAacDecoder::CTestAacDecoder() : CTransformFilter(u"Test AAC decoder", nullptr, GUID_NULL) {}

CTestAacDecoder::~CTestAacDecoder() { Close(); }

HRESULT CTestAacDecoder::CheckInputType(const CMediaType* in) {
  return *in->Type() == MEDIATYPE_Audio && *in->Subtype() == MEDIASUBTYPE_RAW_AAC1 ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT CTestAacDecoder::GetMediaType(int position, CMediaType* pmt) {
  if (position < 0) return E_INVALIDARG;
  if (position > 0) return VFW_S_NO_MORE_ITEMS;
  WAVEFORMATEX f{WAVE_FORMAT_PCM, 2, kRate, kRate * 4, 4, 16, 0};
  pmt->InitMediaType();
  pmt->SetType(&MEDIATYPE_Audio);
  pmt->SetSubtype(&MEDIASUBTYPE_PCM);
  pmt->SetFormatType(&FORMAT_WaveFormatEx);
  pmt->SetFormat(reinterpret_cast<const BYTE*>(&f), sizeof(f));
  return S_OK;
}

HRESULT CTestAacDecoder::CheckTransform(const CMediaType*, const CMediaType* out) {
  return *out->Type() == MEDIATYPE_Audio && *out->Subtype() == MEDIASUBTYPE_PCM ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT CTestAacDecoder::DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* props) {
  props->cBuffers = 4;
  props->cbBuffer = kOutputBytes;
  if (props->cbAlign < 1) props->cbAlign = 1;
  ALLOCATOR_PROPERTIES actual{};
  HRESULT hr = allocator->SetProperties(props, &actual);
  if (FAILED(hr)) return hr;
  // Transform writes up to kOutputBytes without asking the sample for its size, so an allocator
  // that grants less is refused here.
  return actual.cbBuffer >= kOutputBytes ? S_OK : E_FAIL;
}

HRESULT CTestAacDecoder::StartStreaming() {
  m_decoder = NeAACDecOpen();
  m_initialised = false;
  return m_decoder != nullptr ? S_OK : E_FAIL;
}

HRESULT CTestAacDecoder::StopStreaming() {
  Close();
  return S_OK;
}

void CTestAacDecoder::Close() {
  if (m_decoder != nullptr) NeAACDecClose(static_cast<NeAACDecHandle>(m_decoder));
  m_decoder = nullptr;
}

HRESULT CTestAacDecoder::EndFlush() {
  // A fresh decoder after a flush: no sound of before carries over.
  Close();
  // The result is not looked at: if opening fails, m_decoder is null and Transform returns
  // E_UNEXPECTED.
  StartStreaming();
  return CTransformFilter::EndFlush();
}

HRESULT CTestAacDecoder::Transform(IMediaSample* in, IMediaSample* out) {
  if (m_decoder == nullptr) return E_UNEXPECTED;
  auto decoder = static_cast<NeAACDecHandle>(m_decoder);
  BYTE* data = nullptr;
  in->GetPointer(&data);
  long length = in->GetActualDataLength();
  if (!m_initialised) {
    unsigned long rate = 0;
    unsigned char channels = 0;
    // S_FALSE drops this sample without an error; m_initialised stays false, so the next sample
    // tries again.
    if (NeAACDecInit(decoder, data, static_cast<unsigned long>(length), &rate, &channels) < 0) return S_FALSE;
    m_initialised = true;
  }
  BYTE* pcm = nullptr;
  out->GetPointer(&pcm);
  long written = 0;
  long used = 0;
  while (used < length) {
    NeAACDecFrameInfo info{};
    auto* samples = static_cast<int16_t*>(
        NeAACDecDecode(decoder, &info, data + used, static_cast<unsigned long>(length - used)));
    // A call that consumes nothing would keep this loop going for ever. PCM already written from
    // earlier frames of the sample is still delivered.
    if (info.error != 0 || info.bytesconsumed == 0) break;
    used += static_cast<long>(info.bytesconsumed);
    if (samples == nullptr || info.samples == 0) continue;
    // To 48 kHz stereo: channels duplicated, a 24 kHz output doubled.
    size_t frames = info.samples / info.channels;
    // At 24000 Hz repeat is 48000 / 24000 = 2, so 1024 decoded frames become 2048 output frames,
    // or 8192 bytes.
    int repeat = info.samplerate == kRate ? 1 : static_cast<int>(kRate / info.samplerate);
    for (size_t f = 0; f < frames; ++f) {
      int16_t left = samples[f * info.channels];
      int16_t right = info.channels > 1 ? samples[f * info.channels + 1] : left;
      // Each output frame takes 4 bytes; the bound keeps the copies within the size
      // DecideBufferSize secured.
      for (int r = 0; r < repeat && written + 4 <= kOutputBytes; ++r) {
        std::memcpy(pcm + written, &left, 2);
        std::memcpy(pcm + written + 2, &right, 2);
        written += 4;
      }
    }
  }
  if (written == 0) return S_FALSE;
  out->SetActualDataLength(written);
  return S_OK;
}
