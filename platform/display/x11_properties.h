// Properties of X windows as the display reads them.
#pragma once

#include <vector>

struct _XDisplay;  // Xlib's Display, kept out of the layer's names

namespace pelko::display {

// The values of a 32-bit property of an X window (Xlib hands them as longs);
// empty when the window lacks it or has it of another type. `type` is the
// property type's atom (XA_WINDOW, XA_ATOM, XA_CARDINAL).
std::vector<long> X11PropertyValues(_XDisplay* display, unsigned long window, const char* name, unsigned long type);

}  // namespace pelko::display
