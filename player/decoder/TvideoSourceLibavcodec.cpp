#include "TvideoSourceLibavcodec.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/log.h>
#include <libavutil/pixdesc.h>
}

#include <cstring>
#include <mutex>

#include "ColorSpace.h"
#include "OutputFormat.h"
#include "TglobalSettingsVideo.h"

const size_t TvideoSourceLibavcodec::kPadding = AV_INPUT_BUFFER_PADDING_SIZE;

namespace {

// Marks the YUVJ formats, whose samples use the full 0 to 255 range.
constexpr int kFullRange = 0x8000000;

uint32_t colorSpaceOf(AVPixelFormat format) {
  switch (format) {
    case AV_PIX_FMT_YUV420P: return CSP_420P;
    case AV_PIX_FMT_YUYV422: return CSP_YUY2;
    case AV_PIX_FMT_RGB24: return CSP_RGB24;
    case AV_PIX_FMT_BGR24: return CSP_BGR24;
    case AV_PIX_FMT_YUV422P: return CSP_422P;
    case AV_PIX_FMT_YUV444P: return CSP_444P;
    case AV_PIX_FMT_BGRA: return CSP_RGB32;
    case AV_PIX_FMT_YUV410P: return CSP_410P;
    case AV_PIX_FMT_YUV411P: return CSP_411P;
    case AV_PIX_FMT_RGB565LE: return CSP_RGB565;
    case AV_PIX_FMT_RGB555LE: return CSP_RGB555;
    case AV_PIX_FMT_YUVJ420P: return kFullRange | CSP_420P;
    case AV_PIX_FMT_YUVJ422P: return kFullRange | CSP_422P;
    case AV_PIX_FMT_YUVJ444P: return kFullRange | CSP_444P;
    default: return 0;
  }
}

int frameTypeOf(AVPictureType type, bool syncPoint) {
  switch (type) {
    case AV_PICTURE_TYPE_I: return 1;
    case AV_PICTURE_TYPE_P: return 2;
    case AV_PICTURE_TYPE_B: return 3;
    case AV_PICTURE_TYPE_S: return 4;
    case AV_PICTURE_TYPE_SI: return 8;
    case AV_PICTURE_TYPE_SP: return 9;
    case AV_PICTURE_TYPE_NONE: return syncPoint ? 1 : 2;
    default: return 0;
  }
}

}  // namespace

void TvideoSourceLibavcodec::ContextDeleter::operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
void TvideoSourceLibavcodec::FrameDeleter::operator()(AVFrame* f) const { av_frame_free(&f); }
void TvideoSourceLibavcodec::PacketDeleter::operator()(AVPacket* p) const { av_packet_free(&p); }

TvideoSourceLibavcodec::TvideoSourceLibavcodec(TffDecoderBase* owner) : TvideoSource(owner) {}

TvideoSourceLibavcodec::~TvideoSourceLibavcodec() = default;

CString TvideoSourceLibavcodec::name() const {
  CString n(u"libavcodec");
  if (m_codec) n += CString(u" ") + CString(m_codec->name);
  return n;
}

bool TvideoSourceLibavcodec::open(const AM_MEDIA_TYPE* mt, int codecId, DWORD fourcc, int width, int height) {
  // The system keeps its own codec ids; only H.264 is decoded here.
  if (codecId != CODEC_ID_H264) return false;
  // Tuning in lands mid-stream, before the next parameter sets: the decoder's
  // complaints about it are expected and are no output for the person watching.
  static std::once_flag quiet;
  // The log level is global to the process, so one call is enough for later instances too.
  std::call_once(quiet, [] { av_log_set_level(AV_LOG_FATAL); });
  m_codec = avcodec_find_decoder(AV_CODEC_ID_H264);
  if (!m_codec) return false;
  m_context.reset(avcodec_alloc_context3(m_codec));
  m_packet.reset(av_packet_alloc());
  m_received.reset(av_frame_alloc());
  if (!m_context || !m_packet || !m_received) return false;
  AVCodecContext* c = m_context.get();
  c->width = width;
  c->height = height;
  c->codec_tag = fourcc;
  c->workaround_bugs = FF_BUG_AUTODETECT;
  c->error_concealment = FF_EC_GUESS_MVS | FF_EC_DEBLOCK;
  // More frame threads would each add a picture of delay.
  c->thread_count = 1;
  c->flags |= AV_CODEC_FLAG_LOW_DELAY;

  m_privateData = CodecPrivateData::fromMediaType(mt, kPadding);
  // The private data goes to the decoder for AVC1 streams alone; with other codes the parameter
  // sets have to come in the stream itself.
  const bool avc = fourcc == makeFourCC('A', 'V', 'C', '1') || fourcc == makeFourCC('a', 'v', 'c', '1');
  if (m_privateData.size() && avc) {
    // The context frees its extradata with av_free: it needs a block of its own.
    c->extradata = static_cast<uint8_t*>(av_mallocz(m_privateData.size() + kPadding));
    if (!c->extradata) return false;
    std::memcpy(c->extradata, m_privateData.bytes(), m_privateData.size());
    c->extradata_size = int(m_privateData.size());
  }
  if (avcodec_open2(c, m_codec, nullptr) < 0) return false;
  m_opened = true;
  m_keyFrameSeen = m_waitingForI = false;
  return true;
}

int TvideoSourceLibavcodec::decode(TvideoPreset*, const uint8_t* data, int length, int* bytesUsed, bool* gotPicture,
                                   IMediaSample* sample) {
  *bytesUsed = -1;
  *gotPicture = false;
  if (!m_opened) return 1;
  const bool syncPoint = !sample || sample->IsSyncPoint() == S_OK;
  const bool preroll = sample && sample->IsPreroll() == S_OK;
  // Nothing is sent before the first sync point; a null sample counts as one.
  if (!m_keyFrameSeen) {
    if (!syncPoint) return preroll ? 1 : 0;
    m_keyFrameSeen = true;
  }
  AVCodecContext* c = m_context.get();
  // An empty packet would end the stream: a sample without data sends nothing.
  if (data && length > 0) {
    const size_t needed = size_t(length) + kPadding;
    if (m_scratch.size() < needed) m_scratch.resize(needed);
    std::memcpy(m_scratch.data(), data, size_t(length));
    // The scratch buffer never shrinks, so behind a 500 byte sample there may be bytes of an
    // earlier 900 byte one. The decoder may read into the padding, which must be zero.
    std::memset(m_scratch.data() + length, 0, kPadding);
    // The decoder takes its own reference or copy: the packet stays as it is.
    AVPacket* packet = m_packet.get();
    packet->data = m_scratch.data();
    packet->size = length;
    int sent = avcodec_send_packet(c, packet);
    if (sent == AVERROR(EAGAIN)) {
      // Frames still waiting: take them, then the packet fits.
      while (avcodec_receive_frame(c, m_received.get()) == 0) av_frame_unref(m_received.get());
      sent = avcodec_send_packet(c, packet);
    }
    if (sent < 0) {
      m_waitingForI = true;
      return 1;
    }
  }
  *bytesUsed = data && length > 0 ? length : 0;

  std::unique_ptr<AVFrame, FrameDeleter> last;
  while (avcodec_receive_frame(c, m_received.get()) == 0) {
    // av_frame_move_ref overwrites its target without releasing it, so the older frame is dropped
    // first. Of several finished frames only the newest is kept.
    if (last)
      av_frame_unref(last.get());
    else
      last.reset(av_frame_alloc());
    if (!last) {
      av_frame_unref(m_received.get());
      return 1;
    }
    av_frame_move_ref(last.get(), m_received.get());
  }
  // No frame yet is no error: the decoder may need more data first.
  if (!last || !last->data[0]) return 0;
  return takeFrame(std::move(last), syncPoint, preroll, gotPicture);
}

// Takes the frame over, so the early returns free it, and leaves the previous picture in place
// unless this one may be shown.
int TvideoSourceLibavcodec::takeFrame(std::unique_ptr<AVFrame, FrameDeleter> frame, bool syncPoint, bool preroll,
                                      bool* gotPicture) {
  const int frameType = frameTypeOf(frame->pict_type, syncPoint);
  // A picture the decoder had to conceal parts of, and every picture after
  // it up to the next whole I picture, is not shown: the last whole one stays.
  const bool damaged = frame->decode_error_flags != 0;
  if (damaged) m_waitingForI = true;
  // Placed after the damage check, so that damage in a preroll picture still starts the wait.
  if (frameType != FRAME_TYPE_I && preroll) return 1;
  if (m_waitingForI && (frameType != FRAME_TYPE_I || damaged)) return 0;
  m_waitingForI = false;
  const int fieldType =
      frame->interlaced_frame ? (frame->top_field_first ? FIELD_TYPE_INT_TFF : FIELD_TYPE_INT_BFF) : FIELD_TYPE_PROGRESSIVE;
  const AVCodecContext* c = m_context.get();
  Trect rect{0, 0, c->width, c->height, 1, 1};
  // An unknown aspect has a numerator of 0 and stays at 1:1.
  if (c->sample_aspect_ratio.num) rect.sarNum = c->sample_aspect_ratio.num, rect.sarDen = c->sample_aspect_ratio.den;
  uint8_t* planes[4] = {frame->data[0], frame->data[1], frame->data[2], frame->data[3]};
  const ptrdiff_t strides[4] = {frame->linesize[0], frame->linesize[1], frame->linesize[2], frame->linesize[3]};
  const uint32_t csp = colorSpaceOf(AVPixelFormat(frame->format));
  // The picture (and every copy the filter keeps) holds the frame's buffers.
  std::shared_ptr<const void> owner(frame.release(), [](const void* f) {
    AVFrame* av = static_cast<AVFrame*>(const_cast<void*>(f));
    av_frame_free(&av);
  });
  // Marked read-only because the decoder may still predict from these buffers.
  m_lastPicture = std::make_unique<Tpicture>(csp, planes, strides, rect, true, frameType, fieldType, std::move(owner));
  *gotPicture = true;
  return 0;
}

// Drops the decoder's pending frames and references. lastPicture() stays usable, as it holds its
// own frame reference.
bool TvideoSourceLibavcodec::flush() {
  if (m_context) avcodec_flush_buffers(m_context.get());
  return true;
}
