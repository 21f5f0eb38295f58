/*
 * Gives a clock that is the layer clock plus an offset, in 100 ns units. Follow nudges the offset
 * towards the played time, and Hold and Resume freeze and restart the clock, all under m_lock.
 */
#include "dshow/audioclock.h"

#include <algorithm>

#include "kernel/kernel.h"

CAudioClock::CAudioClock(LPUNKNOWN outer, HRESULT* phr) : CSystemClock(u"Audio clock", outer, phr) {}

CAudioClock::~CAudioClock() { StopWorker(); }

namespace {

REFERENCE_TIME LayerNow() { return static_cast<REFERENCE_TIME>(PelkoNowNs() / 100); }

}  // namespace

REFERENCE_TIME CAudioClock::SourceTime() {
  std::lock_guard<std::mutex> guard(m_lock);
  // Held, the offset is the clock's time itself.
  return m_held ? m_offset : LayerNow() + m_offset;
}

void CAudioClock::Follow(REFERENCE_TIME playedTime) {
  std::lock_guard<std::mutex> guard(m_lock);
  if (m_held) return;
  REFERENCE_TIME error = playedTime - (LayerNow() + m_offset);
  // An error of 16000 moves the clock by 1000; one of 80000 would give 5000 and is cut to 2000.
  REFERENCE_TIME step = std::clamp<REFERENCE_TIME>(error / 16, -kMaxStep, kMaxStep);
  m_offset += step;
}

void CAudioClock::Hold() {
  std::lock_guard<std::mutex> guard(m_lock);
  if (m_held) return;
  m_offset += LayerNow();
  m_held = true;
}

void CAudioClock::Resume() {
  std::lock_guard<std::mutex> guard(m_lock);
  if (!m_held) return;
  // Held at 10500, a resume at layer time 12000 sets the offset to -1500, so the clock goes on
  // from 10500.
  m_offset -= LayerNow();
  m_held = false;
}
