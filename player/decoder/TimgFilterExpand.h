// Places a picture into a larger target with black borders: the mixer's
// zoom and margins.
#pragma once

#include "TimgFilter.h"

// The target of an expansion: its size and the eight margins m0..m7 (added
// to the width, added to the height, taken from the height, taken from the
// width, two each).
struct ExpandTarget {
  int width = 0;
  int height = 0;
  int margins[8] = {};
  bool noMargins = true;
  bool targetSet = false;
};

class TimgFilterExpand : public TimgFilter {
 public:
  TimgFilterExpand(TffDecoderVideo* filter, TfilterChain* chain) : TimgFilter(filter, chain) {}

  void reset() override { m_placed = false; }
  void setTarget(const ExpandTarget& target) { m_target = target; }
  bool process(Tpicture& picture, const TvideoPreset* preset) override;

 private:
  void place(const Tpicture& picture, bool inputFlip);

  ExpandTarget m_target;
  bool m_placed = false;
  int m_width = 0, m_height = 0;       // the target rectangle
  int m_copyX = 0, m_copyY = 0;        // where the copied part lands
  int m_skipX = 0, m_skipY = 0;        // columns and rows of the picture not copied
  int m_copyWidth = 0, m_copyHeight = 0;
};
