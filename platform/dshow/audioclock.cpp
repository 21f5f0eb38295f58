#include "dshow/audioclock.h"

#include <algorithm>

#include "kernel/kernel.h"

CAudioClock::CAudioClock(LPUNKNOWN outer, HRESULT* phr) : CSystemClock(u"Audio clock", outer, phr) {}

CAudioClock::~CAudioClock() { StopWorker(); }

REFERENCE_TIME CAudioClock::SourceTime() {
  return static_cast<REFERENCE_TIME>(PelkoNowNs() / 100) + m_offset.load();
}

void CAudioClock::Follow(REFERENCE_TIME playedTime) {
  REFERENCE_TIME error = playedTime - SourceTime();
  REFERENCE_TIME step = std::clamp<REFERENCE_TIME>(error / 16, -kMaxStep, kMaxStep);
  m_offset += step;
}
