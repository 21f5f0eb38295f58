// H.264 constrained baseline through libavcodec's libx264, single-threaded so that the same
// pictures always give the same bytes.
#pragma once

#include <cstdint>
#include <vector>

#include "bytes.h"
#include "picture.h"

struct AVCodecContext;
struct AVFrame;
struct AVPacket;

namespace broadcast {

struct EncodedPicture {
  int64_t index = 0;  // picture number, from 0
  bool idr = false;
  Bytes accessUnit;   // Annex B, starting with an access unit delimiter
};

class H264Encoder {
 public:
  // One IDR every `fps` pictures (one a second), SPS and PPS before each IDR.
  H264Encoder(int width, int height, int fps, int bitRate);
  ~H264Encoder();
  H264Encoder(const H264Encoder&) = delete;
  H264Encoder& operator=(const H264Encoder&) = delete;

  std::vector<EncodedPicture> Encode(const Picture& picture, int64_t index);
  std::vector<EncodedPicture> Flush();

 private:
  std::vector<EncodedPicture> Drain();
  AVCodecContext* context_ = nullptr;
  AVFrame* frame_ = nullptr;
  AVPacket* packet_ = nullptr;
};

}  // namespace broadcast
