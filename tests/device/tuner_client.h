// Drives "\\.\Pelko" the way the tuner library does: command blocks, replies,
// the start sequence and stream reads.
#pragma once

#include <windows.h>

#include <array>
#include <cstring>
#include <vector>

#include "device/tuner_control.h"
#include "device/tuner_protocol.h"

namespace tuner_test {

using namespace pelko_tuner;

// UHF 27 carries station 0 of the sample broadcast at level 85; UHF 13 is empty.
constexpr int kStationKHz = 557143;
constexpr int kEmptyKHz = 473143;

struct ReadResult {
  std::array<BYTE, kReadResultSize> bytes{};
  const BYTE* Slot(size_t k) const { return bytes.data() + k * kSlotSize; }
  DWORD SlotBytes(size_t k) const {
    DWORD n;
    std::memcpy(&n, bytes.data() + kStatusOffset + k * kStatusRecordSize + 4, 4);
    return n;
  }
};

class TunerClient {
 public:
  TunerClient() {
    CreateEventW(nullptr, FALSE, FALSE, kRingEventName);  // the library's "QuarnEvent"
    handle_ = CreateFileW(u"\\\\.\\Pelko", GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  }
  ~TunerClient() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  bool IsOpen() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE Handle() const { return handle_; }

  BOOL Control(DWORD code, DWORD input, void* out = nullptr, DWORD outSize = 0, DWORD* returned = nullptr) {
    DWORD ignored = 0;
    return DeviceIoControl(handle_, code, &input, sizeof input, out, outSize, returned ? returned : &ignored, nullptr);
  }
  BOOL NoInput(DWORD code) {
    DWORD ignored = 0;
    return DeviceIoControl(handle_, code, nullptr, 0, nullptr, 0, &ignored, nullptr);
  }
  BOOL Send(std::array<BYTE, kCommandBlockSize> block) {
    return Control(kIoctlSendCommand, 0, block.data(), kCommandBlockSize);
  }
  std::vector<BYTE> Reply(DWORD size) {
    std::vector<BYTE> reply(size, 0);
    DWORD got = 0;
    if (!Control(kIoctlReadReply, 1, reply.data(), size, &got)) return {};
    reply.resize(got);
    return reply;
  }
  std::vector<BYTE> Read(BYTE request, DWORD size) {
    Send({kCommandRead, request, 0, 0xFF, 0xFF});
    return Reply(size);
  }
  int ChipType() {
    auto info = Read(kRequestChipInfo, kChipInfoSize);
    return info.size() == kChipInfoSize && info[3] == 1 ? 0 : 1;
  }
  // The tune status byte, or -1 when a call failed.
  int Tune(int kHz) {
    if (!Send({kCommandWrite, kRequestTune, 0, 0xFF, 0xFF, BYTE(kHz >> 24), BYTE(kHz >> 16), BYTE(kHz >> 8), BYTE(kHz)}))
      return -1;
    auto status = Reply(1);
    return status.size() == 1 ? status[0] : -1;
  }
  bool Locked() {
    auto lock = Read(kRequestLockStatus, 1);
    return lock.size() == 1 && lock[0] == 1;
  }
  // Stream off and reset, stream on, pipe set-up, start.
  bool StartStream() {
    Send({kCommandStreamOff, kRequestStreamOff});
    NoInput(kIoctlReset);
    Send({kCommandStreamOn, kRequestStreamOn});
    Control(kIoctlPipeSetup, 2);
    DWORD block[5] = {2, 256, 3200, 8, 2}, ignored = 0;
    return DeviceIoControl(handle_, kIoctlStartStream, block, sizeof block, nullptr, 0, &ignored, nullptr);
  }
  // One stream read: FALSE when the call failed; `bytes` as returned.
  BOOL ReadStream(ReadResult& result, DWORD& bytes) {
    DWORD request[5] = {2, 256, 8, 1, 1};
    return DeviceIoControl(handle_, kIoctlReadTs, request, sizeof request, result.bytes.data(), kReadResultSize,
                           &bytes, nullptr);
  }

 private:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
};

// Puts the tuner back as each test expects it: present, the sample broadcast,
// no faults, chip type 1, normal clock speed.
inline void ResetTuner() {
  PelkoTunerSetPresence(true, false);
  PelkoTunerSetFaults({});
  PelkoTunerSetChipType(1);
  setenv("PELKO_TUNER_DIR", SAMPLE_BROADCAST, 1);
  PelkoTunerReloadBroadcast();
  PelkoSetClockSpeed(1.0);
  PelkoTunerClearCallLog();
}

}  // namespace tuner_test
