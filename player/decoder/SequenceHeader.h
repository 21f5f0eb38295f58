// Picture size and aspect ratio from an MPEG-1 or MPEG-2 sequence header.
#pragma once

#include <cstddef>
#include <cstdint>

// False when there are too few bytes for the header's first 60 bits.
bool readSequenceHeader(bool mpeg2, const uint8_t* bytes, size_t length, int* width, int* height, int* aspectX,
                        int* aspectY);
