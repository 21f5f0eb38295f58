// "\\.\Pelko": each CreateFileW makes one open of the simulated tuner. Opens
// fail while the tuner is absent, and an open made before a plug or unplug
// stays dead after it. The device is registered when the layer loads.
#include <algorithm>
#include <cstring>
#include <mutex>

#include "base/errors.h"
#include "device/call_log.h"
#include "device/presence.h"
#include "device/tuner.h"
#include "device/tuner_protocol.h"
#include "kernel/device.h"
#include "kernel/handles.h"
#include "kernel/sync.h"

namespace {

using namespace pelko_tuner;

// Only the first four bytes count, so longer input passes; null or shorter input never matches.
// The copy spares the caller any alignment of the buffer.
bool InputIs(const void* in, DWORD inSize, DWORD value) {
  DWORD given;
  if (in == nullptr || inSize < sizeof given) return false;
  std::memcpy(&given, in, sizeof given);
  return given == value;
}

// One open handle. What belongs to the handle is kept here: the presence generation it was opened
// under, the reply waiting to be read and the ring event. Tuning and streaming go to the one
// shared tuner, so stopping the stream through one handle stops it for the others too. A command
// is sent with one call and its reply fetched with a second.
class TunerOpen : public PelkoDevice {
 public:
  explicit TunerOpen(uint64_t generation) : generation_(generation) {}
  ~TunerOpen() override {
    if (ringEvent_) CloseHandle(ringEvent_);
  }

  BOOL IoControl(DWORD code, LPVOID in, DWORD inSize, LPVOID out, DWORD outSize, LPDWORD returned,
                 LPOVERLAPPED overlapped) override {
    DWORD bytes = 0;
    const DWORD error = Answer(code, in, inSize, out, outSize, bytes);
    if (returned) *returned = bytes;
    if (overlapped) {
      // Every call completes before it returns, never as pending. The result is filled in ahead of
      // SetEvent, so a thread woken by the event finds it complete; a failed call leaves the event
      // alone.
      overlapped->Internal = error;
      overlapped->InternalHigh = bytes;
      if (error == ERROR_SUCCESS && overlapped->hEvent) SetEvent(overlapped->hEvent);
    }
    // Stream reads come a hundred times a second and more and tell nothing
    // of the call sequence: logging each cost the capture thread a growing
    // log's memory at every wake-up.
    if (code != kIoctlReadTs) {
      PelkoTunerCall call;
      call.code = code;
      if (in && inSize) call.input.assign((BYTE*)in, (BYTE*)in + inSize);
      // The command block travels in the output buffer, so it is copied from there. Refused calls
      // are logged as well, with succeeded false.
      if (code == kIoctlSendCommand && out && outSize) call.block.assign((BYTE*)out, (BYTE*)out + outSize);
      if (code == kIoctlReadReply) call.replySize = outSize;
      call.succeeded = error == ERROR_SUCCESS;
      PelkoTunerLogCall(std::move(call));
    }
    // The last error is set after the event and the log, so nothing they do can overwrite it.
    if (error != ERROR_SUCCESS) {
      SetLastError(error);
      return FALSE;
    }
    return TRUE;
  }

 private:
  // The error of the call, ERROR_SUCCESS when it was answered.
  DWORD Answer(DWORD code, LPVOID in, DWORD inSize, LPVOID out, DWORD outSize, DWORD& bytes) {
    // Presence is read anew at every call. A handle opened under generation 4 fails once the state
    // says 5, even if a tuner is present again; the caller has to open a new one.
    const PelkoTunerPresenceState presence = PelkoReadTunerPresence();
    if (!presence.present || presence.generation != generation_) return ERROR_DEVICE_NOT_CONNECTED;
    PelkoSimulatedTuner& tuner = PelkoSimulatedTuner::Instance();
    switch (code) {
      case kIoctlReset:
        tuner.Reset();
        return ERROR_SUCCESS;
      case kIoctlPipeSetup:
        return InputIs(in, inSize, 2) ? ERROR_SUCCESS : ERROR_INVALID_PARAMETER;
      case kIoctlSendCommand:
        if (!InputIs(in, inSize, 0) || out == nullptr || outSize < kCommandBlockSize) return ERROR_INVALID_PARAMETER;
        return Command(static_cast<const BYTE*>(out));
      case kIoctlReadReply: {
        if (!InputIs(in, inSize, 1) || out == nullptr) return ERROR_INVALID_PARAMETER;
        std::lock_guard<std::mutex> g(replyLock_);
        // A reply can be read once: it is cleared even when the buffer was too small for it. Six
        // bytes read into a buffer of four give four, and the other two are lost.
        if (reply_.empty()) return ERROR_GEN_FAILURE;  // no command asked for one
        bytes = static_cast<DWORD>(std::min<size_t>(outSize, reply_.size()));
        std::memcpy(out, reply_.data(), bytes);
        reply_.clear();
        return ERROR_SUCCESS;
      }
      case kIoctlStartStream:
        if (in == nullptr || inSize < kStartStreamBlockSize) return ERROR_INVALID_PARAMETER;
        tuner.StartPipe(true);
        return ERROR_SUCCESS;
      case kIoctlStopStream:
        tuner.StartPipe(false);
        return ERROR_SUCCESS;
      case kIoctlReadTs:
        if (in == nullptr || inSize < kReadRequestSize || out == nullptr || outSize < kReadResultSize)
          return ERROR_INVALID_PARAMETER;
        // A read that finds no packets still succeeds, with bytes at 0; ERROR_GEN_FAILURE is kept
        // for a read that fails.
        return tuner.ReadStream(static_cast<BYTE*>(out), bytes) ? ERROR_SUCCESS : ERROR_GEN_FAILURE;
      case kIoctlOpenEvent: {
        // OpenEventW does not create the event, so it must already exist under that name. The old
        // handle is closed after the new one is open, so a failed call keeps the earlier event.
        HANDLE event = OpenEventW(EVENT_MODIFY_STATE | SYNCHRONIZE, FALSE, kRingEventName);
        if (event == nullptr) return ERROR_FILE_NOT_FOUND;
        if (ringEvent_) CloseHandle(ringEvent_);
        ringEvent_ = event;
        return ERROR_SUCCESS;
      }
      default:
        return ERROR_INVALID_FUNCTION;
    }
  }

  // Runs one command block, which the caller has checked to be 13 bytes or more. The tuner is
  // called with replyLock_ held, so a reply read on another thread waits for the new reply. Stream
  // on and off produce none and leave a waiting reply in place.
  DWORD Command(const BYTE* block) {
    PelkoSimulatedTuner& tuner = PelkoSimulatedTuner::Instance();
    const BYTE kind = block[0], request = block[1];
    std::lock_guard<std::mutex> g(replyLock_);
    if (kind == kCommandRead && request == kRequestChipInfo) {
      reply_ = tuner.ChipInfo();
    } else if (kind == kCommandRead && request == kRequestLockStatus) {
      reply_ = {tuner.LockStatus()};
    } else if (kind == kCommandWrite && request == kRequestTune) {
      const BYTE* data = block + 5;
      // The frequency is in kHz, highest byte first, in bytes 5 to 8 of the block: 00 07 38 37 is
      // 473143.
      const int frequency = (data[0] << 24) | (data[1] << 16) | (data[2] << 8) | data[3];
      reply_ = {tuner.Tune(frequency)};
    } else if (kind == kCommandStreamOn && request == kRequestStreamOn) {
      tuner.StreamOn(true);
    } else if (kind == kCommandStreamOff && request == kRequestStreamOff) {
      tuner.StreamOn(false);
    } else {
      return ERROR_INVALID_PARAMETER;
    }
    return ERROR_SUCCESS;
  }

  const uint64_t generation_;
  // Callers do not serialise their calls on one handle.
  std::mutex replyLock_;
  std::vector<BYTE> reply_;  // of the last read or write command
  HANDLE ringEvent_ = nullptr;
};

// Access, share mode and flags are ignored, so several opens can exist together. The watch starts
// before presence is checked, so a program whose open fails still hears of a later plug.
std::shared_ptr<PelkoDevice> OpenTuner(DWORD access, DWORD share, DWORD flags) {
  // Whoever opens the tuner hears of its plugs and unplugs from now on.
  PelkoTunerWatchPresence();
  const PelkoTunerPresenceState presence = PelkoReadTunerPresence();
  if (!presence.present) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  return std::make_shared<TunerOpen>(presence.generation);
}

// The variable exists for its initialiser, which runs during static initialisation. It just hands
// over the function; the tuner itself is first created by a later call.
const bool registered = [] {
  PelkoRegisterDevice(u"Pelko", OpenTuner);
  return true;
}();

}  // namespace

void PelkoTunerSetFaults(const PelkoTunerFaults& faults) { PelkoSimulatedTuner::Instance().SetFaults(faults); }
PelkoTunerFaults PelkoTunerGetFaults() { return PelkoSimulatedTuner::Instance().Faults(); }
void PelkoTunerSetChipType(int chipType) { PelkoSimulatedTuner::Instance().SetChipType(chipType); }
void PelkoTunerReloadBroadcast() { PelkoSimulatedTuner::Instance().Reload(); }
uint64_t PelkoTunerFirstPacketMs() {
  // Whole milliseconds, rounded down: 2999999 ns gives 2.
  return static_cast<uint64_t>(PelkoSimulatedTuner::Instance().FirstPacketNs() / 1000000);
}
