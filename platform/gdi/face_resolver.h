// Memory fonts and face resolution (layer-internal).
#pragma once

#include <string>
#include <vector>

#include "gdi/sized_face.h"

namespace pelko::gdi {

FT_Library FreeTypeLibrary();
// Family names of the memory fonts now loaded.
std::vector<std::u16string> MemoryFontFamilies();

}  // namespace pelko::gdi
