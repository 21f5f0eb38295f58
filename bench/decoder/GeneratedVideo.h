// The stream the video decoder benches decode, ours and ffmpeg alike.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace decoder_bench {

constexpr int kStreamSeconds = 20;

struct VideoStream {
  std::string path;                         // the stream as a file, for ffmpeg
  std::vector<std::vector<uint8_t>> units;  // its video access units, for us
};

// kStreamSeconds of the sample broadcast, made once per process and written
// to `fileName` in the temporary folder.
const VideoStream& GeneratedVideo(const char* fileName);

}  // namespace decoder_bench
