// The ComboBox class as a drop-down list (CBS_DROPDOWNLIST): a field showing
// the chosen item and a list that drops below it, a popup that keeps the
// mouse capture while open. A list with more items than it shows scrolls by
// the wheel and, with WS_VSCROLL, by a scroll bar of its own. Items may be
// sorted without regard to case and owner-drawn (CBS_OWNERDRAWFIXED) with
// their strings kept (CBS_HASSTRINGS).
#include <algorithm>

#include "gdi/gdi.h"
#include "user/comboboxes.h"
#include "user/control_paint.h"
#include "user/control_state.h"
#include "user/input.h"
#include "user/list_items.h"
#include "user/list_scroll_bar.h"
#include "user/owner_drawn_items.h"
#include "user/user.h"

using namespace pelko::user;

namespace {

constexpr int kButtonWidth = 16;
constexpr int kMaxVisibleItems = 30;

// One per combo window. `current` is the committed choice and `hot` only the open list's
// highlight, -1 meaning none for both; CloseUp turns `hot` into `current` when the user accepts. A
// non-null `popup` is the test for an open list throughout.
struct ComboState {
  ListItems items;
  int current = -1;
  HFONT font = nullptr;
  int itemHeight = 0;   // list items
  int fieldHeight = 0;  // the selection field's item
  bool measured = false;  // owner-drawn heights came from the parent
  int droppedHeight = 0;  // the template's height: the dropped list's
  HWND popup = nullptr;
  int hot = -1;  // the item the dropped list highlights
  int top = 0;   // the dropped list's first shown item
  bool tracking = false;  // the press that dropped the list is still held
  bool focused = false;
};

// Built on first use and never deleted, so a window destroyed during static destruction still
// finds its state.
ControlStates<ComboState>& States() {
  static ControlStates<ComboState>* states = new ControlStates<ComboState>;
  return *states;
}

DWORD Style(HWND h) { return (DWORD)GetWindowLongW(h, GWL_STYLE); }
bool OwnerDrawn(HWND h) { return (Style(h) & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) != 0; }
// Where this is false, the lParam of the add, insert and find messages is the program's own item
// value and not a string pointer.
bool KeepsStrings(HWND h) { return !OwnerDrawn(h) || (Style(h) & CBS_HASSTRINGS); }

void Notify(HWND h, int code) {
  if (HWND parent = GetParent(h))
    SendMessageW(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(h), (WORD)code), (LPARAM)h);
}

// Item heights: the font's, or what the parent answers for an owner-drawn box.
void Measure(HWND h) {
  ComboState& s = States().Of(h);
  const int fontHeight = ControlFontHeight(s.font);
  // Heights answered by the parent or set with CB_SETITEMHEIGHT stay. A plain box never sets the
  // flag here, so each new font measures it again.
  if (s.measured) return;
  s.itemHeight = s.fieldHeight = fontHeight;
  if (!OwnerDrawn(h) || GetParent(h) == nullptr) return;
  // Index -1 asks the parent for the selection field's height, index 0 for that of the list rows.
  s.fieldHeight = MeasureOwnerDrawnItem(h, ODT_COMBOBOX, -1, fontHeight);
  s.itemHeight = MeasureOwnerDrawnItem(h, ODT_COMBOBOX, 0, fontHeight);
  s.measured = true;
}

// The window is as high as the field; the template's height is the list's.
void FitToField(HWND h) {
  ComboState& s = States().Of(h);
  RECT r;
  GetClientRect(h, &r);
  SetWindowPos(h, nullptr, 0, 0, r.right, s.fieldHeight + 6, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Redraw(HWND h) { InvalidateRect(h, nullptr, TRUE); }

void SetCurrent(HWND h, int index) {
  ComboState& s = States().Of(h);
  // An index outside the list clears the choice. The window text follows the choice, handed
  // straight to DefWindowProcW so that it does not pass through ComboProc. No notification is sent
  // from here; callers that act for the user send it themselves.
  s.current = s.items.Valid(index) ? index : -1;
  const std::u16string text = s.current >= 0 ? s.items.at(s.current).text : std::u16string();
  DefWindowProcW(h, WM_SETTEXT, 0, (LPARAM)text.c_str());
  Redraw(h);
}

// Draws both the field and the list rows. The field passes -1 when nothing is chosen: the owner
// then gets item data 0, and a plain box draws no text.
void DrawItem(HWND combo, HDC dc, int index, RECT rect, UINT state) {
  ComboState& s = States().Of(combo);
  const bool valid = s.items.Valid(index);
  if (OwnerDrawn(combo))
    DrawOwnerDrawnItem(combo, ODT_COMBOBOX, dc, index, rect, state, valid ? s.items.at(index).data : 0);
  else
    DrawPlainItem(dc, rect, valid ? &s.items.at(index).text : nullptr, state, true);
}

void DrawArrowButton(HDC dc, RECT button, bool pushed, bool enabled) {
  FillWithSysColor(dc, button, COLOR_BTNFACE);
  DrawControlEdge(dc, button, pushed ? Edge::Pushed : Edge::Raised);
  const int cx = (button.left + button.right) / 2 + (pushed ? 1 : 0);
  const int cy = (button.top + button.bottom) / 2 - 1 + (pushed ? 1 : 0);
  HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
  HGDIOBJ old = SelectObject(dc, pen);
  // LineTo leaves out its end point, so the rows are 7, 5, 3 and 1 pixels wide: row 0 runs from cx
  // - 3 to cx + 3, row 3 is cx alone.
  for (int row = 0; row < 4; ++row) {
    MoveToEx(dc, cx - 3 + row, cy + row, nullptr);
    LineTo(dc, cx + 4 - row, cy + row);
  }
  SelectObject(dc, old);
  DeleteObject(pen);
}

void PaintField(HWND h, WPARAM wParam) {
  ComboState& s = States().Of(h);
  ControlPaint paint(h, wParam, s.font);
  HDC dc = paint.dc();
  if (dc == nullptr) return;
  const bool enabled = IsWindowEnabled(h) != FALSE;
  ControlColors(h, dc, WM_CTLCOLOREDIT);
  RECT r = paint.client();
  DrawControlEdge(dc, r, Edge::Field);
  RECT button{r.right - kButtonWidth, r.top, r.right, r.bottom};
  DrawArrowButton(dc, button, s.popup != nullptr, enabled);
  RECT field{r.left, r.top, button.left, r.bottom};
  FillWithSysColor(dc, field, enabled ? COLOR_WINDOW : COLOR_BTNFACE);
  InflateRect(&field, -1, -1);
  UINT state = ODS_COMBOBOXEDIT;
  if (!enabled) state |= ODS_DISABLED;
  // While the list is open its own row carries the highlight, so the field shows none.
  if (s.focused && s.popup == nullptr) state |= ODS_SELECTED | ODS_FOCUS;
  DrawItem(h, dc, s.current, field, state);
}

// The dropped list: a popup window of this class drawing the combo's items.
struct ListState {
  HWND combo = nullptr;
  ListScrollBar bar;
};

ControlStates<ListState>& Lists() {
  static ControlStates<ListState>* lists = new ControlStates<ListState>;
  return *lists;
}

int VisibleRows(const ComboState& s) {
  // With a dropped height of 100 and field and items 16 high, (100 - 16 - 8) / 16 gives 4 rows.
  // Three items shrink that to 3, and an empty list still gets one row so the popup has a height.
  const int byHeight = s.itemHeight > 0 ? std::max(1, (s.droppedHeight - s.fieldHeight - 8) / s.itemHeight) : 1;
  return std::clamp(std::min(s.items.Count(), byHeight), 1, kMaxVisibleItems);
}

// The popup's client area less its scroll bar.
RECT RowsArea(HWND popup) {
  RECT client;
  GetClientRect(popup, &client);
  return Lists().Of(popup).bar.RowsArea(client);
}

int ItemAt(HWND popup, POINT point) {
  HWND combo = Lists().Of(popup).combo;
  const ComboState& s = States().Of(combo);
  const RECT rows = RowsArea(popup);
  // With the mouse captured, points outside the popup arrive too, negative ones included. They,
  // the scroll bar and the blank space below the last item all give -1.
  if (!PtInRect(&rows, point) || s.itemHeight <= 0) return -1;
  // With top 5 and items 16 high, y = 40 is row 2 and so item 7.
  const int index = s.top + point.y / s.itemHeight;
  return s.items.Valid(index) ? index : -1;
}

// Shows the list from row `top` on, as far as the rows go.
void SetTop(HWND combo, int top) {
  ComboState& s = States().Of(combo);
  const int rows = VisibleRows(s);
  // The last page stays full: 20 items in 6 rows allow a top of at most 14. Scrolling by wheel,
  // bar and highlight all ends here, which keeps the bar and the rows in step.
  s.top = std::clamp(top, 0, std::max(0, s.items.Count() - rows));
  if (s.popup == nullptr) return;
  if (Style(combo) & WS_VSCROLL) {
    RECT client;
    GetClientRect(s.popup, &client);
    Lists().Of(s.popup).bar.Update(s.popup, client, s.items.Count(), rows, s.top);
  }
  InvalidateRect(s.popup, nullptr, TRUE);
}

void ShowHot(HWND combo, int hot) {
  ComboState& s = States().Of(combo);
  // An invalid index leaves the old highlight in place.
  if (!s.items.Valid(hot)) return;
  s.hot = hot;
  const int rows = VisibleRows(s);
  // Scrolls no further than needed to bring the item into view: with 5 rows from top 0, item 7
  // gives top 3 and becomes the last row shown.
  int top = s.top;
  if (hot < top) top = hot;
  if (hot >= top + rows) top = hot - rows + 1;
  SetTop(combo, top);
}

// A press on the list's scroll bar goes to the bar, which takes the capture
// until the release; then the list takes it back.
bool PressOnBar(HWND popup, WPARAM wParam, POINT point) {
  HWND bar = Lists().Of(popup).bar.Handle();
  if (!Lists().Of(popup).bar.Shown()) return false;
  RECT place;
  GetWindowRect(bar, &place);
  // The popup holds the capture, so a press over the bar arrives here in popup coordinates. The
  // bar's screen rectangle is mapped to the same coordinates for the test, and the point is then
  // made relative to the bar's corner.
  MapWindowPoints(nullptr, popup, (POINT*)&place, 2);
  if (!PtInRect(&place, point)) return false;
  SendMessageW(bar, WM_LBUTTONDOWN, wParam, MAKELPARAM(point.x - place.left, point.y - place.top));
  return true;
}

void CloseUp(HWND combo, bool chosen) {
  ComboState& s = States().Of(combo);
  HWND popup = s.popup;
  if (popup == nullptr) return;
  // Must be cleared before the capture is released and the window destroyed: both send messages to
  // ListProc, and its WM_CAPTURECHANGED would otherwise enter CloseUp again and report a cancel.
  s.popup = nullptr;
  s.tracking = false;
  if (GetCapture() == popup) ReleaseCapture();
  DestroyWindow(popup);
  Redraw(combo);
  const int old = s.current;
  // Accepting with nothing highlighted counts as a cancel. Otherwise the choice is stored before
  // the parent hears of it, so CB_GETCURSEL in its handlers gives the new item; CBN_SELCHANGE
  // comes last and only for a different item.
  if (chosen && s.items.Valid(s.hot)) {
    SetCurrent(combo, s.hot);
    Notify(combo, CBN_SELENDOK);
    Notify(combo, CBN_CLOSEUP);
    if (s.current != old) Notify(combo, CBN_SELCHANGE);
  } else {
    Notify(combo, CBN_SELENDCANCEL);
    Notify(combo, CBN_CLOSEUP);
  }
}

void Drop(HWND combo) {
  ComboState& s = States().Of(combo);
  if (s.popup || !IsWindowEnabled(combo)) return;
  // Sent before the rows are counted, so a parent that fills the list in its handler gets a popup
  // of the right height.
  Notify(combo, CBN_DROPDOWN);
  RECT r;
  GetWindowRect(combo, &r);
  const int rows = VisibleRows(s);
  s.hot = s.current;
  Lists();  // made before the popup's first message asks for it
  // Opens right below the field and as wide as it. The 2 extra pixels are the border above and
  // below the rows. WS_EX_NOACTIVATE leaves activation and keyboard focus where they are, so keys
  // keep reaching the combo.
  HWND popup = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, u"ComboLBox", u"", WS_POPUP | WS_BORDER, r.left,
                               r.bottom, r.right - r.left, rows * s.itemHeight + 2, GetAncestor(combo, GA_ROOT),
                               nullptr, nullptr, nullptr);
  if (popup == nullptr) return;
  // Both links must stand before SetTop and ShowWindow: painting finds the items through `combo`,
  // and SetTop leaves the popup alone while `s.popup` is null.
  Lists().Of(popup).combo = combo;
  s.popup = popup;
  // Drops the scroll position of the last opening; ShowHot then scrolls down only if the chosen
  // item lies below the first page.
  SetTop(combo, 0);
  if (s.hot >= 0) ShowHot(combo, s.hot);
  ShowWindow(popup, SW_SHOWNA);
  // With the capture, presses anywhere outside reach ListProc, which closes the list on them.
  SetCapture(popup);
  Redraw(combo);
}

void PaintList(HWND popup, WPARAM wParam) {
  HWND combo = Lists().Of(popup).combo;
  ComboState& s = States().Of(combo);
  ControlPaint paint(popup, wParam, s.font);
  HDC dc = paint.dc();
  if (dc == nullptr) return;
  const RECT r = RowsArea(popup);  // inside the border, which is the frame's
  FillWithSysColor(dc, r, COLOR_WINDOW);
  for (int i = s.top; i < s.items.Count(); ++i) {
    RECT item{r.left, r.top + (i - s.top) * s.itemHeight, r.right, r.top + (i - s.top + 1) * s.itemHeight};
    // A row cut off by the lower edge is still drawn; the first one that starts at or below it
    // ends the loop.
    if (item.top >= r.bottom) break;
    DrawItem(combo, dc, i, item, i == s.hot ? (ODS_SELECTED | ODS_FOCUS) : 0);
  }
}

LRESULT CALLBACK ListProc(HWND popup, UINT message, WPARAM wParam, LPARAM lParam) {
  const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  switch (message) {
    case WM_NCDESTROY: Lists().Forget(popup); break;
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: PaintList(popup, wParam); return 0;
    case WM_MOUSEMOVE: {
      const int at = ItemAt(popup, point);
      // Off the rows the last highlight stays, so leaving the list with the mouse does not lose
      // it.
      if (at >= 0) ShowHot(Lists().Of(popup).combo, at);
      return 0;
    }
    case WM_LBUTTONDOWN: {
      HWND combo = Lists().Of(popup).combo;
      if (PressOnBar(popup, wParam, point)) return 0;
      // A press outside the list closes it; inside, the release chooses.
      if (ItemAt(popup, point) < 0) {
        RECT client;
        GetClientRect(popup, &client);
        // A press inside the client area but on no item leaves the list open.
        if (!PtInRect(&client, point)) CloseUp(combo, false);
        return 0;
      }
      States().Of(combo).tracking = true;
      return 0;
    }
    case WM_LBUTTONUP: {
      HWND combo = Lists().Of(popup).combo;
      const int at = ItemAt(popup, point);
      // The release alone decides, wherever the press was: pressing the field, dragging into the
      // list and letting go over an item chooses it in one movement.
      if (at >= 0) {
        ShowHot(combo, at);
        CloseUp(combo, true);
      } else {
        States().Of(combo).tracking = false;  // the press that dropped the list ended elsewhere
      }
      return 0;
    }
    case WM_CAPTURECHANGED: {
      HWND combo = Lists().Of(popup).combo;
      const HWND to = (HWND)lParam;
      // Losing the capture to another window cancels the list. Handing it to the list's own scroll
      // bar does not, and a popup that CloseUp has already unlinked is passed over.
      if (combo && States().Of(combo).popup == popup && to != popup && to != Lists().Of(popup).bar.Handle())
        CloseUp(combo, false);
      return 0;
    }
    case WM_VSCROLL: {
      HWND combo = Lists().Of(popup).combo;
      const ComboState& s = States().Of(combo);
      if (LOWORD(wParam) == SB_ENDSCROLL) {
        // Without the capture back, later presses outside the list would go unnoticed and it would
        // stay open.
        if (GetCapture() != popup) SetCapture(popup);
        return 0;
      }
      SetTop(combo, Lists().Of(popup).bar.TopAfterScroll(wParam, s.top, VisibleRows(s), s.items.Count()));
      return 0;
    }
  }
  return DefWindowProcW(popup, message, wParam, lParam);
}

// Moves by keyboard. With the list open only the highlight moves and the parent hears nothing
// until CloseUp; with it closed the choice changes at once. Targets beyond either end stop at the
// first or last item, so callers need not check them.
void Step(HWND h, int to) {
  ComboState& s = States().Of(h);
  if (s.items.Count() == 0) return;
  to = std::clamp(to, 0, s.items.Count() - 1);
  if (s.popup) {
    ShowHot(h, to);
    return;
  }
  if (to == s.current) return;
  SetCurrent(h, to);
  Notify(h, CBN_SELCHANGE);
}

void KeyDown(HWND h, WPARAM key) {
  ComboState& s = States().Of(h);
  // Keys move from the highlight in an open list, else from the chosen item; -1 if there is
  // neither.
  const int at = s.popup ? s.hot : s.current;
  const bool alt = GetKeyState(VK_MENU) < 0;
  switch (key) {
    case VK_F4:
      if (s.popup) CloseUp(h, true);
      else Drop(h);
      return;
    case VK_UP:
    case VK_DOWN:
      if (alt) {
        if (s.popup) CloseUp(h, true);
        else Drop(h);
        return;
      }
      Step(h, at < 0 ? 0 : at + (key == VK_UP ? -1 : 1));
      return;
    case VK_LEFT: Step(h, at - 1); return;
    case VK_RIGHT: Step(h, at < 0 ? 0 : at + 1); return;
    case VK_HOME: Step(h, 0); return;
    case VK_END: Step(h, s.items.Count() - 1); return;
    // Paging keeps one row of overlap: with 6 rows, item 10 goes up to 5 or down to 15.
    case VK_PRIOR: Step(h, at - VisibleRows(s) + 1); return;
    case VK_NEXT: Step(h, at + VisibleRows(s) - 1); return;
    case VK_RETURN:
      if (s.popup) CloseUp(h, true);
      return;
    case VK_ESCAPE:
      if (s.popup) CloseUp(h, false);
      return;
  }
}

// A typed character moves to the next item that begins with it.
void Typed(HWND h, WCHAR c) {
  // Enter, Esc and Backspace also arrive as WM_CHAR, with codes below 0x20, and must not start a
  // search.
  if (c < 0x20 || !KeepsStrings(h)) return;
  ComboState& s = States().Of(h);
  const int found = s.items.Find(s.popup ? s.hot : s.current, std::u16string(1, (char16_t)c), false);
  if (found >= 0) Step(h, found);
}

LRESULT CALLBACK ComboProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      const auto* create = (const CREATESTRUCTW*)lParam;
      ComboState& s = States().Of(h);
      // Saved first, because FitToField shrinks the window and the template's height would be
      // lost.
      s.droppedHeight = create ? create->cy : 0;
      Measure(h);
      FitToField(h);
      return 0;
    }
    case WM_NCDESTROY: {
      // Read before Forget drops the state that holds it.
      HWND popup = States().Of(h).popup;
      States().Forget(h);
      if (popup) DestroyWindow(popup);
      break;
    }
    case WM_GETDLGCODE: {
      LRESULT code = DLGC_WANTARROWS | DLGC_WANTCHARS;
      const MSG* msg = (const MSG*)lParam;
      if (States().Of(h).popup && msg && msg->message == WM_KEYDOWN &&
          (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE))
        code |= DLGC_WANTALLKEYS;  // Enter and Esc close the list, not the dialog
      return code;
    }
    case WM_SETFONT: {
      ComboState& s = States().Of(h);
      s.font = (HFONT)wParam;
      if (!s.measured) {
        Measure(h);
        FitToField(h);
      }
      if (LOWORD(lParam)) Redraw(h);
      return 0;
    }
    case WM_GETFONT: return (LRESULT)States().Of(h).font;
    case WM_ENABLE: Redraw(h); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: PaintField(h, wParam); return 0;
    case WM_SETFOCUS:
      States().Of(h).focused = true;
      Redraw(h);
      Notify(h, CBN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      States().Of(h).focused = false;
      if (States().Of(h).popup) CloseUp(h, false);
      Redraw(h);
      Notify(h, CBN_KILLFOCUS);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      SetFocus(h);
      if (States().Of(h).popup) {
        CloseUp(h, false);
      } else {
        Drop(h);
        States().Of(h).tracking = true;
      }
      return 0;
    case WM_KEYDOWN: KeyDown(h, wParam); return 0;
    // Keys pressed with Alt come as WM_SYSKEYDOWN. Only Alt+Up and Alt+Down are taken, to open or
    // close the list; the rest stay with DefWindowProcW for menus and the like.
    case WM_SYSKEYDOWN:
      if (wParam == VK_UP || wParam == VK_DOWN) {
        KeyDown(h, wParam);
        return 0;
      }
      break;
    case WM_CHAR: Typed(h, (WCHAR)wParam); return 0;
    case WM_MOUSEWHEEL: {
      ComboState& s = States().Of(h);
      // The wheel goes to the window with the focus, hence to the combo and not the popup. With
      // the list closed DefWindowProcW passes it on to the parent, so a surrounding view can
      // scroll.
      if (s.popup == nullptr) break;
      SetTop(h, Lists().Of(s.popup).bar.TopAfterWheel(wParam, s.top));
      return 0;
    }
    case CB_ADDSTRING:
    case CB_INSERTSTRING: {
      ComboState& s = States().Of(h);
      const bool strings = KeepsStrings(h);
      const int index = message == CB_ADDSTRING ? s.items.AddFromMessage(lParam, strings, (Style(h) & CBS_SORT) != 0)
                                                : s.items.InsertFromMessage((int)wParam, lParam, strings);
      if (index < 0) return CB_ERR;
      // Keeps the same item chosen as the indexes shift: with item 3 chosen, inserting at 1 makes
      // it 4. A sorted add can land anywhere, so it needs this too.
      if (s.current >= index) ++s.current;
      return index;
    }
    case CB_DELETESTRING: {
      ComboState& s = States().Of(h);
      if (!s.items.Remove((int)wParam)) return CB_ERR;
      // Removing the chosen item clears the choice and the text; removing item 1 while 3 is chosen
      // makes it 2.
      if (s.current == (int)wParam) SetCurrent(h, -1);
      else if (s.current > (int)wParam) --s.current;
      return s.items.Count();
    }
    case CB_RESETCONTENT:
      States().Of(h).items.Clear();
      SetCurrent(h, -1);
      return CB_OKAY;
    case CB_GETCOUNT: return States().Of(h).items.Count();
    case CB_GETCURSEL: return States().Of(h).current;
    case CB_SETCURSEL: {
      const int index = (int)wParam;
      SetCurrent(h, index);
      // Passing -1 to clear the choice also answers CB_ERR, though the choice was cleared.
      return States().Of(h).items.Valid(index) ? index : CB_ERR;
    }
    case CB_GETLBTEXT: return States().Of(h).items.CopyText((int)wParam, KeepsStrings(h), (LPWSTR)lParam);
    case CB_GETLBTEXTLEN: return States().Of(h).items.CopyText((int)wParam, KeepsStrings(h), nullptr);
    case CB_FINDSTRINGEXACT:
    case CB_FINDSTRING:
      return States().Of(h).items.FindFromMessage((int)wParam, lParam, KeepsStrings(h), message == CB_FINDSTRINGEXACT);
    case CB_SELECTSTRING: {
      const int found = States().Of(h).items.FindFromMessage((int)wParam, lParam, KeepsStrings(h), false);
      if (found >= 0) SetCurrent(h, found);
      return found;
    }
    case CB_GETITEMDATA: return States().Of(h).items.DataOf((int)wParam);
    case CB_SETITEMDATA: return States().Of(h).items.SetDataOf((int)wParam, lParam) ? CB_OKAY : CB_ERR;
    case CB_SHOWDROPDOWN:
      if (wParam) Drop(h);
      else CloseUp(h, false);
      return TRUE;
    case CB_GETDROPPEDSTATE: return States().Of(h).popup != nullptr;
    case CB_GETDROPPEDCONTROLRECT: {
      RECT r;
      GetWindowRect(h, &r);
      // The field's top plus the template's height, whether or not the list is open and however
      // few rows it shows.
      r.bottom = r.top + States().Of(h).droppedHeight;
      if (lParam) *(RECT*)lParam = r;
      return TRUE;
    }
    case CB_SETITEMHEIGHT: {
      ComboState& s = States().Of(h);
      if (lParam <= 0) return CB_ERR;
      ((int)wParam == -1 ? s.fieldHeight : s.itemHeight) = (int)lParam;
      // Keeps a later WM_SETFONT from replacing the height the program set.
      s.measured = true;
      if ((int)wParam == -1) FitToField(h);
      return CB_OKAY;
    }
    case CB_GETITEMHEIGHT: {
      const ComboState& s = States().Of(h);
      return (int)wParam == -1 ? s.fieldHeight : s.itemHeight;
    }
  }
  return DefWindowProcW(h, message, wParam, lParam);
}

// Runs during static initialization, before a window of either class can be created. The -1 means
// no background brush: both procedures answer WM_ERASEBKGND themselves and fill their area while
// painting, which avoids flicker.
[[maybe_unused]] const bool g_registered =
    RegisterSystemClass(u"ComboBox", ComboProc, CS_DBLCLKS | CS_PARENTDC, 0, -1) &&
    RegisterSystemClass(u"ComboLBox", ListProc, CS_SAVEBITS, 0, -1);

}  // namespace
