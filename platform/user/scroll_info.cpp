// Window scroll information, kept beside the window table under its own lock.
#include "user/scroll_info.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "base/errors.h"
#include "user/window.h"

namespace {

struct Bar {
  SCROLLINFO info{sizeof(SCROLLINFO), 0, 0, 0, 0, 0, 0};
  bool hidden = false;
};

struct WindowBars {
  Bar bars[2];
};

struct Table {
  std::mutex lock;
  std::map<HWND, WindowBars> windows;
};

Table& Bars() {
  static Table* table = new Table;
  return *table;
}

// Forgets the bars of windows that are gone; lock held.
void SweepLocked(Table& t) {
  for (auto it = t.windows.begin(); it != t.windows.end();)
    it = IsWindow(it->first) ? std::next(it) : t.windows.erase(it);
}

Bar* FindBar(Table& t, HWND window, int bar, bool create) {
  if ((bar != SB_HORZ && bar != SB_VERT) || !IsWindow(window)) {
    SetLastError(bar == SB_CTL ? ERROR_NOT_SUPPORTED : ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto it = t.windows.find(window);
  if (it == t.windows.end()) {
    if (!create) return nullptr;
    if (t.windows.size() % 64 == 63) SweepLocked(t);
    it = t.windows.emplace(window, WindowBars{}).first;
  }
  return &it->second.bars[bar];
}

int MaxPos(const SCROLLINFO& s) { return std::max(s.nMin, s.nMax - std::max<int>((int)s.nPage - 1, 0)); }

void Clamp(SCROLLINFO& s) {
  const UINT span = (UINT)(s.nMax - s.nMin + 1);
  if (s.nMax < s.nMin) s.nPage = 0;
  else if (s.nPage > span) s.nPage = span;
  s.nPos = std::clamp(s.nPos, s.nMin, MaxPos(s));
}

}  // namespace

extern "C" int WINAPI SetScrollInfo(HWND window, int bar, LPCSCROLLINFO info, BOOL) {
  if (info == nullptr) return 0;
  Table& t = Bars();
  std::lock_guard<std::mutex> hold(t.lock);
  Bar* b = FindBar(t, window, bar, true);
  if (b == nullptr) return 0;
  SCROLLINFO& s = b->info;
  if (info->fMask & SIF_RANGE) {
    s.nMin = info->nMin;
    s.nMax = info->nMax;
  }
  if (info->fMask & SIF_PAGE) s.nPage = info->nPage;
  if (info->fMask & SIF_POS) s.nPos = info->nPos;
  Clamp(s);
  return s.nPos;
}

extern "C" BOOL WINAPI GetScrollInfo(HWND window, int bar, LPSCROLLINFO info) {
  if (info == nullptr) return FALSE;
  Table& t = Bars();
  std::lock_guard<std::mutex> hold(t.lock);
  if ((bar != SB_HORZ && bar != SB_VERT) || !IsWindow(window)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Bar* b = FindBar(t, window, bar, false);
  const SCROLLINFO s = b ? b->info : SCROLLINFO{sizeof(SCROLLINFO), 0, 0, 0, 0, 0, 0};
  if (info->fMask & SIF_RANGE) {
    info->nMin = s.nMin;
    info->nMax = s.nMax;
  }
  if (info->fMask & SIF_PAGE) info->nPage = s.nPage;
  if (info->fMask & SIF_POS) info->nPos = s.nPos;
  if (info->fMask & SIF_TRACKPOS) info->nTrackPos = s.nTrackPos;
  return TRUE;
}

extern "C" int WINAPI SetScrollPos(HWND window, int bar, int pos, BOOL redraw) {
  SCROLLINFO old{sizeof old, SIF_POS};
  if (!GetScrollInfo(window, bar, &old)) return 0;
  SCROLLINFO next{sizeof next, SIF_POS, 0, 0, 0, pos, 0};
  SetScrollInfo(window, bar, &next, redraw);
  return old.nPos;
}

extern "C" int WINAPI GetScrollPos(HWND window, int bar) {
  SCROLLINFO s{sizeof s, SIF_POS};
  return GetScrollInfo(window, bar, &s) ? s.nPos : 0;
}

extern "C" BOOL WINAPI SetScrollRange(HWND window, int bar, int minPos, int maxPos, BOOL redraw) {
  SCROLLINFO s{sizeof s, SIF_RANGE, minPos, maxPos, 0, 0, 0};
  if (!IsWindow(window) || (bar != SB_HORZ && bar != SB_VERT)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  SetScrollInfo(window, bar, &s, redraw);
  return TRUE;
}

extern "C" BOOL WINAPI GetScrollRange(HWND window, int bar, LPINT minPos, LPINT maxPos) {
  SCROLLINFO s{sizeof s, SIF_RANGE};
  if (!GetScrollInfo(window, bar, &s)) return FALSE;
  if (minPos) *minPos = s.nMin;
  if (maxPos) *maxPos = s.nMax;
  return TRUE;
}

extern "C" BOOL WINAPI ShowScrollBar(HWND window, int bar, BOOL show) {
  Table& t = Bars();
  std::lock_guard<std::mutex> hold(t.lock);
  for (int which : {SB_HORZ, SB_VERT}) {
    if (bar != which && bar != SB_BOTH) continue;
    Bar* b = FindBar(t, window, which, true);
    if (b == nullptr) return FALSE;
    b->hidden = !show;
  }
  return bar == SB_HORZ || bar == SB_VERT || bar == SB_BOTH;
}

bool PelkoScrollBarHidden(HWND window, int bar) {
  Table& t = Bars();
  std::lock_guard<std::mutex> hold(t.lock);
  auto it = t.windows.find(window);
  return it != t.windows.end() && (bar == SB_HORZ || bar == SB_VERT) && it->second.bars[bar].hidden;
}
