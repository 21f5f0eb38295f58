/*
 * Holds the drawn-frame hook for the object's lifetime and turns each callback into a count, a
 * first-picture time and an auto-reset event. Reset leaves the event alone, so waiters must check
 * the count.
 */
#include "DrawnPictures.h"

#include "kernel/clock.h"

namespace live_bench {

DrawnPictures::DrawnPictures() : m_drawnEvent(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {
  PelkoSetDrawnFrameHook(&DrawnPictures::OnFrame, this, false);
}

DrawnPictures::~DrawnPictures() {
  PelkoSetDrawnFrameHook(nullptr, nullptr);
  CloseHandle(m_drawnEvent);
}

void DrawnPictures::Reset() {
  m_firstDrawnMs = 0;
  m_count = 0;
}

void DrawnPictures::OnFrame(const PelkoDrawnFrame&, void* context) {
  auto* self = static_cast<DrawnPictures*>(context);
  if (self->m_count.fetch_add(1) == 0) self->m_firstDrawnMs = PelkoNow();
  SetEvent(self->m_drawnEvent);
}

}  // namespace live_bench
