/*
 * Has a control's parent measure and paint the control's items, and paints plain text items
 * directly. Each request is a local struct sent by pointer, so the parent's answer is in it when
 * SendMessageW returns.
 */
#include "user/owner_drawn_items.h"

#include <algorithm>

#include "gdi/gdi.h"
#include "user/user.h"

namespace pelko::user {

namespace {
constexpr int kTextIndent = 2;
}  // namespace

int MeasureOwnerDrawnItem(HWND box, UINT controlType, int itemId, int suggested) {
  MEASUREITEMSTRUCT measure{controlType, (UINT)GetDlgCtrlID(box), (UINT)itemId, 0, (UINT)suggested, 0};
  if (HWND parent = GetParent(box)) SendMessageW(parent, WM_MEASUREITEM, measure.CtlID, (LPARAM)&measure);
  // The suggested height stands unless the parent changes it; zero or less becomes 1, so no item
  // is without height.
  return std::max(1, (int)measure.itemHeight);
}

void DrawOwnerDrawnItem(HWND box, UINT controlType, HDC dc, int index, const RECT& rect, UINT state, ULONG_PTR data) {
  DRAWITEMSTRUCT item{};
  item.CtlType = controlType;
  item.CtlID = (UINT)GetDlgCtrlID(box);
  item.itemID = (UINT)index;
  item.itemAction = ODA_DRAWENTIRE;
  item.itemState = state;
  item.hwndItem = box;
  item.hDC = dc;
  item.rcItem = rect;
  item.itemData = data;
  // Undoes whatever fonts, colours or clipping the parent leaves selected in the DC.
  const int saved = SaveDC(dc);
  if (HWND parent = GetParent(box)) SendMessageW(parent, WM_DRAWITEM, item.CtlID, (LPARAM)&item);
  RestoreDC(dc, saved);
}

void DrawPlainItem(HDC dc, const RECT& rect, const std::u16string* text, UINT state, bool fill) {
  const bool selected = (state & ODS_SELECTED) != 0;
  // An unselected item without fill keeps the background already there.
  if (selected || fill) FillRect(dc, &rect, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  if (text != nullptr) {
    // Disabled wins over selected, giving grey text on the highlight.
    SetTextColor(dc, GetSysColor((state & ODS_DISABLED) ? COLOR_GRAYTEXT
                                 : selected             ? COLOR_HIGHLIGHTTEXT
                                                        : COLOR_WINDOWTEXT));
    SetBkMode(dc, TRANSPARENT);
    RECT at = rect;
    at.left += kTextIndent;
    DrawTextW(dc, text->c_str(), -1, &at, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  }
  if (state & ODS_FOCUS) DrawFocusRect(dc, &rect);
}

}  // namespace pelko::user
