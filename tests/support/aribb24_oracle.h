// libaribb24 as an independent decoder of caption and service-information text,
// for comparison with what the generator writes and the caption parser reads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace aribb24oracle {

struct Region {
  std::string text;  // UTF-8
  unsigned colour;   // foreground 0xRRGGBB
};

// Decodes the PES data of a caption statement (data identifier onwards) with libaribb24's
// one-segment (C-profile) decoder.
std::vector<Region> DecodeOneSegCaption(const std::vector<uint8_t>& pesData);

// Decodes a caption statement body (the data unit's bytes) with the one-segment decoder, as UTF-8.
std::string DecodeStatementBody(const uint8_t* body, size_t size);

// Decodes an 8-unit coded service-information string from the receivers' initial state.
std::string DecodeSiText(const std::vector<uint8_t>& bytes);

}  // namespace aribb24oracle
