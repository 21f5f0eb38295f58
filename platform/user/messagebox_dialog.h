// The message box as a dialog of the layer, for a display a person sees
// (layer-internal).
#pragma once

#include "base/wintypes.h"

// Shows the box modally over `owner` and answers the button pressed (Esc and
// closing answer Cancel when the box has one, OK for a box with OK alone).
int PelkoRunMessageBoxDialog(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);
