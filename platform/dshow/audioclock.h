// The audio renderer's reference clock: the layer clock, pulled gently
// towards the position the sound device has played while sound plays, so
// that pictures keep pace with what is heard. Never jumps, never runs back.
#pragma once


#include "dshow/refclock.h"

class CAudioClock : public CSystemClock {
 public:
  // `outer` is the renderer: the clock's references are the renderer's.
  CAudioClock(LPUNKNOWN outer, HRESULT* phr);
  ~CAudioClock() override;

  // The clock time at which the device is heard playing now; called by the
  // output as it plays. A step moves the clock by a fraction of the error,
  // at most kMaxStep, so corrections stay far below the clock's own pace.
  void Follow(REFERENCE_TIME playedTime);
  // Hold stops the clock where it is; Resume lets it go on from there.
  void Hold();
  void Resume();

 protected:
  REFERENCE_TIME SourceTime() override;

 private:
  static constexpr REFERENCE_TIME kMaxStep = 2000;  // 0.2 ms
  std::mutex m_lock;  // the two below
  REFERENCE_TIME m_offset = 0;
  bool m_held = false;
};
