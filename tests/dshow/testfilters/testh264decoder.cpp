/*
 * Decodes H.264 access units with libavcodec and converts the pictures to top-down RGB32. The
 * input type fixes m_width and m_height, which size the output buffers; m_outWidth and m_outHeight
 * follow the pictures and go into the offered type. StartStreaming opens the codec, Transform
 * sends one packet and takes at most one picture, and Close frees everything on stop, failed open
 * or destruction.
 */
#include "testh264decoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}

#include <algorithm>

namespace {

bool IsH264(const GUID& subtype) {
  return subtype == PelkoGuidFromFourCC(0x34363268) || subtype == MEDIASUBTYPE_H264 || subtype == MEDIASUBTYPE_AVC1;
}

BYTE Clamp(int v) { return static_cast<BYTE>(std::clamp(v, 0, 255)); }

}  // namespace

CTestH264Decoder::CTestH264Decoder() : CTransformFilter(u"Test H.264 decoder", nullptr, GUID_NULL) {}

CTestH264Decoder::~CTestH264Decoder() { Close(); }

HRESULT CTestH264Decoder::CheckInputType(const CMediaType* in) {
  if (*in->Type() != MEDIATYPE_Video || !IsH264(*in->Subtype())) return VFW_E_TYPE_NOT_ACCEPTED;
  // The length is checked before the cast, since a shorter block would be read past its end.
  if (*in->FormatType() != FORMAT_VideoInfo || in->FormatLength() < sizeof(VIDEOINFOHEADER)) {
    return VFW_E_TYPE_NOT_ACCEPTED;
  }
  const auto* info = reinterpret_cast<const VIDEOINFOHEADER*>(in->Format());
  return info->bmiHeader.biWidth > 0 && info->bmiHeader.biHeight != 0 ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT CTestH264Decoder::SetMediaType(PIN_DIRECTION direction, const CMediaType* pmt) {
  if (direction == PINDIR_INPUT) {
    const auto* info = reinterpret_cast<const VIDEOINFOHEADER*>(pmt->Format());
    m_width = m_outWidth = info->bmiHeader.biWidth;
    m_height = m_outHeight = std::abs(info->bmiHeader.biHeight);
    m_frameTime = info->AvgTimePerFrame;
  }
  return S_OK;
}

HRESULT CTestH264Decoder::GetMediaType(int position, CMediaType* pmt) {
  if (position < 0) return E_INVALIDARG;
  if (position > 0) return VFW_S_NO_MORE_ITEMS;
  if (m_width == 0) return E_UNEXPECTED;
  VIDEOINFOHEADER info{};
  info.AvgTimePerFrame = m_frameTime;
  // The negative height says that the top row comes first, the order in which Transform writes.
  // For 640 by 480 the image size is 640 * 480 * 4 = 1228800 bytes.
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), m_outWidth, -m_outHeight, 1, 32, BI_RGB,
                    static_cast<DWORD>(m_outWidth * m_outHeight * 4), 0, 0, 0, 0};
  pmt->InitMediaType();
  pmt->SetType(&MEDIATYPE_Video);
  pmt->SetSubtype(&MEDIASUBTYPE_RGB32);
  pmt->SetFormatType(&FORMAT_VideoInfo);
  pmt->SetFormat(reinterpret_cast<const BYTE*>(&info), sizeof(info));
  pmt->SetSampleSize(info.bmiHeader.biSizeImage);
  return S_OK;
}

HRESULT CTestH264Decoder::CheckTransform(const CMediaType*, const CMediaType* out) {
  return *out->Type() == MEDIATYPE_Video && *out->Subtype() == MEDIASUBTYPE_RGB32 ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT CTestH264Decoder::DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* props) {
  props->cBuffers = 1;
  // Sized by the input type, not by the pictures; Transform drops a picture wider or higher than
  // this, so those it converts fit.
  props->cbBuffer = m_width * m_height * 4;
  if (props->cbAlign < 1) props->cbAlign = 1;
  ALLOCATOR_PROPERTIES actual{};
  HRESULT hr = allocator->SetProperties(props, &actual);
  if (FAILED(hr)) return hr;
  return actual.cbBuffer >= props->cbBuffer ? S_OK : E_FAIL;
}

HRESULT CTestH264Decoder::StartStreaming() {
  const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
  if (codec == nullptr) return E_FAIL;
  m_context = avcodec_alloc_context3(codec);
  m_context->thread_count = 1;  // a picture out for every access unit in
  if (avcodec_open2(m_context, codec, nullptr) < 0) {
    Close();
    return E_FAIL;
  }
  m_frame = av_frame_alloc();
  m_packet = av_packet_alloc();
  return S_OK;
}

HRESULT CTestH264Decoder::StopStreaming() {
  Close();
  return S_OK;
}

// The libav free functions set the pointers to null, so Close may run twice, as it does on stop
// and then in the destructor.
void CTestH264Decoder::Close() {
  if (m_packet != nullptr) av_packet_free(&m_packet);
  if (m_frame != nullptr) av_frame_free(&m_frame);
  if (m_context != nullptr) avcodec_free_context(&m_context);
}

HRESULT CTestH264Decoder::EndFlush() {
  // Drops pictures and reference frames from before the flush; the codec stays open.
  if (m_context != nullptr) avcodec_flush_buffers(m_context);
  return CTransformFilter::EndFlush();
}

HRESULT CTestH264Decoder::Transform(IMediaSample* in, IMediaSample* out) {
  if (m_context == nullptr) return E_UNEXPECTED;
  BYTE* data = nullptr;
  in->GetPointer(&data);
  std::vector<BYTE> padded(data, data + in->GetActualDataLength());
  // libavcodec may read beyond the packet's end and asks for zeroed padding there; the size set
  // below leaves the padding out.
  padded.resize(padded.size() + AV_INPUT_BUFFER_PADDING_SIZE, 0);
  m_packet->data = padded.data();
  m_packet->size = in->GetActualDataLength();
  if (avcodec_send_packet(m_context, m_packet) < 0) return S_FALSE;
  // Fails also when the decoder needs more input before it can give a picture; S_FALSE then drops
  // the output sample and streaming goes on.
  if (avcodec_receive_frame(m_context, m_frame) < 0) return S_FALSE;
  if (m_frame->format != AV_PIX_FMT_YUV420P || m_frame->width > m_width || m_frame->height > m_height) {
    av_frame_unref(m_frame);
    return S_FALSE;
  }
  // With 1920 by 1088 announced and 1920 by 1080 decoded, the first picture brings the new type;
  // later ones match and skip this.
  if (m_frame->width != m_outWidth || m_frame->height != m_outHeight) {
    // The picture's own size (the stream may announce its coded size): a new type on the sample.
    m_outWidth = m_frame->width;
    m_outHeight = m_frame->height;
    CMediaType type;
    GetMediaType(0, &type);
    out->SetMediaType(&type);
  }
  BYTE* rgb = nullptr;
  out->GetPointer(&rgb);
  // BT.601 limited range to RGB.
  for (int y = 0; y < m_outHeight; ++y) {
    const BYTE* luma = m_frame->data[0] + y * m_frame->linesize[0];
    const BYTE* cb = m_frame->data[1] + (y / 2) * m_frame->linesize[1];
    const BYTE* cr = m_frame->data[2] + (y / 2) * m_frame->linesize[2];
    BYTE* row = rgb + static_cast<size_t>(y) * m_outWidth * 4;
    for (int x = 0; x < m_outWidth; ++x) {
      // Fixed point with 8 fraction bits, where + 128 rounds. White, luma 235 with both chroma
      // values at 128, gives c = 298 * 219 = 65262 and (65262 + 128) >> 8 = 255. Chroma has half
      // the resolution each way, hence x / 2.
      int c = 298 * (luma[x] - 16), d = cb[x / 2] - 128, e = cr[x / 2] - 128;
      row[x * 4] = Clamp((c + 516 * d + 128) >> 8);
      row[x * 4 + 1] = Clamp((c - 100 * d - 208 * e + 128) >> 8);
      row[x * 4 + 2] = Clamp((c + 409 * e + 128) >> 8);
      row[x * 4 + 3] = 0xFF;
    }
  }
  av_frame_unref(m_frame);
  out->SetActualDataLength(m_outWidth * m_outHeight * 4);
  return S_OK;
}
