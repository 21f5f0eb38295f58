// Unicode text to JIS X 0208 row-cell pairs, through iconv's EUC-JP converter.
#pragma once

#include <string_view>

#include "bytes.h"

namespace broadcast {

// Returns the EUC-JP form of `utf8`: two bytes from 0xA1 to 0xFE per character (a JIS X 0208
// pair with bit 7 set in both bytes), or 0x20 for an ASCII space when `keepSpaces` is set.
// Throws std::invalid_argument for a character outside JIS X 0208.
Bytes ToJisGr(std::string_view utf8, bool keepSpaces = false);

}  // namespace broadcast
