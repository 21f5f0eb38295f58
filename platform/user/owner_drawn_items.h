// The items of a list box and a combo box's list, drawn by the box's parent
// (owner-drawn) or by the box in the classic look (layer-internal).
#pragma once

#include <string>

#include "base/wintypes.h"

namespace pelko::user {

// The height the parent gives an owner-drawn box's items (WM_MEASUREITEM),
// `suggested` when it answers none; itemId -1 asks for a combo's field.
int MeasureOwnerDrawnItem(HWND box, UINT controlType, int itemId, int suggested);
// The parent draws an item whole (WM_DRAWITEM, ODA_DRAWENTIRE); the DC's
// state is put back after it.
void DrawOwnerDrawnItem(HWND box, UINT controlType, HDC dc, int index, const RECT& rect, UINT state, ULONG_PTR data);
// An item in the classic look: highlighted when ODS_SELECTED (else filled
// with the window colour when `fill`), grey text when ODS_DISABLED, the text
// (null: none) indented, and a focus rectangle with ODS_FOCUS.
void DrawPlainItem(HDC dc, const RECT& rect, const std::u16string* text, UINT state, bool fill);

}  // namespace pelko::user
