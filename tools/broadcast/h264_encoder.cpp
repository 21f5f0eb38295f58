/*
 * Wraps a libavcodec encoder that takes pictures and returns access units, each with its own
 * delimiter in front. Encode and Flush both hand input to the codec and then let Drain collect
 * whatever is ready, so a call may return no picture, one or several. Callers match results to
 * pictures by `index` and call Flush once after the last picture.
 */
#include "h264_encoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/opt.h>
}

#include <cstring>
#include <stdexcept>
#include <string>

namespace broadcast {

namespace {

void Check(int rc, const char* what) {
  if (rc < 0) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(rc, text, sizeof text);
    throw std::runtime_error(std::string(what) + ": " + text);
  }
}

}  // namespace

H264Encoder::H264Encoder(int width, int height, int fps, int bitRate) {
  const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
  if (!codec) throw std::runtime_error("libavcodec has no libx264 encoder");
  context_ = avcodec_alloc_context3(codec);
  frame_ = av_frame_alloc();
  packet_ = av_packet_alloc();
  if (!context_ || !frame_ || !packet_) throw std::bad_alloc();
  context_->width = width;
  context_->height = height;
  context_->time_base = AVRational{1, fps};
  context_->framerate = AVRational{fps, 1};
  context_->pix_fmt = AV_PIX_FMT_YUV420P;
  context_->gop_size = fps;
  context_->keyint_min = fps;
  // Without B pictures the access units come out in picture order.
  context_->max_b_frames = 0;
  context_->thread_count = 1;
  context_->bit_rate = bitRate;
  // The peak rate is 5/4 of the average and the buffer holds one second at the average rate:
  // 400000 gives a peak of 500000.
  context_->rc_max_rate = bitRate * 5 / 4;
  context_->rc_buffer_size = bitRate;
  context_->flags |= AV_CODEC_FLAG_BITEXACT;
  av_opt_set(context_->priv_data, "profile", "baseline", 0);
  av_opt_set(context_->priv_data, "preset", "veryfast", 0);
  av_opt_set(context_->priv_data, "x264-params", "scenecut=0:open-gop=0:sliced-threads=0:level=1.3:repeat-headers=1:aud=0", 0);
  Check(avcodec_open2(context_, codec, nullptr), "opening libx264");

  frame_->format = AV_PIX_FMT_YUV420P;
  frame_->width = width;
  frame_->height = height;
  Check(av_frame_get_buffer(frame_, 0), "allocating a picture");
}

H264Encoder::~H264Encoder() {
  av_packet_free(&packet_);
  av_frame_free(&frame_);
  avcodec_free_context(&context_);
}

std::vector<EncodedPicture> H264Encoder::Encode(const Picture& picture, int64_t index) {
  // The codec may still hold a reference to the last picture's buffer; this gives the frame its
  // own copy in that case, so the new pixels do not overwrite it.
  Check(av_frame_make_writable(frame_), "picture buffer");
  const Bytes* planes[3] = {&picture.y, &picture.u, &picture.v};
  for (int plane = 0; plane < 3; ++plane) {
    int w = plane == 0 ? picture.width : picture.width / 2;
    int h = plane == 0 ? picture.height : picture.height / 2;
    // Rows are copied one at a time because `linesize` may be wider than the picture, while the
    // source planes are packed.
    for (int row = 0; row < h; ++row)
      std::memcpy(frame_->data[plane] + row * frame_->linesize[plane], planes[plane]->data() + row * w, w);
  }
  frame_->pts = index;
  // Every second picture is an IDR, also when the encoder would make it a plain I picture.
  frame_->pict_type = index % context_->gop_size == 0 ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
  frame_->key_frame = index % context_->gop_size == 0;
  Check(avcodec_send_frame(context_, frame_), "encoding a picture");
  return Drain();
}

std::vector<EncodedPicture> H264Encoder::Flush() {
  // A null frame switches the codec to draining; a later Encode throws, since the codec then
  // refuses input.
  Check(avcodec_send_frame(context_, nullptr), "flushing the encoder");
  return Drain();
}

std::vector<EncodedPicture> H264Encoder::Drain() {
  std::vector<EncodedPicture> out;
  for (;;) {
    int rc = avcodec_receive_packet(context_, packet_);
    // EAGAIN means the codec wants more pictures first and EOF that it is fully drained; both are
    // normal ends of the loop.
    if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) break;
    Check(rc, "receiving an access unit");
    EncodedPicture p;
    p.index = packet_->pts;
    p.idr = (packet_->flags & AV_PKT_FLAG_KEY) != 0;
    // Access unit delimiter with a three-byte start code: primary_pic_type 0 (I) or 1 (I, P).
    p.accessUnit = {0x00, 0x00, 0x01, 0x09, static_cast<uint8_t>(p.idr ? 0x10 : 0x30)};
    p.accessUnit.insert(p.accessUnit.end(), packet_->data, packet_->data + packet_->size);
    out.push_back(std::move(p));
    av_packet_unref(packet_);
  }
  return out;
}

}  // namespace broadcast
