// The codec's private bytes behind the fixed part of a media type's format
// block (parameter sets, sequence headers). Every length is checked against
// the block's size: a malformed block gives no bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "dshow/strmif.h"

class CodecPrivateData {
 public:
  // With a padding the bytes are copied into an owned block of size +
  // padding zeroed bytes; without, they are referenced in the media type.
  static CodecPrivateData fromMediaType(const AM_MEDIA_TYPE* mt, size_t padding);

  const uint8_t* bytes() const { return m_bytes; }
  size_t size() const { return m_size; }
  bool owned() const { return !m_owned.empty(); }

 private:
  std::vector<uint8_t> m_owned;
  const uint8_t* m_bytes = nullptr;
  size_t m_size = 0;
};
