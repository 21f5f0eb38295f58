// Focus changes the dialog manager makes (layer-internal).
#pragma once

#include "base/wintypes.h"

// Gives a control the focus as Tab does: an edit's text is selected whole,
// and a push button that gets the focus shows itself as the default.
void PelkoDialogSetFocus(HWND dialog, HWND control);
// DM_GETDEFID's answer: MAKELONG(id, DC_HASDEFID), or 0 without a default.
LRESULT PelkoDialogDefaultId(HWND dialog);
