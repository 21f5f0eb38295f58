// Shift_JIS text of iEPG files (JIS X 0213 planes) to UTF-16.
#pragma once

#include "base/wintypes.h"

// new[] text of at most length characters plus terminator, one 16-bit unit per
// decoded character; decoding stops at the first invalid or truncated
// sequence. NULL only when memory is short; the caller frees it.
WCHAR* ShiftJisToUnicode(const BYTE* data, int length);
