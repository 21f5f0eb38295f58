/*
 * Gives a list a child scroll bar and turns scroll and wheel messages into a new first row. The
 * list calls Update after changes; the results of the TopAfter methods are not clamped, which is
 * left to the list.
 */
#include "user/list_scroll_bar.h"

#include <algorithm>

#include "user/input.h"
#include "user/scroll_bar_control.h"
#include "user/user.h"

namespace pelko::user {

namespace {

constexpr int kWheelRows = 3;

}  // namespace

void ListScrollBar::Update(HWND list, const RECT& area, int count, int perPage, int top) {
  if (m_bar == nullptr) {
    m_bar = CreateWindowExW(0, u"ScrollBar", u"", WS_CHILD | SBS_VERT, 0, 0, 0, 0, list, nullptr, nullptr, nullptr);
    if (m_bar == nullptr) return;
  }
  SetWindowPos(m_bar, nullptr, area.right - kWidth, area.top, kWidth, std::max<LONG>(0, area.bottom - area.top),
               SWP_NOZORDER | SWP_NOACTIVATE);
  ShowWindow(m_bar, count > perPage ? SW_SHOWNA : SW_HIDE);
  // The largest position is the range's end less the page plus one: 10 items at 6 a page give 9 -
  // 6 + 1 = 4, the list's own last top.
  SCROLLINFO info{sizeof info, SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::max(0, count - 1), (UINT)perPage, top, 0};
  SetScrollInfo(m_bar, SB_CTL, &info, TRUE);
  // The list's copy only serves readers of its position, so it is not redrawn.
  SetScrollInfo(list, SB_VERT, &info, FALSE);
}

bool ListScrollBar::Shown() const { return m_bar != nullptr && IsWindowVisible(m_bar); }

RECT ListScrollBar::RowsArea(const RECT& area) const {
  RECT rows = area;
  if (Shown()) rows.right = std::max(rows.left, rows.right - kWidth);
  return rows;
}

int ListScrollBar::TopAfterScroll(WPARAM wParam, int top, int perPage, int count) const {
  switch (LOWORD(wParam)) {
    case SB_LINEUP: return top - 1;
    case SB_LINEDOWN: return top + 1;
    case SB_PAGEUP: return top - perPage;
    case SB_PAGEDOWN: return top + perPage;
    case SB_TOP: return 0;
    case SB_BOTTOM: return count;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
      SCROLLINFO info{sizeof info, SIF_TRACKPOS};
      return m_bar && GetScrollInfo(m_bar, SB_CTL, &info) ? info.nTrackPos : top;
    }
  }
  return top;
}

int ListScrollBar::TopAfterWheel(WPARAM wParam, int top) {
  // Keeps partial notches for later: two turns of 70 make 140, which is one notch (three rows)
  // with 20 left over.
  m_wheelRest += GET_WHEEL_DELTA_WPARAM(wParam);
  const int notches = m_wheelRest / WHEEL_DELTA;
  m_wheelRest -= notches * WHEEL_DELTA;
  return top - notches * kWheelRows;
}

}  // namespace pelko::user
