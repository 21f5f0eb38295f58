// The values of one scroll bar and the rule that keeps them consistent
// (layer-internal).
#pragma once

#include "user/scroll_bars.h"

namespace pelko::user {

struct ScrollValues {
  int min = 0;
  int max = 100;
  UINT page = 0;
  int pos = 0;
  int trackPos = 0;
  UINT disabledArrows = ESB_ENABLE_BOTH;

  // Applies the fields `info->fMask` names; the page fits the range and the
  // position the range less the page.
  void Apply(const SCROLLINFO& info);
  void Fill(SCROLLINFO& info) const;
  int MaxPos() const;
};

}  // namespace pelko::user
