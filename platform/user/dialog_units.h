// Dialog units: a template's font and the base units measured from it
// (layer-internal).
#pragma once

#include <string>

#include "base/wintypes.h"

namespace pelko::user {

struct DialogTemplate;

// The template's font. The faces dialogs name are Western or Korean system
// faces on Windows; their texts here are Japanese, so they resolve to a
// Japanese gothic. Null when the template sets no font.
HFONT CreateDialogFont(const DialogTemplate& dialogTemplate);
// Average character width and height of a font (the system font for null).
SIZE MeasureBaseUnits(HFONT font);
// Dialog units to pixels.
int DialogToPixelsX(int units, const SIZE& base);
int DialogToPixelsY(int units, const SIZE& base);

}  // namespace pelko::user
