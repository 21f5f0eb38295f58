// The values of one scroll bar and the rule that keeps them consistent
// (layer-internal): a window's own bars and the ScrollBar control share it.
#pragma once

#include "user/scroll_info.h"

namespace pelko::user {

struct ScrollValues {
  int min = 0;
  int max = 0;
  UINT page = 0;
  int pos = 0;
  int trackPos = 0;
  UINT disabledArrows = ESB_ENABLE_BOTH;

  // Applies the fields `info.fMask` names; the page fits the range (none
  // when the range is empty) and the position the range less the page.
  void Apply(const SCROLLINFO& info);
  void Fill(SCROLLINFO& info) const;
  int MaxPos() const;
};

}  // namespace pelko::user
