// The Button class: push, default, check, three-state, radio, group box and
// owner-drawn buttons, pressed by mouse or space bar.
#include <algorithm>

#include "gdi/gdi.h"
#include "user/buttons.h"
#include "user/control_paint.h"
#include "user/input.h"
#include "user/user.h"

using namespace pelko::user;

namespace {

// Window data: the state bits, the font, the image.
constexpr int kStateIndex = 0;
constexpr int kFontIndex = 8;
constexpr int kImageIndex = 16;
// Three slots of eight bytes, at 0, 8 and 16, make 24; a further slot would start at 24 and needs
// this raised with it.
constexpr int kWindowExtra = 24;
// Beyond the BST_ bits: the mouse holds the button down.
constexpr LONG_PTR kMouseDown = 0x100;

DWORD Style(HWND h) { return (DWORD)GetWindowLongW(h, GWL_STYLE); }
DWORD Kind(HWND h) { return Style(h) & BS_TYPEMASK; }
LONG_PTR State(HWND h) { return GetWindowLongPtrW(h, kStateIndex); }
void SetState(HWND h, LONG_PTR state) { SetWindowLongPtrW(h, kStateIndex, state); }

bool IsCheck(DWORD kind) {
  return kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX || kind == BS_3STATE || kind == BS_AUTO3STATE;
}
bool IsRadio(DWORD kind) { return kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON; }

// WM_COMMAND carries the control id in the low word and the code in the high one: id 7 with code 5
// gives 0x50007. The send returns only after the parent has handled it; without a parent nothing
// is sent.
void Notify(HWND h, WORD code) {
  if (HWND parent = GetParent(h)) SendMessageW(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(h), code), (LPARAM)h);
}

void Redraw(HWND h) { InvalidateRect(h, nullptr, TRUE); }

// Replaces the low two state bits and leaves the pushed, focus and mouse bits alone. An unchanged
// value returns early, with no repaint and the tab stop left as it is.
void SetCheck(HWND h, LONG_PTR check) {
  const LONG_PTR state = State(h);
  if ((state & 3) == check) return;
  SetState(h, (state & ~3) | (check & 3));
  // A checked radio button is the one Tab stops at in its group.
  if (Kind(h) == BS_AUTORADIOBUTTON) {
    const DWORD style = Style(h);
    SetWindowLongW(h, GWL_STYLE, (LONG)(check ? style | WS_TABSTOP : style & ~WS_TABSTOP));
  }
  Redraw(h);
}

// Repeated calls with the same value end at the comparison, so mouse moves within a pressed button
// neither repaint it nor send BN_HILITE again.
void SetPushed(HWND h, bool pushed) {
  const LONG_PTR state = State(h);
  if (((state & BST_PUSHED) != 0) == pushed) return;
  SetState(h, pushed ? state | BST_PUSHED : state & ~BST_PUSHED);
  Redraw(h);
  if (Style(h) & BS_NOTIFY) Notify(h, pushed ? BN_HILITE : BN_UNHILITE);
}

// The other auto radio buttons of the group: from the group's first button
// (WS_GROUP, or the parent's first child) to the next WS_GROUP.
void UncheckGroupSiblings(HWND h) {
  HWND parent = GetParent(h);
  if (parent == nullptr) return;
  HWND first = h;
  while (!(GetWindowLongW(first, GWL_STYLE) & WS_GROUP)) {
    HWND previous = GetWindow(first, GW_HWNDPREV);
    if (previous == nullptr) break;
    first = previous;
  }
  for (HWND sibling = first; sibling != nullptr; sibling = GetWindow(sibling, GW_HWNDNEXT)) {
    // WS_GROUP on the starting window opens this group, so that window is exempt; on a later one
    // it opens the next group and ends the walk.
    if (sibling != first && (GetWindowLongW(sibling, GWL_STYLE) & WS_GROUP)) break;
    // The dialog code is asked first because the low style bits mean other things in other window
    // classes, where they could match BS_AUTORADIOBUTTON by chance. BM_SETCHECK then makes a
    // checked sibling drop its own WS_TABSTOP too.
    if (sibling != h && (SendMessageW(sibling, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) &&
        (GetWindowLongW(sibling, GWL_STYLE) & BS_TYPEMASK) == BS_AUTORADIOBUTTON)
      SendMessageW(sibling, BM_SETCHECK, BST_UNCHECKED, 0);
  }
}

// Updates the check before the parent hears of it, so a BN_CLICKED handler that sends BM_GETCHECK
// sees the new value. Check and radio kinds without AUTO only notify, and the parent must set
// their check itself.
void Clicked(HWND h) {
  switch (Kind(h)) {
    case BS_AUTOCHECKBOX: SetCheck(h, (State(h) & 3) == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED); break;
    case BS_AUTO3STATE: SetCheck(h, ((State(h) & 3) + 1) % 3); break;
    case BS_AUTORADIOBUTTON:
      SetCheck(h, BST_CHECKED);
      UncheckGroupSiblings(h);
      break;
  }
  Notify(h, BN_CLICKED);
}

HFONT Font(HWND h) { return (HFONT)GetWindowLongPtrW(h, kFontIndex); }

UINT TextFormat(DWORD style, UINT base) {
  UINT format = base;
  // BS_CENTER is BS_LEFT and BS_RIGHT together, so it serves as the mask. With neither bit set no
  // case matches and the text stays at the left, as DT_LEFT is 0.
  switch (style & BS_CENTER) {
    case BS_LEFT: format |= DT_LEFT; break;
    case BS_RIGHT: format |= DT_RIGHT; break;
    case BS_CENTER: format |= DT_CENTER; break;
  }
  if (!(style & BS_MULTILINE)) format |= DT_SINGLELINE | DT_VCENTER;
  else format |= DT_WORDBREAK;
  return format;
}

void PaintPush(HWND h, HDC dc, RECT r, LONG_PTR state, bool enabled) {
  const DWORD style = Style(h);
  HBRUSH background = ControlColors(h, dc, WM_CTLCOLORBTN);
  FillRect(dc, &r, background);
  if (Kind(h) == BS_DEFPUSHBUTTON) {
    FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
    InflateRect(&r, -1, -1);
  }
  const bool pushed = (state & BST_PUSHED) != 0;
  DrawControlEdge(dc, r, pushed ? Edge::Pushed : Edge::Raised);
  FillWithSysColor(dc, r, COLOR_BTNFACE);
  RECT text = r;
  if (pushed) OffsetRect(&text, 1, 1);
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  // A push button without alignment bits centres its text, unlike check boxes and radio buttons,
  // which pass their style unchanged.
  const UINT format = TextFormat((style & BS_CENTER) ? style : style | BS_CENTER, 0);
  DrawControlText(dc, WindowText(h).c_str(), text, format, enabled);
  if (state & BST_FOCUS) {
    RECT focus = r;
    InflateRect(&focus, -1, -1);
    DrawFocusRect(dc, &focus);
  }
}

// The check box or radio circle, 13 pixels, and the text beside it.
void PaintCheckOrRadio(HWND h, HDC dc, const RECT& client, LONG_PTR state, bool enabled) {
  const DWORD style = Style(h);
  HBRUSH background = ControlColors(h, dc, WM_CTLCOLORSTATIC);
  FillRect(dc, &client, background);
  constexpr int kBox = 13;
  const bool leftText = (style & BS_LEFTTEXT) != 0;
  // Centres the box in the height: a client 21 pixels high gives (21 - 13) / 2 = 4, so the box
  // runs from 4 to 17.
  const int top = client.top + (client.bottom - client.top - kBox) / 2;
  RECT box{leftText ? client.right - kBox : client.left, top, 0, top + kBox};
  box.right = box.left + kBox;
  const bool pushed = (state & BST_PUSHED) != 0;
  const int fill = (pushed || !enabled) ? COLOR_BTNFACE : COLOR_WINDOW;
  const int mark = enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT;
  const LONG_PTR check = state & 3;
  if (IsRadio(Kind(h))) {
    HPEN outline = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
    HGDIOBJ oldPen = SelectObject(dc, outline);
    HGDIOBJ oldBrush = SelectObject(dc, GetSysColorBrush(fill));
    Ellipse(dc, box.left, box.top, box.right - 1, box.bottom - 1);
    if (check) {
      SelectObject(dc, GetSysColorBrush(mark));
      SelectObject(dc, GetStockObject(NULL_PEN));
      Ellipse(dc, box.left + 4, box.top + 4, box.right - 4, box.bottom - 4);
    }
    // The pen must leave the device context before it is deleted, as DeleteObject fails on a
    // selected pen. The system brushes and the stock pen are shared and are not deleted.
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(outline);
  } else {
    RECT inside = box;
    DrawControlEdge(dc, inside, Edge::Sunken);
    FillWithSysColor(dc, inside, check == BST_INDETERMINATE ? COLOR_BTNFACE : fill);
    if (check) {
      // A tick of three-pixel-thick strokes.
      HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(check == BST_INDETERMINATE ? COLOR_BTNSHADOW : mark));
      HGDIOBJ old = SelectObject(dc, pen);
      for (int i = 0; i < 3; ++i) {
        MoveToEx(dc, inside.left + 1, inside.top + 3 + i, nullptr);
        LineTo(dc, inside.left + 3, inside.top + 5 + i);
        LineTo(dc, inside.left + 8, inside.top + i);
      }
      SelectObject(dc, old);
      DeleteObject(pen);
    }
  }
  RECT text = client;
  if (leftText) text.right = box.left - 4;
  else text.left = box.right + 4;
  const UINT format = TextFormat(style, 0);
  DrawControlText(dc, WindowText(h).c_str(), text, format, enabled);
  if (state & BST_FOCUS) {
    RECT measured = text;
    DrawTextW(dc, WindowText(h).c_str(), -1, &measured, format | DT_CALCRECT);
    measured.top = text.top + (text.bottom - text.top - (measured.bottom - measured.top)) / 2;
    measured.bottom = measured.top + (measured.bottom - measured.top);
    InflateRect(&measured, 1, 1);
    IntersectRect(&measured, &measured, &client);
    DrawFocusRect(dc, &measured);
  }
}

void PaintGroupBox(HWND h, HDC dc, const RECT& client, bool enabled) {
  HBRUSH background = ControlColors(h, dc, WM_CTLCOLORSTATIC);
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  RECT frame = client;
  // Lowers the top line by half the text height, so that it meets the middle of the caption: with
  // 16-pixel text it lies 8 pixels down.
  frame.top += metrics.tmHeight / 2;
  DrawControlEdge(dc, frame, Edge::Etched);
  const std::u16string text = WindowText(h);
  if (text.empty()) return;
  RECT label{client.left + 8, client.top, client.right - 8, client.top + metrics.tmHeight};
  DrawTextW(dc, text.c_str(), -1, &label, DT_SINGLELINE | DT_CALCRECT);
  // Clears two pixels more than the text on either side, which breaks the etched line around the
  // caption; the margin is taken back before the text is drawn.
  InflateRect(&label, 2, 0);
  FillRect(dc, &label, background);
  InflateRect(&label, -2, 0);
  DrawControlText(dc, text.c_str(), label, DT_SINGLELINE | DT_LEFT, enabled);
}

void PaintOwnerDraw(HWND h, HDC dc, const RECT& client, LONG_PTR state, bool enabled) {
  HWND parent = GetParent(h);
  if (parent == nullptr) return;
  ControlColors(h, dc, WM_CTLCOLORBTN);
  DRAWITEMSTRUCT item{};
  item.CtlType = ODT_BUTTON;
  item.CtlID = (UINT)GetDlgCtrlID(h);
  item.itemAction = ODA_DRAWENTIRE;
  if (state & BST_PUSHED) item.itemState |= ODS_SELECTED;
  if (!enabled) item.itemState |= ODS_DISABLED;
  if (state & BST_FOCUS) item.itemState |= ODS_FOCUS;
  item.hwndItem = h;
  item.hDC = dc;
  item.rcItem = client;
  SendMessageW(parent, WM_DRAWITEM, item.CtlID, (LPARAM)&item);
}

void Paint(HWND h, WPARAM wParam) {
  ControlPaint paint(h, wParam, Font(h));
  if (paint.dc() == nullptr) return;
  const LONG_PTR state = State(h);
  const bool enabled = IsWindowEnabled(h) != FALSE;
  const DWORD kind = Kind(h);
  if (kind == BS_OWNERDRAW) PaintOwnerDraw(h, paint.dc(), paint.client(), state, enabled);
  else if (kind == BS_GROUPBOX) PaintGroupBox(h, paint.dc(), paint.client(), enabled);
  else if (IsCheck(kind) || IsRadio(kind)) PaintCheckOrRadio(h, paint.dc(), paint.client(), state, enabled);
  else PaintPush(h, paint.dc(), paint.client(), state, enabled);
}

LRESULT DialogCode(HWND h) {
  const DWORD kind = Kind(h);
  if (kind == BS_GROUPBOX) return DLGC_STATIC;
  if (IsRadio(kind)) return DLGC_BUTTON | DLGC_RADIOBUTTON;
  if (kind == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
  if (kind == BS_PUSHBUTTON) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
  return DLGC_BUTTON;
}

// The coordinates are read as signed, since a captured mouse can be left of or above the button:
// an x of 0xFFFD must mean -3, not 65533. PtInRect leaves out the right and bottom edges.
bool InsideClient(HWND h, LPARAM lParam) {
  RECT client;
  GetClientRect(h, &client);
  return PtInRect(&client, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}) != FALSE;
}

LRESULT CALLBACK ButtonProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NCHITTEST:
      if (Kind(h) == BS_GROUPBOX) return HTTRANSPARENT;
      break;
    case WM_GETDLGCODE: return DialogCode(h);
    case WM_SETFONT:
      SetWindowLongPtrW(h, kFontIndex, (LONG_PTR)wParam);
      if (LOWORD(lParam)) Redraw(h);
      return 0;
    case WM_GETFONT: return (LRESULT)Font(h);
    case WM_SETTEXT: {
      const LRESULT result = DefWindowProcW(h, message, wParam, lParam);
      Redraw(h);
      return result;
    }
    case WM_ENABLE: Redraw(h); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: Paint(h, wParam); return 0;
    case BM_GETCHECK: return State(h) & 3;
    case BM_SETCHECK:
      if (IsCheck(Kind(h)) || IsRadio(Kind(h))) SetCheck(h, (LONG_PTR)(wParam & 3));
      return 0;
    case BM_GETSTATE: return State(h) & (3 | BST_PUSHED | BST_FOCUS);
    case BM_SETSTATE: SetPushed(h, wParam != 0); return 0;
    case BM_SETSTYLE:
      // The button's own style bits fill the low word and the WS_ bits the high one: 0x50010000
      // with a wParam of 1 becomes 0x50010001.
      SetWindowLongW(h, GWL_STYLE, (LONG)((Style(h) & ~0xFFFFu) | LOWORD(wParam)));
      if (LOWORD(lParam)) Redraw(h);
      return 0;
    case BM_CLICK:
      if (IsWindowEnabled(h) && Kind(h) != BS_GROUPBOX) Clicked(h);
      return 0;
    case BM_SETIMAGE: return SetWindowLongPtrW(h, kImageIndex, lParam);
    case BM_GETIMAGE: return GetWindowLongPtrW(h, kImageIndex);
    case WM_LBUTTONDOWN:
    // CS_DBLCLKS turns the second of two quick presses into this message, so it must press the
    // button as well, or every other fast click would be lost.
    case WM_LBUTTONDBLCLK:
      if (Kind(h) == BS_GROUPBOX) return 0;
      if (message == WM_LBUTTONDBLCLK && (Style(h) & BS_NOTIFY)) Notify(h, BN_DOUBLECLICKED);
      SetFocus(h);
      SetCapture(h);
      // The state is read anew here because SetFocus may just have set BST_FOCUS through
      // WM_SETFOCUS; writing back an older copy would wipe it out.
      SetState(h, State(h) | kMouseDown);
      SetPushed(h, true);
      return 0;
    case WM_MOUSEMOVE:
      // Dragging off the button lets it up and dragging back presses it again, so releasing the
      // mouse outside makes no click.
      if ((State(h) & kMouseDown) && GetCapture() == h) SetPushed(h, InsideClient(h, lParam));
      return 0;
    case WM_LBUTTONUP: {
      const LONG_PTR state = State(h);
      if (!(state & kMouseDown)) return 0;
      // The mouse bit goes first: ReleaseCapture brings WM_CAPTURECHANGED, which would otherwise
      // take this for a cancelled press. The local copy still holds BST_PUSHED for the click test.
      SetState(h, state & ~kMouseDown);
      const bool click = (state & BST_PUSHED) && InsideClient(h, lParam);
      SetPushed(h, false);
      if (GetCapture() == h) ReleaseCapture();
      // Comes last, since the parent may destroy the button in its BN_CLICKED handler.
      if (click) Clicked(h);
      return 0;
    }
    case WM_CAPTURECHANGED:
      // Capture taken away in mid-press cancels it: the button comes up and no click is sent.
      if (State(h) & kMouseDown) {
        SetState(h, State(h) & ~kMouseDown);
        SetPushed(h, false);
      }
      return 0;
    case WM_KEYDOWN:
      // Bit 30 is set when the key was already down, so auto-repeat does not press again.
      if (wParam == VK_SPACE && !(lParam & (1 << 30))) SetPushed(h, true);
      return 0;
    case WM_KEYUP:
      // Needs a press that still stands: WM_KILLFOCUS lets the button up, so a space bar released
      // after the focus has moved away clicks nothing.
      if (wParam == VK_SPACE && (State(h) & BST_PUSHED)) {
        SetPushed(h, false);
        Clicked(h);
      }
      return 0;
    case WM_CHAR:
      return 0;
    case WM_SETFOCUS:
      SetState(h, State(h) | BST_FOCUS);
      Redraw(h);
      if (Style(h) & BS_NOTIFY) Notify(h, BN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      SetState(h, State(h) & ~BST_FOCUS);
      if (State(h) & BST_PUSHED) SetPushed(h, false);
      Redraw(h);
      if (Style(h) & BS_NOTIFY) Notify(h, BN_KILLFOCUS);
      return 0;
  }
  return DefWindowProcW(h, message, wParam, lParam);
}

[[maybe_unused]] const bool g_registered = RegisterSystemClass(u"Button", ButtonProc, CS_DBLCLKS | CS_PARENTDC, kWindowExtra, -1);

}  // namespace
