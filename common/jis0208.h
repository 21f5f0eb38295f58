// JIS X 0208 row-cell pairs to Unicode: the table of the caption parser and
// of the tuner's station-name decoder.
#pragma once

#include "base/wintypes.h"

// One JIS X 0208 pair (row and cell each 0x21 to 0x7E, without the GR bit)
// as one UTF-16 unit; 0 when the pair is outside rows 0x21-0x28 and
// 0x30-0x74 or the table leaves it empty. The mapping is iconv's EUC-JP one,
// except that 0x2141 gives U+FF5E (FULLWIDTH TILDE) instead of U+301C.
WCHAR Jisx0208ToUnicode(BYTE row, BYTE cell);
