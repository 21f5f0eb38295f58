// UTF-16 <-> UTF-8 for the layer's own boundary with Linux (file names, environment).
#pragma once

#include <string>
#include <string_view>

#include "base/wintypes.h"

// Unpaired surrogates become U+FFFD; invalid UTF-8 bytes become U+FFFD.
PELKO_API std::string PelkoUtf16ToUtf8(std::u16string_view text);
PELKO_API std::u16string PelkoUtf8ToUtf16(std::string_view text);
