// The ListBox class with one selection: items kept sorted without regard to
// case (LBS_SORT) or in the order given, drawn by the box or by its parent
// (LBS_OWNERDRAWFIXED, with LBS_HASSTRINGS keeping the strings), scrolled by
// a scroll bar of its own (WS_VSCROLL) whose position stays readable through
// GetScrollPos, and run by the mouse, the wheel and the keys. With LBS_NOTIFY
// the parent hears LBN_SELCHANGE when the user changes the selection and
// LBN_DBLCLK; LBN_SETFOCUS and LBN_KILLFOCUS always.
#include <algorithm>

#include "gdi/gdi.h"
#include "user/comboboxes.h"
#include "user/control_paint.h"
#include "user/control_state.h"
#include "user/input.h"
#include "user/list_items.h"
#include "user/owner_drawn_items.h"
#include "user/list_scroll_bar.h"
#include "user/user.h"

using namespace pelko::user;

namespace {

// The state of one box. selected is -1 or an item's index, and caret rests at 0 while the box is
// empty. Item indexes shift when items come and go, so Add and Delete must adjust selected and
// caret, and Delete top as well.
struct ListBoxState {
  ListItems items;
  int selected = -1;
  int caret = 0;  // the item with the focus rectangle
  int top = 0;
  int itemHeight = 0;
  HFONT font = nullptr;
  bool focused = false;
  bool tracking = false;      // the left button is held in the box
  int selectedAtPress = -1;  // what the press started from
  ListScrollBar bar;
};

// Allocated once and never deleted, so no destructor runs at exit while windows may still look up
// their state.
ControlStates<ListBoxState>& States() {
  static ControlStates<ListBoxState>* states = new ControlStates<ListBoxState>;
  return *states;
}

DWORD Style(HWND h) { return (DWORD)GetWindowLongW(h, GWL_STYLE); }
bool OwnerDrawn(HWND h) { return (Style(h) & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0; }
// A box that draws its own items needs their text; only an owner-drawn box without LBS_HASSTRINGS
// holds bare item data.
bool KeepsStrings(HWND h) { return !OwnerDrawn(h) || (Style(h) & LBS_HASSTRINGS); }

// The parent handles WM_COMMAND before this returns and may send messages back to the box, so
// callers finish their state changes first.
void Notify(HWND h, int code) {
  const bool always = code == LBN_SETFOCUS || code == LBN_KILLFOCUS;
  if (!always && !(Style(h) & LBS_NOTIFY)) return;
  if (HWND parent = GetParent(h))
    SendMessageW(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(h), (WORD)code), (LPARAM)h);
}

// The sunken edge drawn inside the client area (WS_BORDER is the frame's).
int BorderWidth(HWND h) { return (GetWindowLongW(h, GWL_EXSTYLE) & WS_EX_CLIENTEDGE) ? 2 : 0; }

// The client area less the border.
RECT InsideBorder(HWND h) {
  RECT r;
  GetClientRect(h, &r);
  const int border = BorderWidth(h);
  InflateRect(&r, -border, -border);
  return r;
}

// Less, while shown, the scroll bar.
RECT ItemsArea(HWND h) { return States().Of(h).bar.RowsArea(InsideBorder(h)); }

// Counts whole rows only: 100 pixels at 16 a row give 6. The two lower limits of 1 keep a tiny box
// usable and avoid dividing by an item height still at 0.
int PerPage(HWND h) {
  const RECT r = ItemsArea(h);
  return std::max(1, (int)(r.bottom - r.top) / std::max(1, States().Of(h).itemHeight));
}

// The largest top that still fills the page: 10 items at 6 a page give 4. With fewer items than a
// page it is 0.
int MaxTop(HWND h) { return std::max(0, States().Of(h).items.Count() - PerPage(h)); }

// The index is not checked. Rows scrolled off get rectangles outside the area, and LB_GETITEMRECT
// uses index 0 even in an empty box.
RECT ItemRect(HWND h, int index) {
  ListBoxState& s = States().Of(h);
  const RECT area = ItemsArea(h);
  const int y = area.top + (index - s.top) * s.itemHeight;
  return RECT{area.left, y, area.right, y + s.itemHeight};
}

// The result may lie before the first item or past the last, and p.x is ignored. Callers must
// check it with Valid or clamp it.
int ItemAt(HWND h, POINT p) {
  ListBoxState& s = States().Of(h);
  const RECT area = ItemsArea(h);
  // Division rounds toward zero, so without this a point 5 pixels above the area would count as
  // the top row (-5 / 16 = 0).
  if (p.y < area.top) return s.top - 1;
  const int index = s.top + (p.y - area.top) / std::max(1, s.itemHeight);
  return index;
}

void Redraw(HWND h) { InvalidateRect(h, nullptr, TRUE); }

// To be called after any change to the item count, the item height, the top or the box's size,
// since the bar holds its own copy of these.
void UpdateScrollBar(HWND h) {
  ListBoxState& s = States().Of(h);
  if (Style(h) & WS_VSCROLL) s.bar.Update(h, InsideBorder(h), s.items.Count(), PerPage(h), s.top);
}

void SetTop(HWND h, int top) {
  ListBoxState& s = States().Of(h);
  // Clamping here lets callers pass a raw target, such as top - 1 at the start of the list or the
  // item count for SB_BOTTOM.
  top = std::clamp(top, 0, MaxTop(h));
  if (top == s.top) return;
  s.top = top;
  UpdateScrollBar(h);
  Redraw(h);
}

// Scrolls no further than needed: with top 0 and 6 rows a page, index 9 makes top 4, so items 4 to
// 9 show.
void EnsureVisible(HWND h, int index) {
  ListBoxState& s = States().Of(h);
  if (index < s.top) SetTop(h, index);
  else if (index >= s.top + PerPage(h)) SetTop(h, index - PerPage(h) + 1);
}

// Selects an item (-1: none); true when the selection changed.
bool Select(HWND h, int index) {
  // Sends no notification, so selections made by message stay silent; UserSelect and Release tell
  // the parent themselves.
  ListBoxState& s = States().Of(h);
  if (!s.items.Valid(index)) index = -1;
  // The caret follows even when the selection stays the same, and keeps its place when the
  // selection is cleared.
  if (index >= 0) s.caret = index;
  if (index == s.selected) return false;
  s.selected = index;
  if (index >= 0) EnsureVisible(h, index);
  Redraw(h);
  return true;
}

void Measure(HWND h) {
  // One height serves all rows, so an owner-drawn box is measured for item 0 alone, with the
  // font's height passed along.
  ListBoxState& s = States().Of(h);
  s.itemHeight = ControlFontHeight(s.font);
  if (OwnerDrawn(h)) s.itemHeight = MeasureOwnerDrawnItem(h, ODT_LISTBOX, 0, s.itemHeight);
}

// Without LBS_NOINTEGRALHEIGHT the box shows whole items only.
void FitWholeItems(HWND h) {
  if (Style(h) & LBS_NOINTEGRALHEIGHT) return;
  ListBoxState& s = States().Of(h);
  RECT r, client;
  GetWindowRect(h, &r);
  GetClientRect(h, &client);
  // Everything that is not rows: the frame outside the client area plus both drawn edges. A window
  // 110 high with a client height of 106 and a client edge has 4 + 4 = 8; at 16 a row, 6 rows fit
  // and the height becomes 6 * 16 + 8 = 104.
  const int border = (int)(r.bottom - r.top - client.bottom) + 2 * BorderWidth(h);
  const int rows = std::max(1, (int)(r.bottom - r.top - border) / std::max(1, s.itemHeight));
  const int height = rows * s.itemHeight + border;
  if (height != r.bottom - r.top)
    SetWindowPos(h, nullptr, 0, 0, r.right - r.left, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void DrawItem(HWND h, HDC dc, int index, const RECT& rect) {
  ListBoxState& s = States().Of(h);
  const bool enabled = IsWindowEnabled(h) != FALSE;
  // Selection and caret are separate: the focus mark follows the caret, and only while the box has
  // the focus.
  UINT state = 0;
  if (index == s.selected) state |= ODS_SELECTED;
  if (s.focused && index == s.caret) state |= ODS_FOCUS;
  if (!enabled) state |= ODS_DISABLED;
  if (OwnerDrawn(h))
    DrawOwnerDrawnItem(h, ODT_LISTBOX, dc, index, rect, state, s.items.at(index).data);
  else
    DrawPlainItem(dc, rect, &s.items.at(index).text, state, false);  // the box's ground is already there
}

void Paint(HWND h, WPARAM wParam) {
  ListBoxState& s = States().Of(h);
  ControlPaint paint(h, wParam, s.font);
  HDC dc = paint.dc();
  if (dc == nullptr) return;
  HBRUSH background = ControlColors(h, dc, WM_CTLCOLORLISTBOX);
  RECT r = paint.client();
  if (GetWindowLongW(h, GWL_EXSTYLE) & WS_EX_CLIENTEDGE) DrawControlEdge(dc, r, Edge::Field);
  const RECT area = ItemsArea(h);
  // WM_ERASEBKGND erases nothing, so the ground behind the rows, and below the last one, is filled
  // here.
  FillRect(dc, &area, background);
  // The last row may be only partly in view, and a parent may draw past its rectangle; the clip
  // holds both inside the area. Restoring the DC afterwards removes the clip and whatever settings
  // the drawing left behind.
  const int saved = SaveDC(dc);
  IntersectClipRect(dc, area.left, area.top, area.right, area.bottom);
  for (int i = s.top; i < s.items.Count(); ++i) {
    const RECT item = ItemRect(h, i);
    if (item.top >= area.bottom) break;
    DrawItem(h, dc, i, item);
  }
  // An empty box with the focus still shows where it is.
  if (s.items.Count() == 0 && s.focused) {
    const RECT first{area.left, area.top, area.right, area.top + s.itemHeight};
    DrawFocusRect(dc, &first);
  }
  RestoreDC(dc, saved);
}

int Add(HWND h, LPARAM lParam, int insertAt, bool append) {
  ListBoxState& s = States().Of(h);
  const bool strings = KeepsStrings(h);
  const int index = append ? s.items.AddFromMessage(lParam, strings, (Style(h) & LBS_SORT) != 0)
                           : s.items.InsertFromMessage(insertAt, lParam, strings);
  if (index < 0) return LB_ERR;
  // An item put at or before the selected one pushes it down: with 2 selected, an insert at 2
  // makes it 3. No selection (-1) is never at or past an index, so it stays.
  if (s.selected >= index) ++s.selected;
  if (s.caret > index) ++s.caret;
  UpdateScrollBar(h);
  Redraw(h);
  return index;
}

int Delete(HWND h, int index) {
  ListBoxState& s = States().Of(h);
  if (!s.items.Valid(index)) return LB_ERR;
  // Filled in before the removal, because the parent is told only afterwards, when the item and
  // its data are gone from the list.
  DELETEITEMSTRUCT gone{ODT_LISTBOX, (UINT)GetDlgCtrlID(h), (UINT)index, h, s.items.at(index).data};
  s.items.Remove(index);
  if (s.selected == index) s.selected = -1;
  else if (s.selected > index) --s.selected;
  // With three items and the caret on 2, deleting item 2 leaves the caret at 2, which the clamp
  // brings to 1. Deleting the last remaining item gives 0.
  s.caret = std::clamp(s.caret > index ? s.caret - 1 : s.caret, 0, std::max(0, s.items.Count() - 1));
  // One item fewer can lower the limit: going from 10 to 9 items at 6 a page, a top of 4 becomes
  // 3.
  s.top = std::min(s.top, MaxTop(h));
  UpdateScrollBar(h);
  Redraw(h);
  // Sent once the list, selection and scroll bar agree again, since the parent may query the box
  // while handling it.
  if (OwnerDrawn(h))
    if (HWND parent = GetParent(h)) SendMessageW(parent, WM_DELETEITEM, gone.CtlID, (LPARAM)&gone);
  return s.items.Count();
}

void Reset(HWND h) {
  // Items go one by one through Delete so that an owner-drawing parent gets WM_DELETEITEM for
  // each. Working from the end moves no other items.
  ListBoxState& s = States().Of(h);
  while (s.items.Count() > 0) Delete(h, s.items.Count() - 1);
  s.selected = -1;
  s.caret = s.top = 0;
  UpdateScrollBar(h);
  Redraw(h);
}

// The user moves the selection (a key, the mouse): the parent is told.
void UserSelect(HWND h, int index) {
  ListBoxState& s = States().Of(h);
  if (s.items.Count() == 0) return;
  // Lets KeyDown pass targets beyond either end, such as from - 1 on the first item.
  index = std::clamp(index, 0, s.items.Count() - 1);
  const bool changed = Select(h, index);
  // Select returns early when the item is already selected, so the caret and scrolling are settled
  // here too: a key brings back a selection that the wheel scrolled out of view.
  s.caret = index;
  EnsureVisible(h, index);
  Redraw(h);
  if (changed) Notify(h, LBN_SELCHANGE);
}

void KeyDown(HWND h, WPARAM key) {
  ListBoxState& s = States().Of(h);
  // Without a selection, movement starts at the caret, and the first Up or Down selects the
  // caret's item itself instead of stepping past it.
  const int from = s.selected >= 0 ? s.selected : s.caret;
  const int page = PerPage(h);
  switch (key) {
    case VK_UP: UserSelect(h, s.selected < 0 ? from : from - 1); break;
    case VK_DOWN: UserSelect(h, s.selected < 0 ? from : from + 1); break;
    // A page step is one less than the page, which keeps one old row in view: from 2 with 6 rows,
    // Page Down goes to 7.
    case VK_PRIOR: UserSelect(h, from - (page - 1)); break;
    case VK_NEXT: UserSelect(h, from + (page - 1)); break;
    case VK_HOME: UserSelect(h, 0); break;
    case VK_END: UserSelect(h, s.items.Count() - 1); break;
  }
}

// A typed character chooses the next item starting with it.
void Typed(HWND h, WCHAR c) {
  ListBoxState& s = States().Of(h);
  if (!KeepsStrings(h) || c < 0x20) return;
  // The search starts after the selected item and wraps, so typing the same letter again steps
  // through the items that begin with it.
  const int found = s.items.Find(s.selected, std::u16string(1, c), false);
  if (found >= 0) UserSelect(h, found);
}

void Press(HWND h, POINT p, bool doubleClick) {
  ListBoxState& s = States().Of(h);
  if (GetFocus() != h) SetFocus(h);
  const int at = ItemAt(h, p);
  // A click below the last item still takes the focus but changes no selection and starts no drag.
  if (!s.items.Valid(at)) return;
  // The first click of the pair has already selected the item, so this only tells the parent and
  // starts no tracking.
  if (doubleClick) {
    Notify(h, LBN_DBLCLK);
    return;
  }
  // Saved before Select changes it, so Release can compare and send one LBN_SELCHANGE for the
  // whole drag, or none if it ends where it began.
  s.selectedAtPress = s.selected;
  s.tracking = true;
  SetCapture(h);
  Select(h, at);
}

void Track(HWND h, POINT p) {
  ListBoxState& s = States().Of(h);
  if (!s.tracking) return;
  const RECT area = ItemsArea(h);
  // Dragged past an end, the box scrolls that way one item.
  if (p.y < area.top) SetTop(h, s.top - 1);
  else if (p.y >= area.bottom) SetTop(h, s.top + 1);
  // Keeps the drag on rows in view: with top 4, 6 rows a page and 10 items, the index stays within
  // 4 to 9.
  const int at = std::clamp(ItemAt(h, p), s.top, std::min(s.items.Count(), s.top + PerPage(h)) - 1);
  Select(h, at);
}

void Release(HWND h) {
  ListBoxState& s = States().Of(h);
  if (!s.tracking) return;
  // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED back to this box and so calls
  // Release again; the nested call then returns at once and the parent is told only once.
  s.tracking = false;
  if (GetCapture() == h) ReleaseCapture();
  if (s.selected != s.selectedAtPress) Notify(h, LBN_SELCHANGE);
}

LRESULT CALLBACK ListBoxProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
  // Meaningful only for mouse messages and LB_ITEMFROMPOINT. The coordinates are signed, as a
  // captured drag can go above or left of the box.
  const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  switch (message) {
    case WM_CREATE:
      // The order matters: fitting needs the item height, and the scroll bar needs the final size.
      Measure(h);
      FitWholeItems(h);
      UpdateScrollBar(h);
      return 0;
    case WM_NCDESTROY:
      States().Forget(h);
      break;
    case WM_SETFONT: {
      ListBoxState& s = States().Of(h);
      s.font = (HFONT)wParam;
      Measure(h);
      UpdateScrollBar(h);
      if (LOWORD(lParam)) Redraw(h);
      return 0;
    }
    case WM_GETFONT: return (LRESULT)States().Of(h).font;
    case WM_SIZE:
      UpdateScrollBar(h);
      // Setting the same top again clamps it: if a taller box shows 8 of 10 items instead of 6, a
      // top of 4 drops to 2.
      SetTop(h, States().Of(h).top);
      return 0;
    // Claims the erasing as done, since Paint fills the background itself; erasing first would
    // flicker.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: Paint(h, wParam); return 0;
    case WM_ENABLE: Redraw(h); return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      States().Of(h).focused = message == WM_SETFOCUS;
      Redraw(h);
      Notify(h, message == WM_SETFOCUS ? LBN_SETFOCUS : LBN_KILLFOCUS);
      return 0;
    // Asks a dialog to leave arrows and characters to the box instead of using them to move
    // between controls.
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_KEYDOWN: KeyDown(h, wParam); return 0;
    case WM_CHAR: Typed(h, (WCHAR)wParam); return 0;
    case WM_LBUTTONDOWN: Press(h, point, false); return 0;
    case WM_LBUTTONDBLCLK: Press(h, point, true); return 0;
    case WM_MOUSEMOVE: Track(h, point); return 0;
    case WM_LBUTTONUP: Release(h); return 0;
    case WM_CAPTURECHANGED:
      // lParam is the window gaining the capture. Losing it to another window ends the drag as a
      // button release would.
      if ((HWND)lParam != h) Release(h);
      return 0;
    case WM_MOUSEWHEEL: {
      ListBoxState& s = States().Of(h);
      SetTop(h, s.bar.TopAfterWheel(wParam, s.top));
      return 0;
    }
    case WM_VSCROLL: {
      ListBoxState& s = States().Of(h);
      SetTop(h, s.bar.TopAfterScroll(wParam, s.top, PerPage(h), s.items.Count()));
      return 0;
    }

    case LB_ADDSTRING: return Add(h, lParam, -1, true);
    case LB_INSERTSTRING: return Add(h, lParam, (int)wParam, false);
    case LB_DELETESTRING: return Delete(h, (int)wParam);
    case LB_RESETCONTENT: Reset(h); return 0;
    case LB_GETCOUNT: return States().Of(h).items.Count();
    case LB_SETCURSEL: {
      ListBoxState& s = States().Of(h);
      Select(h, (int)wParam);
      // An index of -1 clears the selection and still answers LB_ERR.
      return s.items.Valid((int)wParam) ? (LRESULT)wParam : LB_ERR;
    }
    case LB_GETCURSEL: return States().Of(h).selected;
    case LB_GETSEL: {
      ListBoxState& s = States().Of(h);
      if (!s.items.Valid((int)wParam)) return LB_ERR;
      return (int)wParam == s.selected ? 1 : 0;
    }
    case LB_GETTEXT: return States().Of(h).items.CopyText((int)wParam, KeepsStrings(h), (LPWSTR)lParam);
    case LB_GETTEXTLEN: return States().Of(h).items.CopyText((int)wParam, KeepsStrings(h), nullptr);
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT:
    case LB_SELECTSTRING: {
      ListBoxState& s = States().Of(h);
      const int found = s.items.FindFromMessage((int)wParam, lParam, KeepsStrings(h), message == LB_FINDSTRINGEXACT);
      if (found < 0) return LB_ERR;
      if (message == LB_SELECTSTRING) Select(h, found);
      return found;
    }
    case LB_GETTOPINDEX: return States().Of(h).top;
    case LB_SETTOPINDEX: {
      ListBoxState& s = States().Of(h);
      if (!s.items.Valid((int)wParam)) return LB_ERR;
      SetTop(h, (int)wParam);
      return LB_OKAY;
    }
    case LB_GETITEMRECT: {
      ListBoxState& s = States().Of(h);
      // Index 0 is accepted in an empty box and gives the place its first row would take.
      if (lParam == 0 || (!s.items.Valid((int)wParam) && !(wParam == 0 && s.items.Count() == 0))) return LB_ERR;
      *(RECT*)lParam = ItemRect(h, (int)wParam);
      return LB_OKAY;
    }
    case LB_ITEMFROMPOINT: {
      ListBoxState& s = States().Of(h);
      const RECT area = ItemsArea(h);
      const int at = ItemAt(h, point);
      const bool outside = !PtInRect(&area, point) || !s.items.Valid(at);
      // The low word is the nearest item, the high word 1 when the point is on none: below a list
      // of three items it answers 2 and 1.
      const int nearest = std::clamp(at, 0, std::max(0, s.items.Count() - 1));
      return MAKELRESULT(nearest, outside ? 1 : 0);
    }
    case LB_GETITEMDATA: return States().Of(h).items.DataOf((int)wParam);
    case LB_SETITEMDATA: return States().Of(h).items.SetDataOf((int)wParam, lParam) ? TRUE : LB_ERR;
    case LB_GETITEMHEIGHT: return States().Of(h).itemHeight;
    case LB_SETITEMHEIGHT: {
      if (LOWORD(lParam) == 0 || LOWORD(lParam) > 255) return LB_ERR;
      States().Of(h).itemHeight = LOWORD(lParam);
      UpdateScrollBar(h);
      Redraw(h);
      return LB_OKAY;
    }
  }
  return DefWindowProcW(h, message, wParam, lParam);
}

// Initializing this variable registers the class before any box is created by name. CS_DBLCLKS is
// what makes WM_LBUTTONDBLCLK arrive.
[[maybe_unused]] const bool g_registered =
    RegisterSystemClass(u"ListBox", ListBoxProc, CS_DBLCLKS | CS_PARENTDC, 0, -1);

}  // namespace
