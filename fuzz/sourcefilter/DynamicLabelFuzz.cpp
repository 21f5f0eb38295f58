// Audio frames as a broken or hostile multiplex may send them: the first
// byte of each chunk gives the frame's length.
#include <cstddef>
#include <cstdint>
#include <string>

#include "DynamicLabel.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CDynamicLabelDecoder decoder;
  size_t at = 0;
  while (at < size) {
    const size_t length = data[at++] % 64;
    const size_t take = length < size - at ? length : size - at;
    std::string label;
    decoder.Feed(data + at, take, label);
    at += take;
  }
  return 0;
}
