#include "SyncMonitor.h"

#include "StreamBuffer.h"
#include "TunerDevice.h"
#include "TunerSlots.h"

namespace {

constexpr DWORD kPausedSleepMs = 500;
constexpr DWORD kRetrySleepMs = 10;

DWORD WINAPI TunerMonitorThread(LPVOID parameter) {
  int slot = int(reinterpret_cast<intptr_t>(parameter));
  TunerSlotState& state = TunerSlotOf(slot);
  CStreamBuffer buffer(state.monitorWindow, slot);
  BYTE packet[188];
  while (!state.monitorStopFlag) {
    if (state.pauseFlag) {
      Sleep(kPausedSleepMs);
      continue;
    }
    if (buffer.Read(packet, sizeof packet) != 0) Sleep(kRetrySleepMs);
  }
  return 0;
}

}  // namespace

void StopMonitorThread(int slot) {
  TunerSlotState& state = TunerSlotOf(slot);
  if (!state.monitorThread) return;
  state.monitorStopFlag = 1;
  // Each turn of the monitor ends within a bounded read: wait for it rather
  // than cutting it off while its buffer owns a capture thread.
  WaitForSingleObject(state.monitorThread, INFINITE);
  CloseHandle(state.monitorThread);
  state.monitorThread = nullptr;
}

extern "C" HANDLE DMB_CheckSensitivity(HWND notify, int paused, int slot) {
  if (!IsValidTunerSlot(slot)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  StopMonitorThread(slot);
  TunerSlotState& state = TunerSlotOf(slot);
  state.monitorWindow = notify;
  state.pauseFlag = paused;
  // Cleared before the thread starts, so a stop right after this call is not lost.
  state.monitorStopFlag = 0;
  state.monitorThread =
      CreateThread(nullptr, 0, TunerMonitorThread, reinterpret_cast<LPVOID>(intptr_t(slot)), 0, nullptr);
  return state.monitorThread;
}
