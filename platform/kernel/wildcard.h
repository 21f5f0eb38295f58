// Windows file-name patterns: "*" and "?", compared without regard to case.
#pragma once

#include <string>

#include "base/wintypes.h"

// "*.*" matches every name, with or without a dot, as on Windows.
bool PelkoMatchFilePattern(const std::u16string& pattern, const std::u16string& name);
