// The library's per-slot state beyond the device handles: flags polled by the
// monitor and scan threads, the monitor thread and the notifications.
#pragma once

#include <atomic>

#include "Darv_1Seg.h"

struct TunerSlotState {
  HDEVNOTIFY deviceNotification = nullptr;
  HDEVNOTIFY hubNotification = nullptr;
  HANDLE monitorThread = nullptr;
  HWND monitorWindow = nullptr;
  std::atomic<int> pauseFlag{0};
  std::atomic<int> monitorStopFlag{0};
  std::atomic<int> searchFlag{0};
  SyncRecord sync{};
};

// Out-of-range slots get a scratch state that no caller shares.
TunerSlotState& TunerSlotOf(int slot);
