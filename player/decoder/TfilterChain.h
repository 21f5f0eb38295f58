// The decoder's filter chain: runs every picture past the snapshot filter
// when a grab is asked for and reports the result as a graph event.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "TimgFilterExpand.h"

class TffDecoderVideo;
class TglobalSettingsVideo;
class TimgFilterGrab;
class TvideoPreset;
class Tpicture;

class TfilterChain {
 public:
  explicit TfilterChain(TffDecoderVideo* filter);
  ~TfilterChain();
  TfilterChain(const TfilterChain&) = delete;
  TfilterChain& operator=(const TfilterChain&) = delete;

  void run(Tpicture& picture, TvideoPreset* preset, TglobalSettingsVideo* settings);
  // Set under the filter's lock 5.
  void requestReset() { m_resetRequested = true; }
  void segmentStart() { m_segmentStart = true; }
  void requestBorderClear() { m_borderState = kBordersToClear; }

  TimgFilterGrab* grabFilter() const { return m_grab.get(); }
  bool segmentStartPending() const { return m_segmentStart; }

 private:
  enum { kBordersToClear = 1, kBordersIdle = 2 };

  TffDecoderVideo* m_filter;
  TglobalSettingsVideo* m_settings = nullptr;
  std::unique_ptr<TimgFilterGrab> m_grab;
  // Listed picture filters with their own settings (none in this system).
  std::vector<std::unique_ptr<TimgFilter>> m_filters;
  ExpandTarget m_ownTarget;
  int m_modeFlags = 0;
  bool m_firstRun = true;
  bool m_resetRequested = true;
  bool m_segmentStart = true;
  int m_borderState = kBordersIdle;
};
