// The filter's streaming path: receiving, decoding, the picture's way to the
// output sample, segments and the overlay worker.
#include <algorithm>

#include <pthread.h>
#include <cstring>

#include "ColorSpace.h"
#include "OverlaySurface.h"
#include "TcolorConverter.h"
#include "TffDecoderVideo.h"
#include "TfilterChain.h"
#include "TglobalSettingsVideo.h"
#include "Tmixer.h"
#include "TvideoPreset.h"
#include "TvideoSource.h"

namespace {

constexpr REFERENCE_TIME kTransformFrameTime = 667334;

// Bytes of a picture of the colour space at that stride and height.
size_t outputBytes(uint32_t csp, int stride, int height) {
  size_t bytes = size_t(stride) * size_t(height);
  if (cspIsPlanar(csp)) bytes += bytes / 2;
  return bytes;
}

// Black of the output colour space over the whole picture.
void fillBlack(uint8_t* buffer, size_t length, uint32_t csp, int stride, int height) {
  const size_t bytes = std::min(length, outputBytes(csp, stride, height));
  const uint32_t format = csp & CSP_MASK;
  if (cspIsPlanar(format)) {
    const size_t luma = std::min(bytes, size_t(stride) * size_t(height));
    std::memset(buffer, 16, luma);
    std::memset(buffer + luma, 128, bytes - luma);
  } else if (format & CSP_PACKED_YUV) {
    const uint8_t pair[2] = {uint8_t(format == CSP_UYVY ? 128 : 16), uint8_t(format == CSP_UYVY ? 16 : 128)};
    for (size_t i = 0; i < bytes; ++i) buffer[i] = pair[i & 1];
  } else {
    std::memset(buffer, 0, bytes);
  }
}

// The rows of a picture as the converter placed them in an output buffer of
// `outputRows` rows: centred when fewer, top-down, chroma planes found.
Tpicture placedInOutput(uint8_t* buffer, uint32_t csp, ptrdiff_t stride, int width, int outputRows, int rows) {
  uint8_t* planes[3] = {buffer, nullptr, nullptr};
  ptrdiff_t strides[3] = {stride, 0, 0};
  cspPlanesFromBase(csp, outputRows, planes, strides);
  cspSwapUV(csp, planes, strides);
  cspVerticalFlip(csp, planes, strides, outputRows);
  const int down = rows < outputRows ? (outputRows - rows) >> 1 : 0;
  uint8_t* data[4] = {};
  ptrdiff_t dataStrides[4] = {};
  for (int i = 0; i < cspPlaneCount(csp); ++i) {
    data[i] = planes[i] + strides[i] * (down >> cspPlaneShifts(csp, i).y);
    dataStrides[i] = strides[i];
  }
  return Tpicture(csp, data, dataStrides, Trect{0, 0, width, std::min(rows, outputRows), 1, 1}, false,
                  FRAME_TYPE_UNKNOWN, FIELD_TYPE_PROGRESSIVE);
}

}  // namespace

HRESULT TffDecoderVideo::Receive(IMediaSample* sample) {
  AM_SAMPLE2_PROPERTIES* props = m_pInput->SampleProps();
  if (props->dwStreamId != AM_STREAM_MEDIA) return m_pOutput->Deliver(sample);
  AM_MEDIA_TYPE* type = nullptr;
  if (sample->GetMediaType(&type) == S_OK && type) {
    CMediaType changed(*type);
    DeleteMediaType(type);
    StopStreaming();
    HRESULT hr = m_pInput->SetMediaType(&changed);
    if (SUCCEEDED(hr)) hr = StartStreaming();
    if (FAILED(hr)) return hr;
  }
  // A repaint shows the last picture delivered again, with the text as it is
  // now, in an output sample of its own ahead of this one, which is decoded
  // and delivered after it as ever: a paused picture stays the one held, and
  // none is lost to the repaint. (The output has one buffer: the repaint's
  // goes back before this sample's is taken.)
  while (m_repaintLast.exchange(false)) {
    const HRESULT repainted = deliverRepaint(sample);
    if (FAILED(repainted)) return repainted;
  }
  IMediaSample* out = nullptr;
  HRESULT hr = InitializeOutputSample(sample, &out);
  if (FAILED(hr)) return hr;
  type = nullptr;
  if (out->GetMediaType(&type) == S_OK && type) {
    CMediaType changed(*type);
    DeleteMediaType(type);
    StopStreaming();
    hr = m_pOutput->SetMediaType(&changed);
    if (SUCCEEDED(hr)) hr = StartStreaming();
    if (FAILED(hr)) {
      out->Release();
      return hr;
    }
  }
  hr = Transform(sample, out);
  // A picture keeps its own time. Moved earlier by a share of how far ahead
  // of it it was decoded, pictures decoded well ahead (a file, time-shift
  // played back) ran before their sound, and faster than the broadcast
  // until the share settled.
  if (hr == S_OK) {
    hr = m_pOutput->Deliver(out);
    m_bSampleSkipped = FALSE;
  } else if (hr == S_FALSE) {
    m_bSampleSkipped = TRUE;
    if (!m_bQualityChanged && sample->IsPreroll() == S_OK) {
      NotifyEvent(EC_QUALITY_CHANGE, 0, 0);
      m_bQualityChanged = TRUE;
    }
    hr = S_OK;
  }
  out->Release();
  return hr;
}

HRESULT TffDecoderVideo::deliverRepaint(IMediaSample* sample) {
  IMediaSample* out = nullptr;
  HRESULT hr = InitializeOutputSample(sample, &out);
  if (FAILED(hr)) return hr;
  hr = transformSample(sample, out, true);
  hr = hr == S_OK ? m_pOutput->Deliver(out) : S_OK;
  out->Release();
  return hr;
}

HRESULT TffDecoderVideo::NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) {
  {
    std::lock_guard<std::recursive_mutex> guard(m_streamLock);
    if (start >= 0) m_segmentStart = start;
    m_decodedCount = 0;
    m_deliveredPicture = Tpicture();
    if (m_source) m_source->flush();
    if (m_chain) m_chain->segmentStart();
  }
  return CVideoTransformFilter::NewSegment(start, stop, rate);
}

HRESULT TffDecoderVideo::Transform(IMediaSample* in, IMediaSample* out) { return transformSample(in, out, false); }

HRESULT TffDecoderVideo::transformSample(IMediaSample* in, IMediaSample* out, bool repaint) {
  std::lock_guard<std::recursive_mutex> guard(m_streamLock);
  // Nothing delivered in this segment: nothing to show again.
  if (repaint && !m_deliveredPicture.data[0]) return S_FALSE;
  if (m_firstTransform) {
    m_firstTransform = false;
    m_framePreset = std::make_unique<TvideoPreset>();
    m_uncompressed = m_codecId >= 100 && m_codecId <= 199;
  }
  AM_MEDIA_TYPE* type = nullptr;
  if (out->GetMediaType(&type) == S_OK && type) {
    CMediaType changed(*type);
    DeleteMediaType(type);
    const HRESULT hr = setOutputType(&changed);
    if (hr != S_OK) return hr;
  }
  if (m_outputSizeUnsupported) return S_FALSE;

  REFERENCE_TIME start = m_deliveredStart, stop = m_deliveredStop;
  // A repaint carries the times of the picture it shows again.
  const HRESULT timeResult = repaint ? S_OK : in->GetTime(&start, &stop);
  m_avgFrameTime = kTransformFrameTime;
  if (SUCCEEDED(timeResult)) out->SetTime(&start, &stop);
  m_sampleStart = start;
  m_sampleStop = stop;
  m_currentTime = start;

  BYTE* data = nullptr;
  if (FAILED(in->GetPointer(&data))) return S_FALSE;
  const int length = int(in->GetActualDataLength());
  if (!m_source) {
    m_source = TvideoSource::create(this, &m_pInput->CurrentMediaType(), m_codecId, m_inputFourcc, m_inputWidth,
                                    m_inputHeight);
    if (!m_source) return E_FAIL;
  }
  bool gotPicture = false;
  if (!repaint) {
    int used = 0;
    const Tpicture* last =
        m_source->decode(m_current, data, length, &used, &gotPicture, in) == 0 ? m_source->lastPicture() : nullptr;
    if (!last || last->stride[0] < 1 || last->stride[0] > 3 * ptrdiff_t(last->rectFull.dx) * last->bytesPerPixel ||
        used != length)
      return S_FALSE;
    m_currentPicture = *last;
    if (gotPicture) {
      if (m_interlaceFlags) m_currentPicture.fieldType = m_interlaceFlags;
      ++m_decodedCount;
    }
  }
  const Tpicture shown = repaint ? m_deliveredPicture : m_currentPicture;
  Tpicture picture = shown;
  if (m_current && m_current->inputFlip) picture.csp ^= CSP_FLAG_VFLIP;
  if (!m_uncompressed && in->IsPreroll() == S_OK) return S_FALSE;

  BYTE* buffer = nullptr;
  if (FAILED(out->GetPointer(&buffer))) return S_FALSE;
  const size_t bufferLength = size_t(std::max<long>(out->GetSize(), 0));
  // Nothing to show: black rather than whatever the buffer held before.
  auto deliverBlack = [&] {
    fillBlack(buffer, bufferLength, uint32_t(m_outputCsp), m_outputStride, m_outputHeight);
    out->SetActualDataLength(long(std::min(bufferLength, outputBytes(uint32_t(m_outputCsp), m_outputStride,
                                                                     m_outputHeight))));
    return S_OK;
  };
  if (length == 0 && !repaint) return deliverBlack();
  if (!gotPicture && !picture.data[0]) {
    if (m_noPicture) {
      m_noPicture = false;
      return S_FALSE;
    }
    return deliverBlack();
  }

  REFERENCE_TIME mediaStart = 0, mediaStop = 0;
  if (in->GetMediaTime(&mediaStart, &mediaStop) == S_OK)
    frameNumber = int(mediaStart);
  else if (timeResult != S_OK)
    ++frameNumber;
  else
    frameNumber = int((m_segmentStart + start) / m_avgFrameTime);

  out->SetSyncPoint(m_uncompressed ? in->IsSyncPoint() == S_OK : TRUE);
  out->SetDiscontinuity(in->IsDiscontinuity() == S_OK);
  if (m_current && m_current->timeOffset) {
    m_sampleStart += REFERENCE_TIME(m_current->timeOffset) * 10000;
    m_sampleStop += REFERENCE_TIME(m_current->timeOffset) * 10000;
  }
  if (m_current) *m_framePreset = *m_current;
  const bool grabbing = m_grabRequest.load();
  if (grabbing) m_framePreset->grabNow = 1;
  m_sampleStart += m_segmentStart;
  m_sampleStop += m_segmentStart;

  if (!m_chain) m_chain = std::make_unique<TfilterChain>(this);
  if (!m_converter || m_rebuildRequested) {
    m_rebuildRequested = false;
    m_mixer.reset();
    m_converter.reset();
    int width = 0, height = 0;
    if (CalcOutputSize(UINT(m_inputWidth), m_inputHeight, &width, &height) != S_OK) return S_FALSE;
    // The output may hold more rows than the picture (240 for 180): the converter centres it.
    m_converter = std::make_unique<TcolorConverter>(this, m_outputWidth ? m_outputWidth : width,
                                                    m_outputHeight ? m_outputHeight : height, &m_adjust);
    m_mixer = std::make_unique<Tmixer>(this, width, height, picture.csp,
                                       (m_globalSettings->modeFlags & MODE_FLAG_RAW_INPUT) != 0);
  }
  m_chain->run(m_globalSettings->usePreviousPicture ? m_previousPicture : picture, m_framePreset.get(),
               m_globalSettings);
  if (grabbing) m_grabRequest = false;
  const HRESULT delivered = deliverPicture(out, buffer, bufferLength, picture, m_framePreset->grabNow != 0);
  if (delivered == S_OK && !repaint) {
    m_deliveredPicture = shown;
    m_deliveredStart = start;
    m_deliveredStop = stop;
  }
  return delivered;
}

HRESULT TffDecoderVideo::deliverPicture(IMediaSample* out, BYTE* buffer, size_t bufferLength, Tpicture& picture,
                                        bool grabbing) {
  const uint32_t outputCsp = uint32_t(m_outputCsp) ^ (m_framePreset->outputFlip ? uint32_t(CSP_FLAG_VFLIP) : 0u);
  const size_t needed = outputBytes(uint32_t(m_outputCsp), m_outputStride, m_converter->height());
  // A picture narrower than the output, or a buffer too small for it, would be read or written past its end.
  if (bufferLength < needed || picture.rectFull.dx < m_converter->width()) return S_FALSE;
  m_mixer->process(picture, m_framePreset.get());
  m_previousPicture = picture;
  uint32_t sourceCsp = picture.csp;
  if (picture.fieldType & (FIELD_TYPE_INT_TFF | FIELD_TYPE_INT_BFF)) sourceCsp |= CSP_FLAG_INTERLACED;
  const uint8_t* planes[3] = {picture.data[0], picture.data[1], picture.data[2]};
  const ptrdiff_t strides[3] = {picture.stride[0], picture.stride[1], picture.stride[2]};
  uint8_t* destination[3] = {buffer, nullptr, nullptr};
  const ptrdiff_t destinationStrides[3] = {m_outputStride, 0, 0};
  if (picture.rectFull.dy < m_converter->height())
    fillBlack(buffer, bufferLength, uint32_t(m_outputCsp), m_outputStride, m_converter->height());
  m_converter->convert(sourceCsp, planes, strides, picture.rectFull.dy, outputCsp, destination, destinationStrides);
  // The text goes over the converted picture: the pixels around it stay as
  // they would be without it.
  if (m_overlay && !grabbing) {
    Tpicture placed = placedInOutput(buffer, outputCsp, m_outputStride, m_converter->width(), m_converter->height(),
                                     picture.rectFull.dy);
    m_overlay->blendLayers(*m_mixer, placed);
  }
  out->SetActualDataLength(long(needed));
  return S_OK;
}

DWORD TffDecoderVideo::ThreadProc() {
  pthread_setname_np(pthread_self(), "video");
  for (;;) {
    const DWORD request = GetRequest();
    switch (request) {
      case OVERLAY_RENDER_CAPTION:
        Reply(S_OK);
        if (m_overlay) m_overlay->renderCaption();
        break;
      case OVERLAY_RENDER_OSD:
        Reply(S_OK);
        if (m_overlay) m_overlay->renderOsd();
        break;
      case OVERLAY_END:
        Reply(S_OK);
        return 0;
      default:
        Reply(DWORD(E_FAIL));
        return 0;
    }
  }
}
