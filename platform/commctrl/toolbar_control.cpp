/*
 * Keeps a list of buttons and separators, works out where they lie, draws them and turns mouse
 * input into commands for the parent. Window messages enter through WindowProc, which edits the
 * list or the hot and pressed indexes and then invalidates the window, so that Paint draws the new
 * state. Painting, hit testing, rectangle queries and automatic sizing share one layout
 * calculation, so a button is hit where it is drawn. Hot and pressed are positions in the list,
 * not commands, and deleting a button has to correct them. The parent can refuse a hot change or
 * take over drawing by its answers to notifications.
 */
#include "commctrl/toolbar_control.h"

#include <algorithm>
#include <utility>

#include "commctrl/classic_look.h"
#include "commctrl/window_messages.h"
#include "display/paint.h"
#include "gdi/gdi.h"
#include "user/input.h"

namespace pelko::commctrl {

namespace {

// Used for a separator whose image field gives no positive width.
constexpr int kDefaultSeparator = 8;
constexpr int kButtonPadX = 7;
constexpr int kButtonPadY = 7;
constexpr int kListGap = 4;

// The coordinates are read as signed: while the mouse is captured, a point left of or above the
// window arrives as a negative number, which LOWORD would turn into a large positive one.
POINT PointOf(LPARAM lParam) { return POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}; }

}  // namespace

ToolbarControl::ToolbarControl(HWND window, const CREATESTRUCTW&) : ControlBase(window) {}

// CS_DBLCLKS makes the second press of a quick pair arrive as WM_LBUTTONDBLCLK, so WindowProc
// handles that message just like WM_LBUTTONDOWN; otherwise fast clicking would lose every other
// click.
void ToolbarControl::Register() {
  RegisterControlClass(TOOLBARCLASSNAMEW, ControlWindowProc<ToolbarControl>, CS_DBLCLKS);
}

// Separators are passed over, so one that shares a command number with a button cannot be found in
// its place. With duplicate commands the first button wins; -1 means no match.
int ToolbarControl::IndexOfCommand(int command) const {
  for (size_t i = 0; i < m_buttons.size(); ++i)
    if (m_buttons[i].command == command && !(m_buttons[i].style & TBSTYLE_SEP)) return (int)i;
  return -1;
}

// Decides whether a button can become hot or be clicked. It takes any int, so the negative results
// of HitTest can be passed straight in and are turned down by the index check.
bool ToolbarControl::Usable(int index) const {
  if (!ValidIndex(index)) return false;
  const Button& b = m_buttons[(size_t)index];
  return !(b.style & TBSTYLE_SEP) && (b.state & TBSTATE_ENABLED) && !(b.state & TBSTATE_HIDDEN);
}

BOOL ToolbarControl::InsertButtons(int at, int count, const TBBUTTON* buttons) {
  if (buttons == nullptr || count < 0) return FALSE;
  // A position past the end appends and a negative one inserts at the front, so the iterator built
  // from it below stays in range.
  at = std::clamp(at, 0, (int)m_buttons.size());
  for (int i = 0; i < count; ++i) {
    const TBBUTTON& from = buttons[i];
    Button b;
    b.image = from.iBitmap;
    b.command = from.idCommand;
    b.state = from.fsState;
    b.style = from.fsStyle;
    b.data = from.dwData;
    // Texts are given by address; small values would be string indexes, which are not kept here.
    if (from.iString > 0xFFFF) b.text = reinterpret_cast<LPCWSTR>(from.iString);
    // Adding i keeps the caller's order: three buttons inserted at 1 land at 1, 2 and 3, and the
    // old button 1 moves to 4.
    m_buttons.insert(m_buttons.begin() + at + i, std::move(b));
  }
  // The hot index follows its button: with 2 hot, inserting three at 1 makes it 5. A hot index of
  // -1 stays as it is, because at is not negative here.
  if (m_hot >= at) m_hot += count;
  InvalidateRect(m_hWnd, nullptr, TRUE);
  return TRUE;
}

// For a separator the image field holds a width in pixels instead of a picture index: 12 gives 12,
// while 0 or less gives the default of 8.
int ToolbarControl::SeparatorWidth(const Button& button) const {
  return button.image > 0 ? button.image : kDefaultSeparator;
}

// One size serves all the buttons, so the widest and the tallest text decide it. With a 16x15
// bitmap and a 40x13 text, list style gives 16+4+40+7 = 67 by 15+7 = 22; text below the picture
// gives 40+7 = 47 by 15+13+2+7 = 37. Without texts it is 23 by 22. A size set by TB_SETBUTTONSIZE
// acts as a minimum.
SIZE ToolbarControl::ButtonSize() const {
  HDC dc = GetDC(m_hWnd);
  SIZE widest{0, 0};
  {
    // The inner block ends the life of font before the DC it was given is released.
    SelectFont font(dc, Font());
    for (const Button& b : m_buttons) {
      if ((b.style & TBSTYLE_SEP) || b.text.empty()) continue;
      const SIZE text = TextExtent(dc, b.text);
      widest.cx = std::max(widest.cx, text.cx);
      widest.cy = std::max(widest.cy, text.cy);
    }
  }
  ReleaseDC(m_hWnd, dc);
  SIZE size;
  if (Style() & TBSTYLE_LIST) {
    size.cx = m_bitmapSize.cx + (widest.cx ? kListGap + widest.cx : 0) + kButtonPadX;
    size.cy = std::max(m_bitmapSize.cy, widest.cy) + kButtonPadY;
  } else {
    size.cx = std::max(m_bitmapSize.cx, widest.cx) + kButtonPadX;
    size.cy = m_bitmapSize.cy + (widest.cy ? widest.cy + 2 : 0) + kButtonPadY;
  }
  return SIZE{std::max(size.cx, m_buttonSize.cx), std::max(size.cy, m_buttonSize.cy)};
}

std::vector<RECT> ToolbarControl::Layout() const {
  RECT client;
  GetClientRect(m_hWnd, &client);
  const SIZE size = ButtonSize();
  const bool wrapable = (Style() & TBSTYLE_WRAPABLE) != 0;
  // There is one rectangle per button, in the same order, so callers can index both lists alike. A
  // hidden button keeps its empty rectangle, which PtInRect does not match, and takes no room.
  std::vector<RECT> rects(m_buttons.size(), RECT{0, 0, 0, 0});
  int x = 0, y = 0;
  for (size_t i = 0; i < m_buttons.size(); ++i) {
    const Button& b = m_buttons[i];
    if (b.state & TBSTATE_HIDDEN) continue;
    const bool separator = (b.style & TBSTYLE_SEP) != 0;
    // A separator that ends a row lies across it, as thick as its width.
    if (separator && (b.state & TBSTATE_WRAP)) {
      // With a row already begun, the separator goes below it: for buttons 22 high at y 0 and a
      // width of 8, it spans y 22 to 30 and the next row starts at 30.
      rects[i] = RECT{0, y + size.cy, std::max<LONG>(client.right, x), y + size.cy + SeparatorWidth(b)};
      // Nothing stands in the current row, for instance after a button with TBSTATE_WRAP, which
      // has already moved y down. The separator then starts at y itself, or an empty row would be
      // left above it.
      if (x == 0) rects[i] = RECT{0, y, std::max<LONG>(client.right, size.cx), y + SeparatorWidth(b)};
      y = rects[i].bottom;
      x = 0;
      continue;
    }
    const int width = separator ? SeparatorWidth(b) : size.cx;
    // In a client 60 wide, buttons 23 wide take 0 to 23 and 23 to 46; the third would end at 69
    // and starts a new row. The test for x > 0 lets an item wider than the window stay at the
    // start of its row instead of leaving a blank one before it.
    if (wrapable && x > 0 && x + width > client.right) {
      x = 0;
      y += size.cy;
    }
    rects[i] = RECT{x, y, x + width, y + size.cy};
    x += width;
    if (b.state & TBSTATE_WRAP) {
      x = 0;
      y += size.cy;
    }
  }
  return rects;
}

// A button gives its index, and everything else a negative number. A separator at index 2 gives
// -3; a point on nothing gives minus the count minus one, so -6 with five entries. These do not
// collide, since the last separator possible there gives -5.
int ToolbarControl::HitTest(POINT point) const {
  const std::vector<RECT> rects = Layout();
  for (size_t i = 0; i < rects.size(); ++i)
    if (PtInRect(&rects[i], point)) return (m_buttons[i].style & TBSTYLE_SEP) ? -(int)i - 1 : (int)i;
  return -(int)m_buttons.size() - 1;
}

// Repeated moves over the same button end at the first test and send nothing. Otherwise the parent
// is asked before m_hot changes, with command 0 standing for no button; going from none to a
// button adds HICF_ENTERING, and going from a button to none adds HICF_LEAVING.
void ToolbarControl::SetHot(int index, DWORD reason) {
  if (index == m_hot) return;
  NMTBHOTITEM nm{};
  nm.idOld = ValidIndex(m_hot) ? m_buttons[(size_t)m_hot].command : 0;
  nm.idNew = ValidIndex(index) ? m_buttons[(size_t)index].command : 0;
  nm.dwFlags = reason | (m_hot < 0 ? HICF_ENTERING : 0) | (index < 0 ? HICF_LEAVING : 0);
  if (Notify(TBN_HOTITEMCHANGE, &nm.hdr)) return;  // the parent keeps the old hot item
  m_hot = index;
  InvalidateRect(m_hWnd, nullptr, TRUE);
}

void ToolbarControl::Click(int index) {
  if (!Usable(index)) return;
  Button& b = m_buttons[(size_t)index];
  // The check flips before WM_COMMAND goes out, so a parent that asks for the state in its handler
  // gets the new one.
  if (b.style & TBSTYLE_CHECK) b.state ^= TBSTATE_CHECKED;
  InvalidateRect(m_hWnd, nullptr, TRUE);
  // The command is read from b before the call. The handler may add or delete buttons, which can
  // invalidate b, so nothing may use it after this line.
  if (HWND target = NotifyWindow()) SendMessageW(target, WM_COMMAND, MAKEWPARAM(b.command, BN_CLICKED), (LPARAM)m_hWnd);
}

void ToolbarControl::AutoSize() {
  if (Style() & CCS_NORESIZE) return;
  const std::vector<RECT> rects = Layout();
  int bottom = 0;
  // Hidden buttons have empty rectangles and add nothing; the height is the lowest edge of what is
  // laid out, which is 0 for an empty bar.
  for (const RECT& r : rects) bottom = std::max<int>(bottom, r.bottom);
  RECT parentRect{};
  HWND parentWindow = GetParent(m_hWnd);
  if (parentWindow) GetClientRect(parentWindow, &parentRect);
  RECT self;
  PelkoGetWindowRectInParent(m_hWnd, &self);
  // With CCS_NOPARENTALIGN position and width stay and just the height changes; without it the bar
  // goes to the parent's top left corner and takes its full client width.
  const bool keepPlace = (Style() & CCS_NOPARENTALIGN) != 0;
  SetWindowPos(m_hWnd, nullptr, keepPlace ? self.left : 0, keepPlace ? self.top : 0,
               keepPlace ? self.right - self.left : parentRect.right, bottom, SWP_NOZORDER | SWP_NOACTIVATE);
}

// Fills the notification with system colors and returns the parent's CDRF_ answer, which the
// callers act on. A null button means a stage for the whole bar, with item and data sent as 0.
LRESULT ToolbarControl::CustomDraw(DWORD stage, HDC dc, const RECT& rect, const Button* button, UINT itemState) {
  NMTBCUSTOMDRAW draw{};
  draw.nmcd.dwDrawStage = stage;
  draw.nmcd.hdc = dc;
  draw.nmcd.rc = rect;
  draw.nmcd.dwItemSpec = button ? (DWORD_PTR)button->command : 0;
  draw.nmcd.uItemState = itemState;
  draw.nmcd.lItemlParam = button ? (LPARAM)button->data : 0;
  draw.clrText = GetSysColor(COLOR_BTNTEXT);
  draw.clrBtnFace = GetSysColor(COLOR_BTNFACE);
  draw.clrBtnHighlight = GetSysColor(COLOR_BTNHIGHLIGHT);
  draw.clrTextHighlight = GetSysColor(COLOR_HIGHLIGHTTEXT);
  draw.clrHighlightHotTrack = GetSysColor(COLOR_HIGHLIGHT);
  draw.nStringBkMode = TRANSPARENT;
  draw.nHLStringBkMode = OPAQUE;
  draw.iListGap = kListGap;
  return Notify(NM_CUSTOMDRAW, &draw.nmcd.hdr);
}

void ToolbarControl::PaintButton(HDC dc, const Button& b, const RECT& rect, UINT itemState) {
  const bool flat = (Style() & TBSTYLE_FLAT) != 0;
  const bool pressed = (itemState & CDIS_SELECTED) || (b.state & TBSTATE_PRESSED);
  const bool checked = (b.state & TBSTATE_CHECKED) != 0;
  if (b.style & TBSTYLE_SEP) {
    // Wider than tall means Layout put the separator across the window. A rectangle from y 22 to
    // 30 gets its two pixel line at 25 to 27. An upright separator gets a line in flat style and
    // is plain space otherwise.
    const bool across = rect.right - rect.left > rect.bottom - rect.top;
    if (across) DrawEdge3d(dc, RECT{rect.left + 2, (rect.top + rect.bottom) / 2 - 1, rect.right - 2,
                                    (rect.top + rect.bottom) / 2 + 1}, Edge::SunkenThin);
    else if (flat) DrawEdge3d(dc, RECT{(rect.left + rect.right) / 2 - 1, rect.top + 2,
                                       (rect.left + rect.right) / 2 + 1, rect.bottom - 2}, Edge::SunkenThin);
    return;
  }
  // The order matters: pressed or checked looks sunken in both styles and overrides hot. A flat
  // button that is neither has no edge until it is hot.
  if (pressed || checked) DrawEdge3d(dc, rect, Edge::SunkenThin);
  else if (!flat) DrawEdge3d(dc, rect, Edge::Raised);
  else if (itemState & CDIS_HOT) DrawEdge3d(dc, rect, Edge::RaisedThin);

  const bool enabled = (b.state & TBSTATE_ENABLED) != 0;
  // Picture and text move one pixel right and down with the sunken edge, so the button seems to go
  // in.
  const int shift = pressed || checked ? 1 : 0;
  RECT inside{rect.left + 3 + shift, rect.top + 3 + shift, rect.right - 3 + shift, rect.bottom - 3 + shift};
  const bool list = (Style() & TBSTYLE_LIST) != 0;
  // A button can name a picture the current list does not have, or there may be no list; it is
  // then drawn without one, and the text keeps its place.
  if (m_images && b.image >= 0 && b.image < ImageList_GetImageCount(m_images)) {
    const int x = list ? (int)inside.left : (int)(inside.left + inside.right - m_bitmapSize.cx) / 2;
    const int y = list ? (int)(inside.top + inside.bottom - m_bitmapSize.cy) / 2 : (int)inside.top;
    ImageList_Draw(m_images, b.image, dc, x, y, ILD_TRANSPARENT | (enabled ? 0 : ILD_BLEND50));
  }
  if (b.text.empty()) return;
  RECT text = inside;
  if (list) text.left += m_bitmapSize.cx + kListGap;
  else text.top += m_bitmapSize.cy + 2;
  const UINT format = (list ? DT_LEFT | DT_VCENTER : DT_CENTER | DT_TOP) | DT_END_ELLIPSIS;
  // Disabled text is drawn twice: a highlight copy one pixel right and down, then the gray text
  // over it. The other order would put the highlight on top.
  if (!enabled) {
    RECT engraved = text;
    OffsetRect(&engraved, 1, 1);
    DrawLabel(dc, b.text, engraved, format, GetSysColor(COLOR_BTNHIGHLIGHT));
  }
  DrawLabel(dc, b.text, text, format, GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
}

void ToolbarControl::Paint(HDC dc) {
  RECT client;
  GetClientRect(m_hWnd, &client);
  SelectFont font(dc, Font());
  // The parent's first answer steers the rest: CDRF_SKIPDEFAULT ends painting here, and
  // CDRF_NOTIFYITEMDRAW asks for a notification before each visible button. Separators are drawn
  // without one.
  const LRESULT answer = CustomDraw(CDDS_PREPAINT, dc, client, nullptr, 0);
  if (answer & CDRF_SKIPDEFAULT) return;
  const std::vector<RECT> rects = Layout();
  for (size_t i = 0; i < m_buttons.size(); ++i) {
    const Button& b = m_buttons[i];
    if (b.state & TBSTATE_HIDDEN) continue;
    UINT itemState = 0;
    if ((int)i == m_hot) itemState |= CDIS_HOT;
    if ((int)i == m_pressed) itemState |= CDIS_SELECTED;
    if (!(b.state & TBSTATE_ENABLED)) itemState |= CDIS_DISABLED;
    if (b.state & TBSTATE_CHECKED) itemState |= CDIS_CHECKED;
    if (!(b.style & TBSTYLE_SEP) && (answer & CDRF_NOTIFYITEMDRAW)) {
      // The parent may select fonts or change colors in the DC while it handles the notification.
      // Saving and restoring keeps that out of the drawing of this button and the ones after it.
      const int saved = SaveDC(dc);
      const LRESULT item = CustomDraw(CDDS_ITEMPREPAINT, dc, rects[i], &b, itemState);
      RestoreDC(dc, saved);
      if (item & CDRF_SKIPDEFAULT) continue;
    }
    PaintButton(dc, b, rects[i], itemState);
  }
}

LRESULT ToolbarControl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (HandleFont(message, wParam, lParam, result)) return result;
  switch (message) {
    case TB_BUTTONSTRUCTSIZE: return 0;
    case TB_SETBITMAPSIZE:
      m_bitmapSize = SIZE{LOWORD(lParam), HIWORD(lParam)};
      InvalidateRect(m_hWnd, nullptr, TRUE);
      return TRUE;
    case TB_SETBUTTONSIZE:
      m_buttonSize = SIZE{LOWORD(lParam), HIWORD(lParam)};
      InvalidateRect(m_hWnd, nullptr, TRUE);
      return TRUE;
    case TB_GETBUTTONSIZE: {
      const SIZE size = ButtonSize();
      return MAKELONG(size.cx, size.cy);
    }
    case TB_ADDBUTTONSW: return InsertButtons((int)m_buttons.size(), (int)wParam, (const TBBUTTON*)lParam);
    case TB_INSERTBUTTONW: return InsertButtons((int)wParam, 1, (const TBBUTTON*)lParam);
    case TB_DELETEBUTTON:
      if (!ValidIndex((int)wParam)) return FALSE;
      m_buttons.erase(m_buttons.begin() + (int)wParam);
      if (m_hot == (int)wParam) m_hot = -1;
      else if (m_hot > (int)wParam) --m_hot;
      // A press under way is dropped, as its index may now mean another button. The later
      // WM_LBUTTONUP then finds -1, releases the capture and clicks nothing.
      m_pressed = -1;
      InvalidateRect(m_hWnd, nullptr, TRUE);
      return TRUE;
    case TB_BUTTONCOUNT: return (LRESULT)m_buttons.size();
    // The text address handed out points into the control's own string. It goes stale when that
    // text changes or when buttons are inserted or deleted, so a caller that needs it longer must
    // copy it.
    case TB_GETBUTTON: {
      auto* out = reinterpret_cast<TBBUTTON*>(lParam);
      if (out == nullptr || !ValidIndex((int)wParam)) return FALSE;
      const Button& b = m_buttons[wParam];
      *out = TBBUTTON{b.image, b.command, b.state, b.style, {}, b.data, (INT_PTR)b.text.c_str()};
      return TRUE;
    }
    case TB_COMMANDTOINDEX: return IndexOfCommand((int)wParam);
    case TB_GETITEMRECT:
    case TB_GETRECT: {
      // The two messages differ in wParam: a command for TB_GETRECT, a position for
      // TB_GETITEMRECT.
      const int index = message == TB_GETRECT ? IndexOfCommand((int)wParam) : (int)wParam;
      if (lParam == 0 || !ValidIndex(index)) return FALSE;
      *reinterpret_cast<RECT*>(lParam) = Layout()[(size_t)index];
      return TRUE;
    }
    case TB_HITTEST: return lParam ? HitTest(*reinterpret_cast<const POINT*>(lParam)) : -1;
    case TB_GETHOTITEM: return m_hot;
    case TB_SETHOTITEM: {
      const int old = m_hot;
      // An index that is out of range, disabled, hidden or a separator clears the hot button. The
      // parent can still refuse, so the old index returned does not tell whether the change took
      // place.
      SetHot(Usable((int)wParam) ? (int)wParam : -1, HICF_OTHER);
      return old;
    }
    case TB_SETSTATE:
    case TB_ENABLEBUTTON:
    case TB_CHECKBUTTON:
    case TB_HIDEBUTTON:
    case TB_PRESSBUTTON: {
      const int index = IndexOfCommand((int)wParam);
      if (index < 0) return FALSE;
      BYTE& state = m_buttons[(size_t)index].state;
      const BOOL on = LOWORD(lParam) != 0;
      // Changes a single bit and leaves the others, whereas TB_SETSTATE replaces the whole byte,
      // including any bit the caller left out.
      auto set = [&](BYTE bit) { state = on ? (state | bit) : (state & ~bit); };
      if (message == TB_SETSTATE) state = (BYTE)LOWORD(lParam);
      else if (message == TB_ENABLEBUTTON) set(TBSTATE_ENABLED);
      else if (message == TB_CHECKBUTTON) set(TBSTATE_CHECKED);
      else if (message == TB_HIDEBUTTON) set(TBSTATE_HIDDEN);
      else set(TBSTATE_PRESSED);
      InvalidateRect(m_hWnd, nullptr, TRUE);
      return TRUE;
    }
    case TB_GETSTATE: {
      const int index = IndexOfCommand((int)wParam);
      // -1 tells an unknown command from a button whose state bits are all clear, which gives 0.
      return index < 0 ? -1 : m_buttons[(size_t)index].state;
    }
    case TB_ISBUTTONENABLED:
    case TB_ISBUTTONCHECKED: {
      const int index = IndexOfCommand((int)wParam);
      if (index < 0) return FALSE;
      return (m_buttons[(size_t)index].state & (message == TB_ISBUTTONENABLED ? TBSTATE_ENABLED : TBSTATE_CHECKED)) != 0;
    }
    case TB_GETBUTTONTEXTW: {
      const int index = IndexOfCommand((int)wParam);
      if (index < 0) return -1;
      const std::u16string& text = m_buttons[(size_t)index].text;
      // The extra character is the terminating zero. No buffer size comes with this message, so
      // the caller needs room for the length plus one; sending a null lParam first returns that
      // length.
      if (lParam) std::copy(text.c_str(), text.c_str() + text.size() + 1, (LPWSTR)lParam);
      return (LRESULT)text.size();
    }
    case TB_GETBUTTONINFOW:
    case TB_SETBUTTONINFOW: {
      auto* info = reinterpret_cast<TBBUTTONINFOW*>(lParam);
      if (info == nullptr || info->cbSize < sizeof(TBBUTTONINFOW)) return -1;
      // By position, separators can be reached too; by command they cannot, because IndexOfCommand
      // skips them.
      const int index = (info->dwMask & TBIF_BYINDEX) ? (int)wParam : IndexOfCommand((int)wParam);
      if (!ValidIndex(index)) return -1;
      Button& b = m_buttons[(size_t)index];
      if (message == TB_GETBUTTONINFOW) {
        if (info->dwMask & TBIF_COMMAND) info->idCommand = b.command;
        if (info->dwMask & TBIF_IMAGE) info->iImage = b.image;
        if (info->dwMask & TBIF_STATE) info->fsState = b.state;
        if (info->dwMask & TBIF_STYLE) info->fsStyle = b.style;
        if (info->dwMask & TBIF_LPARAM) info->lParam = b.data;
        if ((info->dwMask & TBIF_TEXT) && info->pszText && info->cchText > 0) {
          // cchText counts the terminator: with 5 and a text of 8 characters, 4 are copied and the
          // fifth place gets the zero.
          const size_t n = std::min(b.text.size(), (size_t)info->cchText - 1);
          std::copy_n(b.text.begin(), n, info->pszText);
          info->pszText[n] = 0;
        }
        return index;
      }
      if (info->dwMask & TBIF_COMMAND) b.command = info->idCommand;
      if (info->dwMask & TBIF_IMAGE) b.image = info->iImage;
      if (info->dwMask & TBIF_STATE) b.state = info->fsState;
      if (info->dwMask & TBIF_STYLE) b.style = info->fsStyle;
      if (info->dwMask & TBIF_LPARAM) b.data = info->lParam;
      if ((info->dwMask & TBIF_TEXT) && info->pszText) b.text = info->pszText;
      InvalidateRect(m_hWnd, nullptr, TRUE);
      return TRUE;
    }
    case TB_SETIMAGELIST: {
      HIMAGELIST old = std::exchange(m_images, (HIMAGELIST)lParam);
      int cx = 0, cy = 0;
      // A new list also sets the picture size used for layout. With a null list the former size
      // stays, so the buttons do not shrink.
      if (m_images && ImageList_GetIconSize(m_images, &cx, &cy)) m_bitmapSize = SIZE{cx, cy};
      InvalidateRect(m_hWnd, nullptr, TRUE);
      // The former list goes back to the caller; the control does not destroy it.
      return (LRESULT)old;
    }
    case TB_GETIMAGELIST: return (LRESULT)m_images;
    case TB_SETSTYLE: SetWindowLongW(m_hWnd, GWL_STYLE, (LONG)lParam); return 0;
    case TB_GETSTYLE: return Style();
    case TB_SETEXTENDEDSTYLE: return std::exchange(m_exStyle, (DWORD)lParam);
    case TB_GETEXTENDEDSTYLE: return m_exStyle;
    case TB_AUTOSIZE: AutoSize(); return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // A nonzero wParam is a DC the sender wants painted into. BeginPaint and EndPaint go
      // together and are used just when there is none.
      HDC dc = wParam ? (HDC)wParam : BeginPaint(m_hWnd, &ps);
      Paint(dc);
      if (!wParam) EndPaint(m_hWnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND: {
      RECT client;
      GetClientRect(m_hWnd, &client);
      // With TBSTYLE_CUSTOMERASE the parent may do the erasing and answer CDRF_SKIPDEFAULT.
      // Otherwise the face color is filled in, unless TBSTYLE_TRANSPARENT leaves what is already
      // there showing through.
      if ((Style() & TBSTYLE_CUSTOMERASE) &&
          (CustomDraw(CDDS_PREERASE, (HDC)wParam, client, nullptr, 0) & CDRF_SKIPDEFAULT))
        return TRUE;
      if (!(Style() & TBSTYLE_TRANSPARENT)) FillSysColor((HDC)wParam, client, COLOR_BTNFACE);
      return TRUE;
    }
    case WM_MOUSEMOVE: {
      const int index = HitTest(PointOf(lParam));
      // While a button is held down, moving over others does not make them hot; the hot button can
      // change again once the press ends.
      if (m_pressed < 0 || index == m_pressed) SetHot(Usable(index) ? index : -1, HICF_MOUSE);
      // Windows sends WM_MOUSELEAVE once per request, so the flag saves asking on each move, and
      // the leave handler clears it so the next entry asks again.
      if (!m_tracking) {
        TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, m_hWnd, 0};
        m_tracking = TrackMouseEvent(&track) != FALSE;
      }
      return 0;
    }
    case WM_MOUSELEAVE:
      m_tracking = false;
      if (m_pressed < 0) SetHot(-1, HICF_MOUSE);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      const int index = HitTest(PointOf(lParam));
      if (!Usable(index)) return 0;
      m_pressed = index;
      SetCapture(m_hWnd);
      InvalidateRect(m_hWnd, nullptr, TRUE);
      return 0;
    }
    case WM_LBUTTONUP: {
      // The index is taken out before ReleaseCapture, which sends WM_CAPTURECHANGED at once. That
      // handler then finds no press to cancel, and the click is still known here.
      const int pressed = std::exchange(m_pressed, -1);
      if (GetCapture() == m_hWnd) ReleaseCapture();
      if (pressed < 0) return 0;
      InvalidateRect(m_hWnd, nullptr, TRUE);
      // Letting go anywhere but on the pressed button cancels the click.
      if (HitTest(PointOf(lParam)) == pressed) Click(pressed);
      return 0;
    }
    case WM_CAPTURECHANGED:
      // Another window took the mouse, so the release may not arrive here; the press is given up
      // without a click.
      if ((HWND)lParam != m_hWnd && m_pressed >= 0) {
        m_pressed = -1;
        InvalidateRect(m_hWnd, nullptr, TRUE);
      }
      return 0;
    // The wrapping depends on the client width, so a new size can move buttons that were already
    // drawn.
    case WM_SIZE: InvalidateRect(m_hWnd, nullptr, TRUE); return 0;
  }
  return DefWindowProcW(m_hWnd, message, wParam, lParam);
}

}  // namespace pelko::commctrl
