// Text of the registry's single-byte ("A") functions, in the ANSI code page.
#pragma once

#include <string>
#include <string_view>

#include "base/wintypes.h"

std::u16string RegAnsiToWide(std::string_view text);
std::string RegWideToAnsi(std::u16string_view text);
