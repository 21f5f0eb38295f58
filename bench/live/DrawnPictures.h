// Counts the pictures any video renderer draws, and when the first one after
// a reset reached its window on the layer clock. One at a time per process.
#pragma once

#include <atomic>
#include <cstdint>

#include "dshow/renderhooks.h"
#include "kernel/kernel.h"

namespace live_bench {

class DrawnPictures {
 public:
  DrawnPictures();
  ~DrawnPictures();
  DrawnPictures(const DrawnPictures&) = delete;
  DrawnPictures& operator=(const DrawnPictures&) = delete;

  void Reset();
  int Count() const { return m_count.load(); }
  // Layer-clock milliseconds of the first picture since the reset; 0 before it.
  uint64_t FirstDrawnMs() const { return m_firstDrawnMs.load(); }
  // Set at each picture, so that a waiter needs no polling.
  HANDLE DrawnEvent() const { return m_drawnEvent; }

 private:
  static void OnFrame(const PelkoDrawnFrame& frame, void* context);
  std::atomic<int> m_count{0};
  std::atomic<uint64_t> m_firstDrawnMs{0};
  HANDLE m_drawnEvent;
};

}  // namespace live_bench
