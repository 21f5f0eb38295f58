/*
 * Keeps a scroll bar's range, page and position consistent as masked fields come in, and copies
 * masked fields out.
 */
#include "user/scroll_values.h"

#include <algorithm>

namespace pelko::user {

// Range 0 to 99 with page 10 ends at 90; page 0 or 1 ends at max.
int ScrollValues::MaxPos() const { return std::max(min, max - std::max((int)page - 1, 0)); }

void ScrollValues::Apply(const SCROLLINFO& info) {
  if (info.fMask & SIF_RANGE) {
    min = info.nMin;
    max = info.nMax;
  }
  if (info.fMask & SIF_PAGE) page = info.nPage;
  // Widened, since INT_MIN to INT_MAX would overflow an int.
  const long long span = (long long)max - min + 1;
  if (span <= 0) page = 0;
  else if ((long long)page > span) page = (UINT)span;
  if (info.fMask & SIF_POS) pos = info.nPos;
  pos = std::clamp(pos, min, MaxPos());
}

void ScrollValues::Fill(SCROLLINFO& info) const {
  if (info.fMask & SIF_RANGE) {
    info.nMin = min;
    info.nMax = max;
  }
  if (info.fMask & SIF_PAGE) info.nPage = page;
  if (info.fMask & SIF_POS) info.nPos = pos;
  if (info.fMask & SIF_TRACKPOS) info.nTrackPos = trackPos;
}

}  // namespace pelko::user
