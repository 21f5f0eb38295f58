/*
 * Shows a small text window for registered tools once the pointer has rested on one. The owner
 * passes its mouse messages on with TTM_RELAYEVENT; Relay finds the tool and starts a timer, whose
 * WM_TIMER leads to Show. Two more timers then run, one that ends the tip after a while and one
 * that checks that the pointer is still on the tool, and both lead to Pop. The index of the
 * current tool ties these steps together: it outlives Pop, which keeps a tip that has gone from
 * coming back while the pointer stays on the same tool.
 */
#include "commctrl/tooltip_control.h"

#include <algorithm>
#include <utility>

#include "commctrl/classic_look.h"
#include "display/paint.h"
#include "gdi/gdi.h"
#include "resources/popup_menu_window.h"
#include "resources/resapi.h"
#include "user/input.h"
#include "user/monitors.h"

namespace pelko::commctrl {

namespace {

constexpr UINT_PTR kInitialTimer = 1;
constexpr UINT_PTR kAutoPopTimer = 2;
constexpr UINT_PTR kWatchTimer = 3;
// How often a tip that is up looks whether its tool is still under the pointer.
constexpr UINT kWatchMs = 100;
// Where the tip stands below the pointer's hot spot: under the cursor's picture.
constexpr int kBelowCursor = 20;
// Room inside the frame around the text.
constexpr int kPadX = 2;
constexpr int kPadY = 1;

bool IsMouseMessage(UINT message) { return message >= WM_MOUSEFIRST && message <= WM_MOUSELAST; }

bool IsButtonMessage(UINT message) {
  return message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN ||
         message == WM_LBUTTONUP || message == WM_RBUTTONUP || message == WM_MBUTTONUP;
}

// The platform's tip stands below the pointer, or above it where the
// monitor ends below, and moves left where the monitor ends at the right: it
// lies wholly on the monitor the pointer is on (over a panel too, as a
// topmost window may).
POINT TipPlace(POINT cursor, SIZE size) {
  MONITORINFO info{sizeof info};
  // Without monitor data there is nothing to fit the tip into, so it simply goes below the
  // pointer.
  if (!GetMonitorInfoW(MonitorFromPoint(cursor, MONITOR_DEFAULTTONEAREST), &info))
    return POINT{cursor.x, cursor.y + kBelowCursor};
  const RECT& screen = info.rcMonitor;
  POINT at{cursor.x, cursor.y + kBelowCursor};
  // On a monitor ending at 1080, a tip 17 high with the pointer at 1070 would end at 1107, so it
  // goes above and starts at 1053.
  if (at.y + size.cy > screen.bottom) at.y = cursor.y - size.cy;
  // The left and top limits are applied last: a tip larger than the monitor keeps its beginning in
  // view and runs off the far side.
  at.x = std::max(screen.left, std::min<LONG>(at.x, screen.right - size.cx));
  at.y = std::max(screen.top, std::min<LONG>(at.y, screen.bottom - size.cy));
  return at;
}

}  // namespace

TooltipControl::TooltipControl(HWND window, const CREATESTRUCTW&)
    : ControlBase(window), m_bkColor(GetSysColor(COLOR_INFOBK)), m_textColor(GetSysColor(COLOR_INFOTEXT)) {}

void TooltipControl::Register() {
  RegisterControlClass(TOOLTIPS_CLASSW, ControlWindowProc<TooltipControl>, CS_SAVEBITS);
}

// A negative entry means not set, and the value is derived. With a double click time of 500 ms and
// nothing set, the initial delay is 500, autopop 5000 and reshow 100; setting just the initial
// delay to 300 gives 3000 and 60. An entry of 0 counts as set. The index is not checked here, so
// callers must pass a valid one.
UINT TooltipControl::Delay(int which) const {
  if (m_delays[which] >= 0) return (UINT)m_delays[which];
  const UINT initial = m_delays[TTDT_INITIAL] >= 0 ? (UINT)m_delays[TTDT_INITIAL] : GetDoubleClickTime();
  switch (which) {
    case TTDT_AUTOPOP: return initial * 10;
    case TTDT_RESHOW: return initial / 5;
    default: return initial;
  }
}

// Window and id together identify a tool, so different windows may use the same ids.
int TooltipControl::FindTool(HWND window, UINT_PTR id) const {
  for (size_t i = 0; i < m_tools.size(); ++i)
    if (m_tools[i].window == window && m_tools[i].id == id) return (int)i;
  return -1;
}

// A tool with TTF_IDISHWND is a whole window, with its handle in id, and its rectangle is ignored.
// The others are rectangles in the client coordinates of their window. Where rectangles overlap,
// the tool added first wins.
int TooltipControl::ToolAt(const MSG& message) const {
  const POINT point{GET_X_LPARAM(message.lParam), GET_Y_LPARAM(message.lParam)};
  for (size_t i = 0; i < m_tools.size(); ++i) {
    const Tool& tool = m_tools[i];
    if (tool.flags & TTF_IDISHWND) {
      if ((HWND)tool.id == message.hwnd) return (int)i;
    } else if (tool.window == message.hwnd && PtInRect(&tool.rect, point)) {
      return (int)i;
    }
  }
  return -1;
}

void TooltipControl::SetText(Tool& tool, const TTTOOLINFOW& info) {
  // The callback marker is tested first: it is no real address, and as a number it is too large
  // for the string id test below, so it would be read as text.
  tool.callback = info.lpszText == LPSTR_TEXTCALLBACKW;
  tool.stringId = 0;
  tool.text.clear();
  if (tool.callback || info.lpszText == nullptr) return;
  // A value below 0x10000 is a resource id and not an address; it is kept with its module and
  // loaded when the text is needed.
  if ((ULONG_PTR)info.lpszText < 0x10000) {
    tool.stringId = (UINT)(ULONG_PTR)info.lpszText;
    tool.instance = info.hinst;
  } else {
    tool.text = info.lpszText;
  }
}

BOOL TooltipControl::AddTool(const TTTOOLINFOW& info) {
  // Callers may pass a shorter structure that ends before lParam. It is accepted, and lParam is
  // read just when the stated size covers it.
  if (info.cbSize < offsetof(TTTOOLINFOW, lParam)) return FALSE;
  Tool tool;
  tool.flags = info.uFlags;
  tool.window = info.hwnd;
  tool.id = info.uId;
  tool.rect = info.rect;
  tool.instance = info.hinst;
  if (info.cbSize >= offsetof(TTTOOLINFOW, lpReserved)) tool.lParam = info.lParam;
  SetText(tool, info);
  m_tools.push_back(std::move(tool));
  return TRUE;
}

// The text is fetched anew on each call: from the resource, from the tool's own copy, or by asking
// the window with TTN_GETDISPINFOW. A callback tool can therefore give another text each time it
// is shown.
std::u16string TooltipControl::TextOf(const Tool& tool) const {
  if (tool.stringId) {
    WCHAR buffer[1024] = {};
    LoadStringW(tool.instance, tool.stringId, buffer, 1024);
    return buffer;
  }
  if (!tool.callback) return tool.text;
  NMTTDISPINFOW info{};
  info.hdr.hwndFrom = m_hWnd;
  info.hdr.idFrom = tool.id;
  info.hdr.code = TTN_GETDISPINFOW;
  info.uFlags = tool.flags;
  info.lParam = tool.lParam;
  HWND target = tool.window ? tool.window : NotifyWindow();
  if (target) SendMessageW(target, WM_NOTIFY, tool.id, (LPARAM)&info);
  // szText holds 80 characters, and the receiver may have filled them without a terminator.
  info.szText[79] = 0;
  // The receiver can answer in three ways: by writing into szText, by pointing lpszText at its own
  // string, or by putting a resource id there with hinst as its module.
  if (info.lpszText == nullptr || info.lpszText == info.szText) return info.szText;
  if ((ULONG_PTR)info.lpszText < 0x10000) {
    WCHAR buffer[1024] = {};
    LoadStringW(info.hinst, (UINT)(ULONG_PTR)info.lpszText, buffer, 1024);
    return buffer;
  }
  return info.lpszText;
}

SIZE TooltipControl::TipSize(const std::u16string& text) const {
  HDC dc = GetDC(m_hWnd);
  // Without a maximum width the text is measured as one line. Around it go the one pixel frame,
  // the padding and the margins: a text of 100 by 13 without margins gives 100+6 = 106 by 13+4 =
  // 17. Paint takes off the same amounts, so the two must change together.
  RECT r{0, 0, m_maxWidth > 0 ? m_maxWidth : 0x7FFF, 0};
  {
    SelectFont font(dc, Font());
    const UINT format = DT_CALCRECT | DT_NOPREFIX | (m_maxWidth > 0 ? DT_WORDBREAK : DT_SINGLELINE);
    DrawTextW(dc, text.c_str(), (int)text.size(), &r, format);
  }
  ReleaseDC(m_hWnd, dc);
  return SIZE{r.right - r.left + 2 * (1 + kPadX) + m_margin.left + m_margin.right,
              r.bottom - r.top + 2 * (1 + kPadY) + m_margin.top + m_margin.bottom};
}

// As the platform's control pops its tip: the tool's window hidden (to the
// tray, say), held off by a modal window it opened (disabled), covered or
// left by the pointer, or, without TTS_ALWAYSTIP, no longer in the active
// window. No relayed message tells of these: the tip looks while it is up.
// While a popup menu is tracked no tip shows, and one that is up goes when
// the menu opens: it would lie over the menu the person is going into.
bool TooltipControl::PointerStillOnTool() const {
  if (m_current < 0 || m_current >= (int)m_tools.size()) return false;
  if (PelkoTracksPopupMenu()) return false;
  const Tool& tool = m_tools[(size_t)m_current];
  HWND window = (tool.flags & TTF_IDISHWND) ? (HWND)tool.id : tool.window;
  if (!IsWindow(window) || !IsWindowVisible(window)) return false;
  HWND root = GetAncestor(window, GA_ROOT);
  if (!IsWindowEnabled(window) || !IsWindowEnabled(root)) return false;
  if (!(Style() & TTS_ALWAYSTIP) && GetActiveWindow() != root) return false;
  POINT cursor;
  GetCursorPos(&cursor);
  HWND under = WindowFromPoint(cursor);
  // A child of the tool's window counts as the tool, so controls lying on it do not end the tip.
  if (under != window && !IsChild(window, under)) return false;
  if (tool.flags & TTF_IDISHWND) return true;
  // The tool's rectangle is in client coordinates, while GetCursorPos gives screen coordinates.
  ScreenToClient(window, &cursor);
  return PtInRect(&tool.rect, cursor) != FALSE;
}

void TooltipControl::Show() {
  if (m_current < 0 || !m_active) return;
  if (!PointerStillOnTool()) {
    m_current = -1;  // held off (by a menu, say): the pointer's next move over the tool begins anew
    return;
  }
  const Tool& tool = m_tools[(size_t)m_current];
  // The text is fetched before anything is shown or announced; an empty one means no tip and no
  // TTN_SHOW.
  m_shownText = TextOf(tool);
  if (m_shownText.empty()) return;
  NMHDR header{m_hWnd, tool.id, TTN_SHOW};
  HWND target = tool.window ? tool.window : NotifyWindow();
  // A nonzero answer to TTN_SHOW means the receiver has placed the window itself. Its position is
  // then read back and kept, while the size still comes from the text.
  const bool placed = target && SendMessageW(target, WM_NOTIFY, tool.id, (LPARAM)&header) != 0;
  const SIZE size = TipSize(m_shownText);
  POINT cursor;
  GetCursorPos(&cursor);
  POINT at = TipPlace(cursor, size);
  if (placed) {
    RECT r;
    GetWindowRect(m_hWnd, &r);
    at = POINT{r.left, r.top};
  }
  SetWindowPos(m_hWnd, HWND_TOPMOST, at.x, at.y, size.cx, size.cy, SWP_NOACTIVATE | SWP_SHOWWINDOW);
  InvalidateRect(m_hWnd, nullptr, TRUE);
  m_shown = true;
  SetTimer(m_hWnd, kAutoPopTimer, Delay(TTDT_AUTOPOP), nullptr);
  SetTimer(m_hWnd, kWatchTimer, kWatchMs, nullptr);
}

// Stopping the initial timer as well cancels a tip that is still waiting to appear. TTN_POP is
// sent just for a tip that was up, and it goes to the tool in m_current, so callers must change
// that index after this call and not before.
void TooltipControl::Pop() {
  KillTimer(m_hWnd, kInitialTimer);
  KillTimer(m_hWnd, kAutoPopTimer);
  KillTimer(m_hWnd, kWatchTimer);
  if (!m_shown) return;
  // Cleared before the notification goes out, so a Pop called from within its handler returns
  // early and does not announce the end twice.
  m_shown = false;
  ShowWindow(m_hWnd, SW_HIDE);
  if (m_current >= 0 && m_current < (int)m_tools.size()) {
    const Tool& tool = m_tools[(size_t)m_current];
    NMHDR header{m_hWnd, tool.id, TTN_POP};
    HWND target = tool.window ? tool.window : NotifyWindow();
    if (target) SendMessageW(target, WM_NOTIFY, tool.id, (LPARAM)&header);
  }
}

void TooltipControl::Relay(const MSG& message) {
  if (!IsMouseMessage(message.message) || !m_active) return;
  const int tool = ToolAt(message);
  if (IsButtonMessage(message.message)) {
    Pop();
    m_clicked = tool >= 0;
    // A button press or release makes the tool current without starting a timer. Later moves over
    // it find it already current and return, so no tip appears until the pointer has left and come
    // back.
    m_current = tool;
    return;
  }
  if (message.message != WM_MOUSEMOVE) return;
  // Moves within one tool do not restart the delay, so the tip appears even if the pointer keeps
  // moving slowly on it.
  if (tool == m_current) return;
  // A tip that is up moves to the next tool after the short reshow delay.
  const bool wasShown = m_shown;
  Pop();
  m_current = tool;
  m_clicked = false;
  if (tool < 0) return;
  if (!(Style() & TTS_ALWAYSTIP)) {
    HWND active = GetActiveWindow();
    HWND owner = m_tools[(size_t)tool].window;
    // Unless TTS_ALWAYSTIP is set, a tool in an inactive top level window gets no timer. It is
    // already current by now, so the pointer has to leave and return for another try.
    if (active == nullptr || owner == nullptr || GetAncestor(owner, GA_ROOT) != active) return;
  }
  SetTimer(m_hWnd, kInitialTimer, wasShown ? Delay(TTDT_RESHOW) : Delay(TTDT_INITIAL), nullptr);
}

void TooltipControl::Paint(HDC dc) {
  RECT client;
  GetClientRect(m_hWnd, &client);
  FillSolid(dc, client, m_bkColor);
  HBRUSH frame = CreateSolidBrush(m_textColor);
  FrameRect(dc, &client, frame);
  DeleteObject(frame);
  // The same frame, padding and margins that TipSize added are taken off again, which leaves the
  // text the room it was measured for.
  RECT text{client.left + 1 + kPadX + m_margin.left, client.top + 1 + kPadY + m_margin.top,
            client.right - 1 - kPadX - m_margin.right, client.bottom - 1 - kPadY - m_margin.bottom};
  SelectFont font(dc, Font());
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  const COLORREF oldColor = SetTextColor(dc, m_textColor);
  DrawTextW(dc, m_shownText.c_str(), (int)m_shownText.size(), &text,
            DT_NOPREFIX | (m_maxWidth > 0 ? DT_WORDBREAK : DT_SINGLELINE));
  // The DC may be one handed in with WM_PAINT, so its color and mode are put back as they were.
  SetTextColor(dc, oldColor);
  SetBkMode(dc, oldMode);
}

LRESULT TooltipControl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (HandleFont(message, wParam, lParam, result)) return result;
  switch (message) {
    case WM_CREATE:
      // A tip never takes the keyboard from the window it tells about.
      SetWindowLongPtrW(m_hWnd, GWL_EXSTYLE, GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE) | WS_EX_NOACTIVATE);
      SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
      return 0;
    case TTM_ADDTOOLW: return lParam ? AddTool(*reinterpret_cast<const TTTOOLINFOW*>(lParam)) : FALSE;
    case TTM_DELTOOLW: {
      auto* info = reinterpret_cast<const TTTOOLINFOW*>(lParam);
      const int index = info ? FindTool(info->hwnd, info->uId) : -1;
      if (index < 0) return 0;
      // Popped while the tool is still in the list, because Pop looks it up there to send TTN_POP.
      if (index == m_current) Pop();
      m_tools.erase(m_tools.begin() + index);
      if (m_current == index) m_current = -1;
      else if (m_current > index) --m_current;
      return 0;
    }
    case TTM_UPDATETIPTEXTW: {
      auto* info = reinterpret_cast<const TTTOOLINFOW*>(lParam);
      const int index = info ? FindTool(info->hwnd, info->uId) : -1;
      if (index < 0) return 0;
      SetText(m_tools[(size_t)index], *info);
      if (info->hinst) m_tools[(size_t)index].instance = info->hinst;
      // A tip that is up is measured and drawn again where it stands; otherwise the new text waits
      // until the next Show.
      if (m_shown && index == m_current) {
        m_shownText = TextOf(m_tools[(size_t)index]);
        const SIZE size = TipSize(m_shownText);
        SetWindowPos(m_hWnd, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        InvalidateRect(m_hWnd, nullptr, TRUE);
      }
      return 0;
    }
    case TTM_NEWTOOLRECTW:
    case TTM_SETTOOLINFOW: {
      auto* info = reinterpret_cast<const TTTOOLINFOW*>(lParam);
      const int index = info ? FindTool(info->hwnd, info->uId) : -1;
      if (index < 0) return 0;
      Tool& tool = m_tools[(size_t)index];
      // Both messages move the tool's rectangle; TTM_SETTOOLINFOW also replaces its flags, module
      // and text. Window and id were the search key and stay unchanged.
      tool.rect = info->rect;
      if (message == TTM_SETTOOLINFOW) {
        tool.flags = info->uFlags;
        tool.instance = info->hinst;
        SetText(tool, *info);
      }
      return 0;
    }
    case TTM_GETTOOLINFOW:
    case TTM_GETTEXTW: {
      auto* info = reinterpret_cast<TTTOOLINFOW*>(lParam);
      const int index = info ? FindTool(info->hwnd, info->uId) : -1;
      if (index < 0) return FALSE;
      const Tool& tool = m_tools[(size_t)index];
      if (message == TTM_GETTOOLINFOW) {
        info->uFlags = tool.flags;
        info->rect = tool.rect;
        info->hinst = tool.instance;
        if (tool.callback) info->lpszText = LPSTR_TEXTCALLBACKW;
        return TRUE;
      }
      // The caller's buffer holds wParam characters (80 when it does not say).
      if (info->lpszText && info->lpszText != LPSTR_TEXTCALLBACKW) {
        const std::u16string text = TextOf(tool);
        const size_t size = wParam ? (size_t)wParam : 80;
        // One place is kept for the terminator, so the default of 80 allows 79 characters of text.
        const size_t n = std::min(text.size(), size - 1);
        std::copy_n(text.begin(), n, info->lpszText);
        info->lpszText[n] = 0;
      }
      return TRUE;
    }
    case TTM_GETTOOLCOUNT: return (LRESULT)m_tools.size();
    case TTM_ACTIVATE:
      m_active = wParam != 0;
      // Turning the control off also removes a tip that is up or waiting; from then on Relay and
      // Show return early.
      if (!m_active) Pop();
      return 0;
    case TTM_RELAYEVENT:
      if (lParam) Relay(*reinterpret_cast<const MSG*>(lParam));
      return 0;
    case TTM_POP: Pop(); return 0;
    case TTM_SETMAXTIPWIDTH: return std::exchange(m_maxWidth, (int)lParam);
    case TTM_GETMAXTIPWIDTH: return m_maxWidth;
    case TTM_SETMARGIN:
      if (lParam) m_margin = *reinterpret_cast<const RECT*>(lParam);
      return 0;
    case TTM_GETMARGIN:
      if (lParam) *reinterpret_cast<RECT*>(lParam) = m_margin;
      return 0;
    case TTM_SETDELAYTIME: {
      // Read as signed, so that a low word of 0xFFFF becomes -1 and puts a delay back to its
      // derived value.
      const int ms = (short)LOWORD(lParam);
      // TTDT_AUTOMATIC is 0 and would also pass the range test below, so it has to be handled
      // first.
      if (wParam == TTDT_AUTOMATIC) {
        // The other delays follow the initial one again.
        std::fill(std::begin(m_delays), std::end(m_delays), -1);
        m_delays[TTDT_INITIAL] = ms;
      } else if (wParam <= TTDT_INITIAL) {
        m_delays[wParam] = ms;
      }
      return 0;
    }
    case TTM_GETDELAYTIME: return wParam <= TTDT_INITIAL ? Delay((int)wParam) : 0;
    case TTM_SETTIPBKCOLOR: m_bkColor = (COLORREF)wParam; return 0;
    case TTM_SETTIPTEXTCOLOR: m_textColor = (COLORREF)wParam; return 0;
    case WM_TIMER:
      if (wParam == kInitialTimer) {
        // Windows timers repeat until they are killed, and this one should fire once.
        KillTimer(m_hWnd, kInitialTimer);
        if (!m_clicked) Show();
      } else if (wParam == kAutoPopTimer) {
        // The tool stays current after its time is up, so the tip does not return while the
        // pointer remains there.
        Pop();
      } else if (wParam == kWatchTimer && !PointerStillOnTool()) {
        // Pop comes first because it needs m_current to tell the tool that its tip has gone.
        Pop();
        m_current = -1;  // the pointer's next move over the tool begins anew
      }
      return 0;
    // Mouse input goes to the window of the same thread beneath the tip, so the tip does not get
    // in the way of the tool it covers.
    case WM_NCHITTEST: return HTTRANSPARENT;
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = wParam ? (HDC)wParam : BeginPaint(m_hWnd, &ps);
      Paint(dc);
      if (!wParam) EndPaint(m_hWnd, &ps);
      return 0;
    }
    // Paint fills the whole client area itself, so erasing first would just add flicker.
    case WM_ERASEBKGND: return TRUE;
  }
  return DefWindowProcW(m_hWnd, message, wParam, lParam);
}

}  // namespace pelko::commctrl
