// A logical font (layer-internal): the LOGFONT it was made from, and the sized
// face it resolves to on first use.
#pragma once

#include <memory>

#include "gdi/fonts.h"
#include "gdi/object_table.h"

namespace pelko::gdi {

class SizedFace;

struct Font : Object {
  Font() : Object(6) {}
  LOGFONTW log{};
  std::shared_ptr<SizedFace> face;  // resolved on first use
};

// The sized face of a font, resolved once (never null: a missing face falls
// back to the default sans-serif face).
std::shared_ptr<SizedFace> FaceOf(Font& font);

}  // namespace pelko::gdi
