// Memory fonts and face resolution (layer-internal).
#pragma once

#include <string>
#include <vector>

#include "gdi/sized_face.h"

namespace pelko::gdi {

FT_Library FreeTypeLibrary();
// A Windows face name the system uses and the installed family drawn for it.
struct WindowsFace {
  std::u16string name;
  const char* substitute;
};
const std::vector<WindowsFace>& WindowsFaces();
// Family names of the memory fonts now loaded.
std::vector<std::u16string> MemoryFontFamilies();

}  // namespace pelko::gdi
