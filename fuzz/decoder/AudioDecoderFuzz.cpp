// The audio decoder's decode loop, and through it the ADTS header reader and
// the FAAD2 kit, fed random bytes. The first four bytes choose the channel
// mode, the gain, the output room and the size of the input samples; the
// rest is the stream, cut into samples of that size, each an exact-size copy
// so that a read past a sample shows.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "AacSampleDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const int mode = data[0] % 4;
  const std::atomic<float> gain{float(data[1] % 4)};
  const long room = 1 + long(data[2]) * 200;  // up to 51000 bytes
  const size_t sampleBytes = 1 + size_t(data[3]) * 8;
  data += 4;
  size -= 4;
  // A fresh decoder per input, so that a run can be repeated.
  std::unique_ptr<CAacSampleDecoder> decoder = CAacSampleDecoder::Create();
  if (decoder == nullptr) return 0;
  std::vector<uint8_t> output(static_cast<size_t>(room));
  for (size_t at = 0; at < size; at += sampleBytes) {
    const size_t length = std::min(sampleBytes, size - at);
    std::vector<uint8_t> sample(data + at, data + at + length);
    const CAacSampleDecoder::Result r =
        decoder->Decode(sample.data(), long(sample.size()), output.data(), room, gain, mode);
    if (r.bytes < 0 || r.bytes > room || r.bytes % 8192 != 0) __builtin_trap();
  }
  return 0;
}
