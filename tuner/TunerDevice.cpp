/*
 * Talks to the tuner driver through one device handle per slot. Control carries the requests; on
 * it rest the command and reply calls, then the switches for stream and pipe, then the sequences
 * that run those in a fixed order for open, close, start and stop. A command that has an answer is
 * sent first and its reply fetched by a second call. The handle is atomic, so opening and closing
 * from two threads settles on one owner. An out-of-range slot resolves to a closed handle, and its
 * requests fail.
 */
#include "TunerDevice.h"

#include "device/tuner_protocol.h"

using namespace pelko_tuner;

namespace {

constexpr const WCHAR* kDevicePath = u"\\\\.\\Pelko";
TunerDeviceSlot g_slots[MAX_TUNER_SLOTS];
TunerDeviceSlot g_noSlot;  // what an out-of-range slot sees: always closed

// DeviceIoControl needs somewhere to put the byte count when no OVERLAPPED is given, so `ignored`
// stands in for callers that pass no pointer.
BOOL Control(int slot, DWORD code, void* in, DWORD inSize, void* out, DWORD outSize, DWORD* returned = nullptr) {
  DWORD ignored = 0;
  return DeviceIoControl(TunerDeviceOf(slot).device, code, in, inSize, out, outSize, returned ? returned : &ignored,
                         nullptr);
}

}  // namespace

bool IsValidTunerSlot(int slot) { return slot >= 0 && slot < MAX_TUNER_SLOTS; }

TunerDeviceSlot& TunerDeviceOf(int slot) {
  if (!IsValidTunerSlot(slot)) {
    // Set again on each lookup, so a handle stored through an earlier reference does not last.
    g_noSlot.device = INVALID_HANDLE_VALUE;
    return g_noSlot;
  }
  return g_slots[slot];
}

int OpenTunerDevice(int slot) {
  if (!IsValidTunerSlot(slot)) return TUNER_ERR_OPEN_FAILED;
  TunerDeviceSlot& s = TunerDeviceOf(slot);
  if (s.device != INVALID_HANDLE_VALUE) return TUNER_ERR_ALREADY_OPEN;
  const HANDLE device = CreateFileW(kDevicePath, GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  if (device == INVALID_HANDLE_VALUE) return TUNER_ERR_OPEN_FAILED;
  HANDLE closed = INVALID_HANDLE_VALUE;
  // Two threads can both pass the check above. Only one swaps its handle in; the other closes its
  // own and reports the slot as already open.
  if (!s.device.compare_exchange_strong(closed, device)) {
    CloseHandle(device);
    return TUNER_ERR_ALREADY_OPEN;
  }
  TunerOpenEvent(slot);
  return 0;
}

int CloseTunerDevice(int slot) {
  // The exchange takes the handle out in one step, so of two concurrent closes only one gets it
  // and closes it. Closing a closed slot also returns 0.
  const HANDLE device = TunerDeviceOf(slot).device.exchange(INVALID_HANDLE_VALUE);
  if (device != INVALID_HANDLE_VALUE) CloseHandle(device);
  return 0;
}

int TunerSendCommand(const BYTE* block, DWORD size, int slot) {
  DWORD zero = 0;
  // The command block goes in through the output buffer argument, which is not const, hence the
  // cast; the input buffer holds just a zero DWORD.
  return Control(slot, kIoctlSendCommand, &zero, sizeof zero, const_cast<BYTE*>(block), size)
             ? 0
             : TUNER_ERR_COMMAND_FAILED;
}

int TunerReadReply(BYTE* buffer, DWORD size, DWORD* bytesReturned, int slot) {
  DWORD one = 1;
  return Control(slot, kIoctlReadReply, &one, sizeof one, buffer, size, bytesReturned) ? 0 : TUNER_ERR_REPLY_FAILED;
}

void TunerRead(BYTE request, BYTE value, BYTE* buffer, DWORD size, int slot) {
  BYTE block[kCommandBlockSize] = {kCommandRead, request, value, 0xFF, 0xFF};
  // Without a sent command there is no reply to fetch, and the caller's preset stands.
  if (TunerSendCommand(block, sizeof block, slot) != 0) return;
  DWORD got = 0;
  TunerReadReply(buffer, size, &got, slot);
}

BYTE TunerWrite(BYTE request, BYTE value, const BYTE* data, BYTE* status, int slot) {
  BYTE block[kCommandBlockSize] = {kCommandWrite, request, value, 0xFF, 0xFF};
  // The data follows the five leading bytes, at positions 5 to 12.
  for (int i = 0; i < 8; ++i) block[5 + i] = data[i];
  if (TunerSendCommand(block, sizeof block, slot) != 0) return 0xFF;
  DWORD got = 0;
  // Returning 0 means only that both control calls went through; the reply byte itself is in
  // status.
  return TunerReadReply(status, 1, &got, slot) == 0 ? 0 : 0xFF;
}

int TunerStreamOn(int slot) {
  BYTE block[kCommandBlockSize] = {kCommandStreamOn, kRequestStreamOn};
  TunerSendCommand(block, sizeof block, slot);
  return 0;
}

int TunerStreamOff(int slot) {
  BYTE block[kCommandBlockSize] = {kCommandStreamOff, kRequestStreamOff};
  TunerSendCommand(block, sizeof block, slot);
  // The reset follows even when the command before it failed.
  TunerReset(slot);
  return 0;
}

BOOL TunerReset(int slot) { return Control(slot, kIoctlReset, nullptr, 0, nullptr, 0); }

int TunerStartPipe(int slot) {
  // A closed slot has nothing to start and counts as success.
  if (TunerDeviceOf(slot).device == INVALID_HANDLE_VALUE) return 0;
  DWORD two = 2;
  Control(slot, kIoctlPipeSetup, &two, sizeof two, nullptr, 0);
  DWORD block[5] = {2, 256, 3200, 8, 2};
  return Control(slot, kIoctlStartStream, block, sizeof block, nullptr, 0) ? 0 : TUNER_ERR_START_FAILED;
}

int TunerStopPipe(int slot) {
  if (TunerDeviceOf(slot).device == INVALID_HANDLE_VALUE) return 0;
  return Control(slot, kIoctlStopStream, nullptr, 0, nullptr, 0) ? 0 : TUNER_ERR_STOP_FAILED;
}

int TunerOpenEvent(int slot) {
  TunerDeviceSlot& s = TunerDeviceOf(slot);
  // One event per slot for the whole process: a reopen keeps the handle it has.
  if (!s.event) s.event = CreateEventW(nullptr, FALSE, FALSE, kRingEventName);
  // Whatever the driver answers, nothing is printed: the standard output is
  // the program's that loaded the library.
  Control(slot, kIoctlOpenEvent, nullptr, 0, nullptr, 0);
  return 0;
}

// The slot is ignored, since one device path serves them all. Sharing both read and write lets
// this handle exist beside the slot's own.
HANDLE OpenTunerProbeHandle(int) {
  return CreateFileW(kDevicePath, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                     OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
}

BOOL TunerReadStream(const ReadBufferRequest* request, ReadBufferResult* result, DWORD* bytesReturned, int slot) {
  DWORD got = 0;
  BOOL ok = Control(slot, kIoctlReadTs, const_cast<ReadBufferRequest*>(request), sizeof *request, result,
                    sizeof *result, &got);
  // After a failed call the count is forced to zero, whatever was written to `got`.
  if (bytesReturned) *bytesReturned = ok ? got : 0;
  return ok;
}

int TunerOpenSequence(int slot) {
  // An open slot is shut down and opened afresh, so TUNER_ERR_ALREADY_OPEN comes back only if
  // another thread opens the slot in between.
  if (TunerDeviceOf(slot).device != INVALID_HANDLE_VALUE) TunerCloseSequence(slot);
  int result = OpenTunerDevice(slot);
  TunerReset(slot);
  if (result == 0) TunerStreamOff(slot);
  return result;
}

// The handle goes last, because stopping the pipe and the stream both need it.
void TunerCloseSequence(int slot) {
  TunerStopPipe(slot);
  TunerStreamOff(slot);
  CloseTunerDevice(slot);
}

void TunerStartSequence(int slot) {
  // Switching off first includes a reset, so a start does not build on what an earlier run left.
  // The pipe starts once the stream is on.
  TunerStreamOff(slot);
  TunerStreamOn(slot);
  TunerStartPipe(slot);
}

void TunerStopSequence(int slot) {
  TunerStopPipe(slot);
  TunerStreamOff(slot);
}

int TunerChipType(int slot) {
  // With this preset a failed read leaves info[3] at 0, which yields type 1; only a reply with 1
  // in that byte yields 0.
  BYTE info[kChipInfoSize] = {0, 1};
  TunerRead(kRequestChipInfo, 0, info, sizeof info, slot);
  return info[3] == 1 ? 0 : 1;
}

bool TunerLocked(int slot) {
  // Starts at 0 so that a failed read counts as not locked.
  BYTE lock = 0;
  TunerRead(kRequestLockStatus, 0, &lock, 1, slot);
  return lock == 1;
}

// 473143 kHz is 0x00073837 and is stored as 00 07 38 37; an `extra` of 1 is stored as 01 00 00 00.
void TunerTuneData(int frequencyKHz, DWORD extra, BYTE data[8]) {
  DWORD f = DWORD(frequencyKHz);
  data[0] = BYTE(f >> 24);
  data[1] = BYTE(f >> 16);
  data[2] = BYTE(f >> 8);
  data[3] = BYTE(f);
  for (int i = 0; i < 4; ++i) data[4 + i] = BYTE(extra >> (8 * i));
}
