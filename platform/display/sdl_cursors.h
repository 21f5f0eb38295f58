// The process's cursor on the desktop: the system's shapes for the stock
// IDC_ cursors, colour cursors made from the resources' images, and no
// pointer at all for a cursor without a visible pixel (or none).
// Display thread only.
#pragma once

#include <SDL.h>

#include <map>

#include "base/wintypes.h"

namespace pelko::display {

class SdlCursors {
 public:
  SdlCursors() = default;
  ~SdlCursors();
  SdlCursors(const SdlCursors&) = delete;
  SdlCursors& operator=(const SdlCursors&) = delete;

  // Shows the cursor unless it is already shown; `showing` false hides the
  // pointer whatever the shape (ShowCursor's count below 0).
  void Show(HCURSOR cursor, bool showing);

 private:
  SDL_Cursor* Make(HCURSOR cursor);

  bool m_any = false;
  bool m_hidden = false;
  HCURSOR m_shown = nullptr;
  std::map<HCURSOR, SDL_Cursor*> m_made;  // null: hides the pointer
};

}  // namespace pelko::display
