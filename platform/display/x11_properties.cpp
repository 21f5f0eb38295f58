/*
 * Reads a property in one request and copies its values into a vector, so that callers have no
 * Xlib memory to free.
 */
#include "display/x11_properties.h"

#include <X11/Xlib.h>

namespace pelko::display {

std::vector<long> X11PropertyValues(Display* display, Window window, const char* name, Atom type) {
  Atom actualType = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::vector<long> values;
  // The length counts 32-bit units: at most 1024 values come back.
  if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 1024, False, type, &actualType,
                         &format, &count, &after, &data) == Success &&
      data != nullptr && actualType == type && format == 32)
    values.assign(reinterpret_cast<const long*>(data), reinterpret_cast<const long*>(data) + count);
  if (data != nullptr) XFree(data);
  return values;
}

}  // namespace pelko::display
