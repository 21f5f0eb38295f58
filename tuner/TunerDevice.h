// The tuner driver's protocol: control codes, the 13-byte command blocks and
// the fixed open, close, start and stop sequences of a device slot.
#pragma once

#include <atomic>

#include "Darv_1Seg.h"

// The device part of one slot. The capture thread sends commands through the
// handle while the caller's thread may close or reopen the slot.
struct TunerDeviceSlot {
  std::atomic<HANDLE> device = INVALID_HANDLE_VALUE;
  HANDLE event = nullptr;  // "QuarnEvent", opened by the driver too
};
TunerDeviceSlot& TunerDeviceOf(int slot);
bool IsValidTunerSlot(int slot);

int OpenTunerDevice(int slot);
int CloseTunerDevice(int slot);
int TunerSendCommand(const BYTE* block, DWORD size, int slot);
int TunerReadReply(BYTE* buffer, DWORD size, DWORD* bytesReturned, int slot);
// Leaves the buffer as the caller preset it when the reply fails.
void TunerRead(BYTE request, BYTE value, BYTE* buffer, DWORD size, int slot);
// 0 on success, 0xFF when a control call failed (status then stays as preset).
BYTE TunerWrite(BYTE request, BYTE value, const BYTE* data, BYTE* status, int slot);
int TunerStreamOn(int slot);
int TunerStreamOff(int slot);
int TunerStartPipe(int slot);
int TunerStopPipe(int slot);
int TunerOpenEvent(int slot);
HANDLE OpenTunerProbeHandle(int slot);
BOOL TunerReset(int slot);
BOOL TunerReadStream(const ReadBufferRequest* request, ReadBufferResult* result, DWORD* bytesReturned, int slot);

// The fixed sequences.
int TunerOpenSequence(int slot);
void TunerCloseSequence(int slot);
void TunerStartSequence(int slot);
void TunerStopSequence(int slot);
// 0 or 1 from the chip information (1 also when the read failed).
int TunerChipType(int slot);
bool TunerLocked(int slot);
// The tune command's data: the frequency big-endian, then `extra` little-endian.
void TunerTuneData(int frequencyKHz, DWORD extra, BYTE data[8]);
