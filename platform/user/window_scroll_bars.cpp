// The scroll-bar functions: a window's own bars keep their values here (they
// stay readable while hidden); SB_CTL goes to the ScrollBar control.
#include <map>
#include <mutex>

#include "base/errors.h"
#include "user/scroll_values.h"
#include "user/user.h"

using namespace pelko::user;

namespace {

// Values of the windows' own bars, keyed by window and SB_HORZ or SB_VERT. The lock guards the
// whole map, including any reference into it.
struct BarTable {
  std::mutex lock;
  std::map<std::pair<HWND, int>, ScrollValues> bars;
};

BarTable& Bars() {
  // Never deleted, so the table stays usable while static objects are destroyed at exit.
  static BarTable* table = new BarTable;
  return *table;
}

// Gives 0 for any other bar, SB_BOTH included, which ShowScrollBar handles first and then takes 0
// as invalid.
DWORD StyleOf(int bar) { return bar == SB_HORZ ? WS_HSCROLL : bar == SB_VERT ? WS_VSCROLL : 0; }

// Takes the lock itself, and std::mutex is not recursive, so callers must not hold it. Unlike
// indexing the map, count adds no entry.
bool HasValues(HWND window, int bar) {
  std::lock_guard<std::mutex> g(Bars().lock);
  return Bars().bars.count({window, bar}) != 0;
}

}  // namespace

extern "C" int WINAPI SetScrollInfo(HWND window, int bar, LPCSCROLLINFO info, BOOL redraw) {
  if (info == nullptr || !IsWindow(window)) {
    SetLastError(info ? ERROR_INVALID_WINDOW_HANDLE : ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (bar == SB_CTL) {
    // With SB_CTL the window is the control itself. The messages go out before the lock is taken,
    // so its handler may call these functions.
    SendMessageW(window, SBM_SETSCROLLINFO, redraw, (LPARAM)info);
    return (int)SendMessageW(window, SBM_GETPOS, 0, 0);
  }
  if (bar != SB_HORZ && bar != SB_VERT) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::lock_guard<std::mutex> g(Bars().lock);
  // The first set creates the entry, and from then on GetScrollInfo answers for this bar even
  // without its style bit.
  ScrollValues& values = Bars().bars[{window, bar}];
  values.Apply(*info);
  return values.pos;
}

extern "C" BOOL WINAPI GetScrollInfo(HWND window, int bar, LPSCROLLINFO info) {
  if (info == nullptr || !IsWindow(window)) {
    SetLastError(info ? ERROR_INVALID_WINDOW_HANDLE : ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (bar == SB_CTL) return (BOOL)SendMessageW(window, SBM_GETSCROLLINFO, 0, (LPARAM)info);
  if (bar != SB_HORZ && bar != SB_VERT) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // A bar the window never had and never got values for has none to give.
  if (!(GetWindowLongW(window, GWL_STYLE) & StyleOf(bar)) && !HasValues(window, bar)) {
    SetLastError(ERROR_NO_SCROLLBARS);
    return FALSE;
  }
  std::lock_guard<std::mutex> g(Bars().lock);
  // A bar that has the style but was never given values gets a default entry here.
  Bars().bars[{window, bar}].Fill(*info);
  return TRUE;
}

extern "C" int WINAPI SetScrollPos(HWND window, int bar, int pos, BOOL redraw) {
  SCROLLINFO info{sizeof info, SIF_POS};
  // Read before the write, since the caller is owed the former position. It is 0 when there was
  // none to read.
  const int old = GetScrollPos(window, bar);
  info.nPos = pos;
  SetScrollInfo(window, bar, &info, redraw);
  return old;
}

extern "C" int WINAPI GetScrollPos(HWND window, int bar) {
  SCROLLINFO info{sizeof info, SIF_POS};
  return GetScrollInfo(window, bar, &info) ? info.nPos : 0;
}

extern "C" BOOL WINAPI SetScrollRange(HWND window, int bar, int minPos, int maxPos, BOOL redraw) {
  SCROLLINFO info{sizeof info, SIF_RANGE};
  info.nMin = minPos;
  info.nMax = maxPos;
  SetScrollInfo(window, bar, &info, redraw);
  return IsWindow(window);
}

extern "C" BOOL WINAPI GetScrollRange(HWND window, int bar, LPINT minPos, LPINT maxPos) {
  SCROLLINFO info{sizeof info, SIF_RANGE};
  // On failure neither output is written; on success either pointer may be null.
  if (!GetScrollInfo(window, bar, &info)) return FALSE;
  if (minPos) *minPos = info.nMin;
  if (maxPos) *maxPos = info.nMax;
  return TRUE;
}

extern "C" BOOL WINAPI ShowScrollBar(HWND window, int bar, BOOL show) {
  if (!IsWindow(window)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (bar == SB_CTL) {
    ShowWindow(window, show ? SW_SHOW : SW_HIDE);
    return TRUE;
  }
  const DWORD bits = bar == SB_BOTH ? (WS_HSCROLL | WS_VSCROLL) : StyleOf(bar);
  if (bits == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  {
    // The values are kept: a bar shown again has them, and they can be read meanwhile.
    std::lock_guard<std::mutex> g(Bars().lock);
    // Indexing alone is enough: it adds a default entry when none exists and leaves an existing
    // one untouched.
    if (bits & WS_HSCROLL) Bars().bars[{window, SB_HORZ}];
    if (bits & WS_VSCROLL) Bars().bars[{window, SB_VERT}];
  }
  const DWORD style = (DWORD)GetWindowLongW(window, GWL_STYLE);
  // Only the chosen bits change: hiding SB_HORZ on a window with both bars turns 0x00300000 into
  // 0x00200000. The table lock is already released here, so anything the style change sets off can
  // use the scroll functions.
  SetWindowLongW(window, GWL_STYLE, (LONG)(show ? style | bits : style & ~bits));
  return TRUE;
}

extern "C" BOOL WINAPI EnableScrollBar(HWND window, UINT bar, UINT arrows) {
  if (!IsWindow(window)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (bar == SB_CTL) return (BOOL)SendMessageW(window, SBM_ENABLE_ARROWS, arrows, 0);
  std::lock_guard<std::mutex> g(Bars().lock);
  for (int b : {SB_HORZ, SB_VERT})
    if (bar == SB_BOTH || (int)bar == b) Bars().bars[{window, b}].disabledArrows = arrows;
  return TRUE;
}
