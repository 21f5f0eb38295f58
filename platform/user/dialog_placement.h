// Where the dialog manager puts a top-level dialog (layer-internal).
//
// The platform's rules, which the dialog tests hold the layer to:
// - the template's x, y are from the owner's client area's top-left corner
//   (the screen's without an owner, or with DS_ABSALIGN);
// - DS_CENTER centres the dialog on the work area of its owner's monitor
//   (the primary monitor's without an owner);
// - the dialog is then moved, never resized, wholly into the work area of the
//   monitor it lies most on (the nearest when on none), unless it asks for
//   absolute placement (DS_ABSALIGN): a dialog larger than the work area keeps
//   its top-left corner, and so its caption, in it;
// - DM_REPOSITION moves a top-level dialog so again, whatever its style, as a
//   dialog that sized itself after it was made asks (a property sheet fitting
//   its pages does); a child dialog stays where it is.
#pragma once

#include "base/wintypes.h"

namespace pelko::user {

// The rectangle moved wholly into `work`, or to its top-left corner when it
// is larger.
RECT MovedIntoWorkArea(const RECT& rect, const RECT& work);

// The work area of the monitor the rectangle lies most on (the nearest).
RECT WorkAreaOf(const RECT& rect);

// The work area of the owner's monitor, the primary one's without an owner.
RECT OwnerWorkArea(HWND owner);

// DM_REPOSITION's move; nothing for a child window.
void RepositionIntoWorkArea(HWND dialog);

}  // namespace pelko::user
