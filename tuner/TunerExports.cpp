// Open, close, query, tuning and streaming exports.
#include "Darv_1Seg.h"
#include "TunerDevice.h"
#include "TunerSlots.h"
#include "SyncMonitor.h"

namespace {
constexpr int kLockPolls = 6;
constexpr DWORD kLockWaitMs = 500;
}  // namespace

extern "C" {

int DMB_OpenDevice(HWND, int slot) { return TunerOpenSequence(slot); }

int DMB_CloseDevice(HWND, int slot) {
  // The monitor goes first, because its buffer's capture thread reads through the handle that the
  // close sequence gives up.
  StopMonitorThread(slot);
  TunerCloseSequence(slot);
  return 0;
}

BOOL DMB_isOpened(int slot) { return TunerDeviceOf(slot).device != INVALID_HANDLE_VALUE; }

BOOL DMB_isExistDevice(int slot) {
  // Opening a second handle tests the driver itself, whether or not the slot is open.
  HANDLE probe = OpenTunerProbeHandle(slot);
  if (probe == INVALID_HANDLE_VALUE) return FALSE;
  CloseHandle(probe);
  return TRUE;
}

BOOL DMB_SetChannel(int frequencyKHz, int slot) {
  TunerSlotState& state = TunerSlotOf(slot);
  // Keeps the sync monitor from beginning new reads during tuning; a read under way still
  // finishes.
  state.pauseFlag = 1;
  int chipType = TunerChipType(slot);
  BYTE data[8];
  TunerTuneData(frequencyKHz, 0, data);
  BYTE status = 0;
  bool locked = false;
  // Type 1 gets the tune command once, type 0 again before each poll. Six waits of 500 ms make a
  // channel without lock cost about 3 s.
  if (chipType == 1) TunerWrite(0x10, 0, data, &status, slot);
  for (int poll = 0; poll < kLockPolls && !locked; ++poll) {
    if (chipType == 0) TunerWrite(0x10, 0, data, &status, slot);
    Sleep(kLockWaitMs);
    locked = TunerLocked(slot);
  }
  state.pauseFlag = 0;
  // A nonzero status from the last tune reply fails the call even when the tuner has locked.
  return locked && status == 0;
}

int DMB_StartStreaming(int slot) {
  TunerStartSequence(slot);
  // Lifts a pause asked for through DMB_CheckSensitivity as well.
  TunerSlotOf(slot).pauseFlag = 0;
  return 1;
}

int DMB_StopStreaming(int slot) {
  TunerStopSequence(slot);
  return 1;
}

BOOL DMB_ReadBuffer(const ReadBufferRequest* request, ReadBufferResult* result, DWORD* bytesReturned, int slot) {
  return TunerReadStream(request, result, bytesReturned, slot);
}

int DMB_GetChipsType(int slot) { return TunerChipType(slot); }

int DMB_GetFirmwareversion(unsigned char* info, int slot) {
  if (!info) return 0;
  // A failed read leaves 0 and 1 here. The caller must provide room for six bytes.
  info[0] = 0;
  info[1] = 1;
  TunerRead(0x9F, 0, info, 6, slot);
  return 0;
}

int DMB_GetSync(int slot) { return int(TunerSlotOf(slot).sync.words[5]); }

int DMB_OpenRingEvent(int slot) {
  TunerOpenEvent(slot);
  return 0;
}

}  // extern "C"
