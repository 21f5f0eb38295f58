// The two checksums of the broadcast: MPEG-2 section CRC-32 and the CRC-16 of caption data groups.
#pragma once

#include <cstddef>
#include <cstdint>

namespace broadcast {

// CRC-32/MPEG-2 (polynomial 0x04C11DB7, initial value all ones, no reflection).
// Over a whole section including its CRC the result is 0.
uint32_t Crc32Mpeg2(const uint8_t* data, size_t length);

// CRC-16/CCITT (polynomial 0x1021, initial value 0), as caption data groups carry it.
uint16_t Crc16Ccitt(const uint8_t* data, size_t length);

}  // namespace broadcast
