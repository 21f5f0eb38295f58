/*
 * Works out the geometry of window frames, stores the client area's insets, paints captions and
 * borders, and runs the press on the close box. PelkoFramePartsFor is the one source of geometry
 * for sizing and painting, so both agree on where the client area begins. PelkoRecalcNonClient
 * stores what the window answers to WM_NCCALCSIZE, and PelkoFrameChanged relies on those widths
 * when it marks a frame for PelkoPaintFrameIfDue to paint later. Window state is read and written
 * under PelkoUserLock, which is released before messages are sent or anything is drawn.
 */
#include "user/non_client.h"

#include <algorithm>
#include <string>

#include "gdi/gdi.h"
#include "user/control_paint.h"
#include "user/dialogs.h"
#include "user/input.h"
#include "user/menu_bar.h"
#include "user/monitors.h"
#include "user/statics.h"
#include "user/user_state.h"

namespace {

// The classic caption: an 18-pixel bar over a one-pixel line of the face
// colour, its close box 16 x 14 two pixels in from the bar's right end.
constexpr int kCaptionBar = 18;
constexpr int kCloseWidth = 16, kCloseHeight = 14, kCloseInset = 2;
// Gap between the title and an end of the bar that has no icon or close box.
constexpr int kTextIndent = 3;
constexpr int kIconSize = 16, kIconInset = 2;  // the small icon, and its place in the bar

// True only when all the bits are set. WS_CAPTION is WS_BORDER and WS_DLGFRAME together, so a
// plain & test would take a bare border for a caption.
bool Has(DWORD style, DWORD bits) { return (style & bits) == bits; }

// DS_MODALFRAME reaches a window as WS_EX_DLGMODALFRAME (the low style bits
// are the class's own: for a static control the same bit is SS_NOPREFIX).
bool DialogFrame(DWORD style, DWORD exStyle) { return (style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME); }

// The frame's width on every side: sizing frames are wider than dialog
// frames, a bare border is one line.
int FrameWidth(DWORD style, DWORD exStyle) {
  // The order matters: a captioned window also carries the WS_BORDER bit, and must get the sizing
  // or dialog width before the one-line border is considered.
  if (style & WS_THICKFRAME) return GetSystemMetrics(SM_CXSIZEFRAME);
  if (DialogFrame(style, exStyle)) return GetSystemMetrics(SM_CXDLGFRAME);
  if (style & WS_BORDER) return GetSystemMetrics(SM_CXBORDER);
  return 0;
}

// A copy of what painting and sizing need, title included, so that they can go on without the
// lock.
struct WindowFacts {
  DWORD style = 0, exStyle = 0;
  RECT rect{};
  bool captionActive = false;
  std::u16string title;
  HMENU menu = nullptr;
};

bool Facts(HWND window, WindowFacts& out) {
  std::lock_guard<std::mutex> g(PelkoUserLock());
  PelkoWindow* w = PelkoFindWindowLocked(window);
  if (w == nullptr) return false;
  // A child reports no menu, so no menu row is reserved or drawn for it.
  out = WindowFacts{w->style, w->exStyle, w->rect, w->captionActive, w->title, w->style & WS_CHILD ? nullptr : w->menu};
  return true;
}

// Blends each channel in whole numbers: step 0 gives a and step == steps gives b. From 0 to 200,
// step 25 of 100 gives 50. The max avoids dividing by zero for a bar one pixel wide, where steps
// is 0.
COLORREF Mix(COLORREF a, COLORREF b, int step, int steps) {
  const auto part = [&](int x, int y) { return x + (y - x) * step / std::max(1, steps); };
  return RGB(part(GetRValue(a), GetRValue(b)), part(GetGValue(a), GetGValue(b)), part(GetBValue(a), GetBValue(b)));
}

void Fill(HDC dc, const RECT& r, COLORREF color) {
  HBRUSH brush = CreateSolidBrush(color);
  FillRect(dc, &r, brush);
  DeleteObject(brush);
}

// The caption bar: a gradient from the caption colour to its second colour,
// one run of equal colour at a time in the DC's own brush.
void DrawCaptionBar(HDC dc, const RECT& bar, bool active) {
  const COLORREF from = GetSysColor(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
  const COLORREF to = GetSysColor(active ? COLOR_GRADIENTACTIVECAPTION : COLOR_GRADIENTINACTIVECAPTION);
  const int width = bar.right - bar.left;
  const HBRUSH brush = static_cast<HBRUSH>(GetStockObject(DC_BRUSH));
  const COLORREF before = SetDCBrushColor(dc, from);
  // Neighbouring columns of equal colour are filled together. If the channels differ by 10 across
  // 101 pixels, each colour lasts ten columns and the last one a single column: 11 fills instead
  // of 101.
  for (int x = 0; x < width;) {
    const COLORREF colour = Mix(from, to, x, width - 1);
    int end = x + 1;
    while (end < width && Mix(from, to, end, width - 1) == colour) ++end;
    SetDCBrushColor(dc, colour);
    const RECT run{bar.left + x, bar.top, bar.left + end, bar.bottom};
    FillRect(dc, &run, brush);
    x = end;
  }
  // The DC belongs to the caller, so its brush colour is put back.
  SetDCBrushColor(dc, before);
}

// Made on first use and shared by every caption, so callers select it out again but must not
// delete it. The negative height asks for 12-unit characters, not a 12-unit cell.
HFONT CaptionFont() {
  static HFONT font = CreateFontW(-12, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                  CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, u"MS UI Gothic");
  return font;
}

// The close box: a raised button with a cross, pushed while pressed.
void DrawCloseBox(HDC dc, RECT box, bool pressed) {
  Fill(dc, box, GetSysColor(COLOR_BTNFACE));
  // The edge is drawn on a copy, so box still gives the outer corner from which the cross is
  // placed.
  RECT inside = box;
  pelko::user::DrawControlEdge(dc, inside, pressed ? pelko::user::Edge::Sunken : pelko::user::Edge::Raised);
  const int shift = pressed ? 1 : 0;
  const int size = 8;
  // With a 16 x 14 box the cross starts 3 pixels in from the left and 3 from the top; a pressed
  // box moves it one pixel right and down.
  const int left = box.left + (kCloseWidth - size) / 2 + shift - 1;
  const int top = box.top + (kCloseHeight - size + 1) / 2 + shift;
  HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNTEXT));
  HGDIOBJ old = SelectObject(dc, pen);
  // Two pixels wide, as the classic glyph.
  for (int dx = 0; dx < 2; ++dx) {
    MoveToEx(dc, left + dx, top, nullptr);
    // LineTo leaves out its end point, so each stroke covers seven rows, top to top + 6. The two
    // passes make a cross 8 pixels wide and 7 high.
    LineTo(dc, left + dx + size - 1, top + size - 1);
    MoveToEx(dc, left + dx + size - 2, top, nullptr);
    LineTo(dc, left + dx - 1, top + size - 1);
  }
  SelectObject(dc, old);
  DeleteObject(pen);
}

// The frame's rings, outside in: light and dark edge, highlight and shadow,
// then the face colour up to the client area (and the caption). A bare
// border is a single line.
void DrawRings(HDC dc, const RECT& window, const RECT& frame, bool thin) {
  RECT r = window;
  if (thin) {
    FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
    return;
  }
  pelko::user::DrawControlEdge(dc, r, pelko::user::Edge::Raised);
  // The edge has used two pixels. The side widths are measured because the top also holds the
  // caption and menu: a 3-pixel frame leaves one ring of face colour.
  const int rest = std::min<int>(frame.left, frame.right) - 2;
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  for (int i = 0; i < rest; ++i) {
    Fill(dc, RECT{r.left, r.top, r.right, r.top + 1}, face);
    Fill(dc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, face);
    Fill(dc, RECT{r.left, r.top, r.left + 1, r.bottom}, face);
    Fill(dc, RECT{r.right - 1, r.top, r.right, r.bottom}, face);
    InflateRect(&r, -1, -1);
  }
}

}  // namespace

// Pure geometry from styles and size, apart from the system metrics. The caption and then the menu
// row each push frame.top down, so their order fixes the layout. With an edge of 3 and
// SM_CYCAPTION at 19, the bar spans rows 3 to 21 and a menu would start at 22.
PelkoFrameParts PelkoFramePartsFor(DWORD style, DWORD exStyle, int width, int height, bool menu, bool icon) {
  PelkoFrameParts parts;
  const int edge = FrameWidth(style, exStyle);
  parts.frame = RECT{edge, edge, edge, edge};
  parts.thinBorder = edge > 0 && !(style & WS_THICKFRAME) && !DialogFrame(style, exStyle);
  // Keeps the right end from falling left of the edge in tiny windows, or when AdjustWindowRectEx
  // passes width 0 because it needs only the frame widths.
  const int right = std::max(edge, width - edge);
  if (Has(style, WS_CAPTION)) {
    parts.caption = true;
    parts.frame.top += GetSystemMetrics(SM_CYCAPTION);
    parts.captionBar = RECT{edge, edge, right, edge + kCaptionBar};
    parts.captionArea = RECT{edge, edge, right, parts.frame.top};
    if (style & WS_SYSMENU) {
      const int boxRight = right - kCloseInset;
      // For a width of 200 and an edge of 3, right is 197 and the box spans 179 to 195, rows 5 to
      // 19.
      parts.closeBox = RECT{boxRight - kCloseWidth, edge + kCloseInset, boxRight, edge + kCloseInset + kCloseHeight};
      // A bar too narrow for the box gets none; the empty rectangle tells PelkoDrawFrame to skip
      // it.
      if (parts.closeBox.left < parts.captionBar.left) parts.closeBox = RECT{};
      if (icon && !(exStyle & WS_EX_TOOLWINDOW)) {
        const int top = edge + (kCaptionBar - kIconSize) / 2;
        parts.icon = RECT{edge + kIconInset, top, edge + kIconInset + kIconSize, top + kIconSize};
      }
    }
  }
  if (menu) {
    parts.menuBar = RECT{edge, parts.frame.top, right, parts.frame.top + GetSystemMetrics(SM_CYMENU)};
    parts.frame.top = parts.menuBar.bottom;
  }
  (void)height;
  return parts;
}

HICON PelkoCaptionIcon(HWND window) {
  std::lock_guard<std::mutex> g(PelkoUserLock());
  PelkoWindow* w = PelkoFindWindowLocked(window);
  if (w == nullptr) return nullptr;
  if (HICON own = w->icons[ICON_SMALL] ? w->icons[ICON_SMALL] : w->icons[ICON_BIG]) return own;
  // With no icon of its own such a window gets null, so PelkoDrawFrame reserves no icon space and
  // the title moves left.
  if ((w->exStyle & WS_EX_DLGMODALFRAME) || !w->windowClass) return nullptr;
  const WNDCLASSEXW& info = w->windowClass->info;
  return info.hIconSm ? info.hIconSm : info.hIcon;
}

// The reverse of PelkoDefaultNonClientSize. With an edge of 3, a 19-pixel caption and no menu, the
// client 0,0,200,100 becomes -3,-22,203,103.
extern "C" BOOL WINAPI AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle) {
  if (rect == nullptr) return FALSE;
  // Children have no menu bar.
  const RECT frame = PelkoFramePartsFor(style, exStyle, 0, 0, menu && !(style & WS_CHILD)).frame;
  rect->left -= frame.left;
  rect->top -= frame.top;
  rect->right += frame.right;
  rect->bottom += frame.bottom;
  return TRUE;
}

extern "C" BOOL WINAPI AdjustWindowRect(LPRECT rect, DWORD style, BOOL menu) {
  return AdjustWindowRectEx(rect, style, menu, 0);
}

void PelkoDefaultNonClientSize(HWND window, RECT& rect) {
  WindowFacts facts;
  if (!Facts(window, facts)) return;
  const RECT frame = PelkoFramePartsFor(facts.style, facts.exStyle, rect.right - rect.left, rect.bottom - rect.top,
                                        facts.menu != nullptr)
                         .frame;
  rect.left += frame.left;
  rect.top += frame.top;
  // A window smaller than its frame gets an empty client area, not an inverted one.
  rect.right = std::max(rect.left, rect.right - frame.right);
  rect.bottom = std::max(rect.top, rect.bottom - frame.bottom);
}

void PelkoRecalcNonClient(HWND window) {
  RECT windowRect{};
  {
    std::lock_guard<std::mutex> g(PelkoUserLock());
    PelkoWindow* w = PelkoFindWindowLocked(window);
    if (w == nullptr) return;
    windowRect = w->rect;
  }
  // Starts as the whole window, so a handler that leaves it alone gets a client area without any
  // frame.
  RECT client = windowRect;
  PelkoCallWindow(window, WM_NCCALCSIZE, FALSE, (LPARAM)&client);
  std::lock_guard<std::mutex> g(PelkoUserLock());
  // Looked up again because the handler ran without the lock and may have destroyed the window.
  PelkoWindow* w = PelkoFindWindowLocked(window);
  if (w == nullptr) return;
  // Kept as widths, so that a move keeps them; a client area never leaves the window.
  const LONG width = w->rect.right - w->rect.left, height = w->rect.bottom - w->rect.top;
  // Offsets are taken from the rectangle the handler was given, but limited by the window's
  // present size, which the handler may have changed. Left is settled first and right gets what
  // remains: at width 100 with left 30, right can be at most 70.
  const LONG left = std::clamp<LONG>(client.left - windowRect.left, 0, width);
  const LONG top = std::clamp<LONG>(client.top - windowRect.top, 0, height);
  const LONG right = std::clamp<LONG>(windowRect.right - client.right, 0, width - left);
  const LONG bottom = std::clamp<LONG>(windowRect.bottom - client.bottom, 0, height - top);
  w->nonClient = RECT{left, top, right, bottom};
}

POINT PelkoClientInset(HWND window) {
  std::lock_guard<std::mutex> g(PelkoUserLock());
  const PelkoWindow* w = PelkoFindWindowLocked(window);
  return w ? POINT{w->nonClient.left, w->nonClient.top} : POINT{0, 0};
}

// Judges by the widths last stored, so after a style change PelkoRecalcNonClient has to run first.
void PelkoFrameChanged(HWND window) {
  std::lock_guard<std::mutex> g(PelkoUserLock());
  PelkoWindow* w = PelkoFindWindowLocked(window);
  if (w == nullptr) return;
  const RECT& f = w->nonClient;
  if (f.left == 0 && f.top == 0 && f.right == 0 && f.bottom == 0) return;
  w->frameNeedsPaint = true;
  PelkoMarkNeedsPaintLocked(*w);
  PelkoWakeQueue(w->threadId);
}

void PelkoPaintFrameIfDue(HWND window) {
  bool due = false;
  {
    std::lock_guard<std::mutex> g(PelkoUserLock());
    PelkoWindow* w = PelkoFindWindowLocked(window);
    // A hidden window returns before the flag is cleared, so its mark waits until it is visible.
    if (w == nullptr || !(w->style & WS_VISIBLE)) return;
    due = w->frameNeedsPaint;
    // Cleared before WM_NCPAINT goes out, so a mark made while the frame is being painted is kept
    // for the next round.
    w->frameNeedsPaint = false;
  }
  if (due) PelkoCallWindow(window, WM_NCPAINT, 1, 0);
}

void PelkoDrawFrame(HWND window, bool closePressed) {
  WindowFacts facts;
  if (!Facts(window, facts) || !IsWindowVisible(window)) return;
  const int width = facts.rect.right - facts.rect.left, height = facts.rect.bottom - facts.rect.top;
  const HICON icon = PelkoCaptionIcon(window);
  const PelkoFrameParts parts =
      PelkoFramePartsFor(facts.style, facts.exStyle, width, height, facts.menu != nullptr, icon != nullptr);
  const RECT& f = parts.frame;
  if (f.left == 0 && f.top == 0 && f.right == 0 && f.bottom == 0) return;
  HDC dc = GetWindowDC(window);
  if (dc == nullptr) return;
  // Only the frame: the client area is the window's own.
  ExcludeClipRect(dc, f.left, f.top, width - f.right, height - f.bottom);
  // A window DC has its origin at the window's corner, as the frame parts do, so they are used
  // unshifted.
  DrawRings(dc, RECT{0, 0, width, height}, f, parts.thinBorder);
  if (parts.caption) {
    const RECT& bar = parts.captionBar;
    // With a menu, f.top lies below the menu row, so this fill covers that row too and the menu
    // bar must be painted after it.
    Fill(dc, RECT{bar.left, bar.bottom, bar.right, f.top}, GetSysColor(COLOR_BTNFACE));
    DrawCaptionBar(dc, bar, facts.captionActive);
    RECT text{bar.left + kTextIndent, bar.top, bar.right - kTextIndent, bar.bottom};
    if (!IsRectEmpty(&parts.icon)) {
      PelkoPaintIcon(dc, parts.icon.left, parts.icon.top, kIconSize, kIconSize, icon);
      text.left = parts.icon.right + kIconInset;
    }
    if (!IsRectEmpty(&parts.closeBox)) text.right = parts.closeBox.left - kCloseInset;
    HGDIOBJ oldFont = SelectObject(dc, CaptionFont());
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    const COLORREF oldColor =
        SetTextColor(dc, GetSysColor(facts.captionActive ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
    DrawTextW(dc, facts.title.c_str(), -1, &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    SetTextColor(dc, oldColor);
    SetBkMode(dc, oldMode);
    SelectObject(dc, oldFont);
    if (!IsRectEmpty(&parts.closeBox)) DrawCloseBox(dc, parts.closeBox, closePressed);
  }
  if (facts.menu) {
    Fill(dc, parts.menuBar, GetSysColor(COLOR_MENU));
    PelkoDrawMenuBar(window, facts.menu, dc, parts.menuBar);
  }
  ReleaseDC(window, dc);
}

// Runs its own message loop until the button is released, Esc is pressed, the capture is lost or
// the window goes away. Other messages are still dispatched, so the window may be destroyed
// meanwhile.
void PelkoTrackCloseBox(HWND window) {
  if (!(GetKeyState(VK_LBUTTON) & 0x8000)) return;  // the press is already over
  // Asks the window itself, so its own answer to WM_NCHITTEST decides what counts as the close
  // box.
  const auto overBox = [&](POINT screen) {
    return SendMessageW(window, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y)) == HTCLOSE;
  };
  bool pressed = true;
  PelkoDrawFrame(window, pressed);
  SetCapture(window);
  bool closes = false;
  MSG msg;
  for (;;) {
    if (GetCapture() != window || !IsWindow(window)) break;
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got <= 0) {
      // This loop has consumed WM_QUIT, so it is posted again for the outer loop.
      if (got == 0) PostQuitMessage((int)msg.wParam);
      break;
    }
    if (msg.message == WM_MOUSEMOVE && msg.hwnd == window) {
      const bool over = overBox(msg.pt);
      // Redraws only when the pointer crosses the edge of the box.
      if (over != pressed) PelkoDrawFrame(window, pressed = over);
      continue;
    }
    if (msg.message == WM_LBUTTONUP) {
      closes = overBox(msg.pt);
      break;
    }
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) break;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  if (!IsWindow(window)) return;
  // If something else took the mouse, its capture must be left alone.
  if (GetCapture() == window) ReleaseCapture();
  PelkoDrawFrame(window, false);
  // Comes last because closing may destroy the window.
  if (closes) SendMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
}
