// The fixed and variable parts of an ADTS frame header (ISO/IEC 13818-7):
// where a frame's payload starts and how long the frame is.
#pragma once

#include <cstddef>
#include <cstdint>

struct AdtsHeader {
  size_t headerLength = 0;  // 7, or 9 with a CRC
  size_t frameLength = 0;   // header included
};

enum class AdtsHeaderResult {
  Ok,
  TooShort,  // fewer than 7 bytes, or a frame longer than the bytes at hand
  Invalid,   // no sync word, a layer other than 0, or a frame shorter than its header
};

// Reads the header at `bytes`; never looks past `available` bytes.
AdtsHeaderResult ReadAdtsHeader(const uint8_t* bytes, size_t available, AdtsHeader* header);
