// Window scroll information, kept beside the window table under its own lock.
// SB_CTL is passed on to the ScrollBar control, which keeps its own values.
#include "user/scroll_info.h"

#include <map>
#include <mutex>

#include "base/errors.h"
#include "user/scroll_bar_control.h"
#include "user/scroll_values.h"
#include "user/usererrors.h"
#include "user/window.h"

using pelko::user::ScrollValues;

namespace {

// Hiding only sets the flag, so values survive it unchanged.
struct Bar {
  ScrollValues values;
  bool hidden = false;
};

struct WindowBars {
  // Indexed by SB_HORZ (0) and SB_VERT (1).
  Bar bars[2];
};

// The lock guards the whole map and the bars inside it.
struct Table {
  std::mutex lock;
  std::map<HWND, WindowBars> windows;
};

// Never destroyed, so calls made while the process exits still find the table and its lock.
Table& Bars() {
  static Table* table = new Table;
  return *table;
}

// Forgets the bars of windows that are gone; lock held.
void SweepLocked(Table& t) {
  // Moves on through the iterator that erase returns, as the erased one is no longer valid.
  for (auto it = t.windows.begin(); it != t.windows.end();)
    it = IsWindow(it->first) ? std::next(it) : t.windows.erase(it);
}

// Accepts only SB_HORZ and SB_VERT of an existing window. When both arguments are bad, the window
// handle error wins.
bool WindowBar(HWND window, int bar) {
  if ((bar != SB_HORZ && bar != SB_VERT) || !IsWindow(window)) {
    SetLastError(IsWindow(window) ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
    return false;
  }
  return true;
}

// Lock held; `bar` checked by WindowBar.
Bar* FindBar(Table& t, HWND window, int bar, bool create) {
  // The pointer returned may be used only while the lock is held, since a sweep by another thread
  // can erase the entry.
  auto it = t.windows.find(window);
  if (it == t.windows.end()) {
    if (!create) return nullptr;
    // Runs before the insertion when the table holds 63, 127, 191 and so on entries, so dead
    // windows are cleared now and then without a scan on each new one.
    if (t.windows.size() % 64 == 63) SweepLocked(t);
    it = t.windows.emplace(window, WindowBars{}).first;
  }
  return &it->second.bars[bar];
}

// The check for SB_CTL calls, which need a window but no bar number.
bool Exists(HWND window) {
  if (!IsWindow(window)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return false;
  }
  return true;
}

}  // namespace

extern "C" int WINAPI SetScrollInfo(HWND window, int bar, LPCSCROLLINFO info, BOOL redraw) {
  if (info == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // The control is messaged without the table's lock, so its procedure may call back into these
  // functions.
  if (bar == SB_CTL)
    return Exists(window) ? (int)SendMessageW(window, SBM_SETSCROLLINFO, redraw, (LPARAM)info) : 0;
  if (!WindowBar(window, bar)) return 0;
  Table& t = Bars();
  std::lock_guard<std::mutex> hold(t.lock);
  ScrollValues& values = FindBar(t, window, bar, true)->values;
  // The new position is read back after Apply because it can differ from the one asked for.
  values.Apply(*info);
  return values.pos;
}

extern "C" BOOL WINAPI GetScrollInfo(HWND window, int bar, LPSCROLLINFO info) {
  if (info == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (bar == SB_CTL)
    return Exists(window) ? (BOOL)SendMessageW(window, SBM_GETSCROLLINFO, 0, (LPARAM)info) : FALSE;
  if (!WindowBar(window, bar)) return FALSE;
  const bool styled = (GetWindowLongW(window, GWL_STYLE) & (bar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL)) != 0;
  Table& t = Bars();
  std::lock_guard<std::mutex> hold(t.lock);
  // Reading creates no entry; a window that has the style but no entry yet gets the default
  // values.
  const Bar* b = FindBar(t, window, bar, false);
  // A bar the window neither has nor was given values for has none to tell.
  if (b == nullptr && !styled) {
    SetLastError(ERROR_NO_SCROLLBARS);
    return FALSE;
  }
  (b ? b->values : ScrollValues{}).Fill(*info);
  return TRUE;
}

extern "C" int WINAPI SetScrollPos(HWND window, int bar, int pos, BOOL redraw) {
  if (bar == SB_CTL) return Exists(window) ? (int)SendMessageW(window, SBM_SETPOS, pos, redraw) : 0;
  // Read first, because SetScrollInfo answers only the new position.
  const int old = GetScrollPos(window, bar);
  SCROLLINFO next{sizeof next, SIF_POS, 0, 0, 0, pos, 0};
  SetScrollInfo(window, bar, &next, redraw);
  return old;
}

extern "C" int WINAPI GetScrollPos(HWND window, int bar) {
  SCROLLINFO s{sizeof s, SIF_POS};
  return GetScrollInfo(window, bar, &s) ? s.nPos : 0;
}

extern "C" BOOL WINAPI SetScrollRange(HWND window, int bar, int minPos, int maxPos, BOOL redraw) {
  // Checked here because SetScrollInfo answers 0 both for a failure and for position 0, and this
  // function must tell them apart.
  if (bar != SB_CTL && !WindowBar(window, bar)) return FALSE;
  if (bar == SB_CTL && !Exists(window)) return FALSE;
  SCROLLINFO s{sizeof s, SIF_RANGE, minPos, maxPos, 0, 0, 0};
  SetScrollInfo(window, bar, &s, redraw);
  return TRUE;
}

extern "C" BOOL WINAPI GetScrollRange(HWND window, int bar, LPINT minPos, LPINT maxPos) {
  SCROLLINFO s{sizeof s, SIF_RANGE};
  // On failure neither output is written; either pointer may be null.
  if (!GetScrollInfo(window, bar, &s)) return FALSE;
  if (minPos) *minPos = s.nMin;
  if (maxPos) *maxPos = s.nMax;
  return TRUE;
}

extern "C" BOOL WINAPI ShowScrollBar(HWND window, int bar, BOOL show) {
  if (bar == SB_CTL) {
    if (!Exists(window)) return FALSE;
    ShowWindow(window, show ? SW_SHOW : SW_HIDE);
    return TRUE;
  }
  // SB_BOTH is not a bar WindowBar accepts, so SB_HORZ stands in for it and only the window is
  // really tested.
  if (!WindowBar(window, bar == SB_BOTH ? SB_HORZ : bar)) return FALSE;
  Table& t = Bars();
  std::lock_guard<std::mutex> hold(t.lock);
  // SB_BOTH matches on both rounds, a single bar on one. A missing entry is created, so a bar can
  // be hidden before it has been given values.
  for (int which : {SB_HORZ, SB_VERT})
    if (bar == which || bar == SB_BOTH) FindBar(t, window, which, true)->hidden = !show;
  return TRUE;
}

extern "C" BOOL WINAPI EnableScrollBar(HWND window, UINT bar, UINT arrows) {
  if (bar == SB_CTL)
    return Exists(window) ? (BOOL)SendMessageW(window, SBM_ENABLE_ARROWS, arrows, 0) : FALSE;
  if (!WindowBar(window, bar == SB_BOTH ? SB_HORZ : (int)bar)) return FALSE;
  Table& t = Bars();
  std::lock_guard<std::mutex> hold(t.lock);
  for (int which : {SB_HORZ, SB_VERT})
    if ((int)bar == which || bar == SB_BOTH) FindBar(t, window, which, true)->values.disabledArrows = arrows;
  return TRUE;
}

// Answers false for an unknown window or bar number, without setting an error or creating an
// entry. The bar number is tested before it is used as an index.
bool PelkoScrollBarHidden(HWND window, int bar) {
  Table& t = Bars();
  std::lock_guard<std::mutex> hold(t.lock);
  auto it = t.windows.find(window);
  return it != t.windows.end() && (bar == SB_HORZ || bar == SB_VERT) && it->second.bars[bar].hidden;
}
