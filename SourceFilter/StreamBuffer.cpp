#include "StreamBuffer.h"

#include <vector>

#include "CaptureFiles.h"
#include "CaptureTarget.h"
#include "ITunerSource.h"

IMPLEMENT_DYNAMIC(CStreamBuffer, CObject)

namespace {
constexpr DWORD kPauseWaitMs = 3000;
constexpr DWORD kResetLockMs = 10000;
constexpr DWORD kTuneFailurePauseMs = 1000;
constexpr DWORD kStreamSettleMs = 500 + 20;
constexpr int kReadPolls = 100;
constexpr DWORD kPollMs = 10;

int LocalSecond() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  return now.wSecond;
}
}  // namespace

CStreamBuffer::CStreamBuffer() {
  resetLock_ = CreateMutexW(nullptr, FALSE, nullptr);
  ringEvent_ = CreateEventW(nullptr, FALSE, FALSE, u"RingBufferEvent");
  pauseEvent_ = CreateEventW(nullptr, TRUE, TRUE, u"PauseEvent");
}

CStreamBuffer::~CStreamBuffer() {
  abort_ = 1;
  run_ = 0;
  Stop();
  for (HANDLE h : {resetLock_, ringEvent_, pauseEvent_})
    if (h) CloseHandle(h);
}

void CStreamBuffer::SetTarget(CaptureTarget* owner, int frequencyKHz, int slot) {
  owner_ = owner;
  frequency_ = frequencyKHz;
  slot_ = slot;
}

int CStreamBuffer::Allocate(int bytes) {
  if (IsRunning()) return 0;
  return ring_.Allocate(bytes) ? 1 : 0;
}

bool CStreamBuffer::IsRunning() const { return thread_.IsRunning(); }

int CStreamBuffer::Start() {
  if (!ring_.HasStorage()) Allocate(PacketRing::kDefaultSize);
  if (!ring_.HasStorage()) return 0;
  run_ = 1;
  if (IsRunning()) return 0;
  if (!thread_.Start(ThreadProc, this)) {
    run_ = 0;
    return 0;
  }
  return 1;
}

int CStreamBuffer::Stop() {
  run_ = 0;
  thread_.Stop();
  return 1;
}

DWORD WINAPI CStreamBuffer::ThreadProc(LPVOID self) {
  static_cast<CStreamBuffer*>(self)->CaptureLoop();
  return 0;
}

void CStreamBuffer::CaptureLoop() {
  if (!run_) return;
  const int chipType = DMB_GetChipsType(slot_);
  TsSyncWatch sync(chipType == 1 ? kBadPacketLimitChip1 : kBadPacketLimitChip0);
  if (!DMB_SetChannel(frequency_, slot_)) {
    // The next Read starts capture again, which tunes again.
    if (owner_) owner_->Notify(EC_TUNER_SIGNAL_LOST, 1, 0);
    thread_.WaitUnlessStopped(kTuneFailurePauseMs);
    abort_ = 0;
    return;
  }
  DMB_StartStreaming(slot_);
  thread_.WaitUnlessStopped(kStreamSettleMs);
  const ReadBufferRequest request = {2, 256, 8, 1, 1};
  ReadBufferResult result;
  int readCounter = 0;
  const HANDLE waits[2] = {thread_.StopEvent(), pauseEvent_};
  while (run_ && !abort_) {
    // Time-shift start and stop hold every capture loop here.
    WaitForMultipleObjects(2, waits, FALSE, kPauseWaitMs);
    if (!run_) break;
    ++readCounter;
    DWORD bytes = 0;
    if (!DMB_ReadBuffer(&request, &result, &bytes, slot_)) {
      if (!DMB_isOpened(slot_)) abort_ = 1;
      break;
    }
    if (bytes == 0) {
      // A plain sleep: Stop's cleared run flag ends the loop at most one poll
      // later, while a wait on the stop event took the layer's one
      // dispatcher lock, shared with every thread of the graph, at each poll.
      Sleep(kPollMs);
      continue;
    }
    if (!StorePackets(result, sync, chipType, readCounter)) {
      abort_ = 1;
      break;
    }
  }
  abort_ = 0;
  DMB_StopStreaming(slot_);
}

int CStreamBuffer::SignalLevel(const BYTE* slot, DWORD slotBytes, int chipType) {
  if (slotBytes != 190 && slotBytes != 191) return -1;
  if (chipType == 1) {
    // 24 bits scaled by 720/1024: wider than 32 bits on the way.
    const int64_t raw = 65536 * int64_t(slot[188]) + 256 * int64_t(slot[189]) + slot[190];
    return int(raw * 720 / 1024);
  }
  return slot[188] + 256 * (slot[189] & 0x7F);
}

bool CStreamBuffer::StorePackets(const ReadBufferResult& result, TsSyncWatch& sync, int chipType, int& readCounter) {
  for (int k = 0; k < 8; ++k) {
    const DWORD slotBytes = result.status[k].bytes;
    if (slotBytes == 0) continue;
    const BYTE* slot = result.slots[k];
    const int offset = TsPacketOffset(slot);
    if (sync.SyncLost(offset)) {
      if (owner_) owner_->Notify(EC_TUNER_SIGNAL_LOST, 1, 0);
      return false;
    }
    const int level = SignalLevel(slot, slotBytes, chipType);
    if (level >= 0 && readCounter >= kReadsPerLevelEvent) {
      readCounter = 0;
      if (owner_) owner_->Notify(EC_TUNER_SIGNAL_LEVEL, slot_, level);
    }
    // A packet delivered one byte late is stored from its sync byte, so the
    // ring, the time-shift file and the recording stay aligned on packets.
    StorePacket(slot + (offset > 0 ? offset : 0));
  }
  return true;
}

void CStreamBuffer::StorePacket(const BYTE* packet) {
  TimeShiftRing::WriteResult shifted;
  bool writeFailed = false;
  {
    std::lock_guard<std::mutex> guard(ringLock_);
    CaptureFiles* files = owner_ ? &owner_->Files() : nullptr;
    bool stored = false;
    if (timeShift_ && files) {
      files->WithTimeShiftFile([&](FILE* file) {
        if (file == nullptr) return;
        shifted = timeShiftRing_.Write(file, packet, kTsPacketSize, true, LocalSecond());
        stored = true;
      });
    }
    if (!stored) ring_.Write(packet, kTsPacketSize);
    if (files) writeFailed = files->AppendRecording(packet, kTsPacketSize);
  }
  TellTimeShift(shifted);
  if (writeFailed && owner_) owner_->Notify(EC_RECORDING_WRITE_FAILED, 0, 0);
}

void CStreamBuffer::TellTimeShift(const TimeShiftRing::WriteResult& written) {
  if (owner_ == nullptr) return;
  if (written.full) owner_->Notify(EC_TIMESHIFT_FULL, 0, 0);
  if (written.failure != ERROR_SUCCESS) owner_->Notify(EC_TIMESHIFT_WRITE_FAILED, LONG_PTR(written.failure), 0);
}

int64_t CStreamBuffer::GetAvailable() {
  if (timeShift_ && owner_ && owner_->Files().IsTimeShifting()) {
    std::lock_guard<std::mutex> guard(ringLock_);
    return timeShiftRing_.Readable(timeShiftPace_.EntryLimit(GetTickCount64()));
  }
  return ring_.Available();
}

void CStreamBuffer::Reset() {
  if (WaitForSingleObject(resetLock_, kResetLockMs) != WAIT_OBJECT_0) {
    MessageBoxW(nullptr, u"Fail to get Lock.", u"ZVN", MB_OK);
    return;
  }
  ring_.Clear();
  abort_ = 0;
  ReleaseMutex(resetLock_);
}

bool CStreamBuffer::TunerPresent() const { return DMB_isOpened(slot_) && DMB_isExistDevice(slot_); }

HRESULT CStreamBuffer::Read(BYTE* destination, int64_t length) {
  WaitForSingleObject(pauseEvent_, INFINITE);
  if (!run_) return 1;
  if (!IsRunning() && !abort_) {
    Reset();
    Start();
  }
  bool ready = false;
  if (IsRunning()) {
    for (int polls = 0; polls < kReadPolls && !abort_ && DMB_isOpened(slot_); ++polls) {
      if (GetAvailable() >= length) {
        ready = true;
        break;
      }
      Sleep(kPollMs);
      if (!IsRunning()) break;
    }
  }
  if (!ready) return TunerPresent() ? 1 : E_FAIL;

  std::lock_guard<std::mutex> guard(ringLock_);
  if (timeShift_ && owner_) {
    // Without its file time-shift stores in the ring, so the ring is read then.
    int answer = -1;
    owner_->Files().WithTimeShiftFile([&](FILE* file) {
      if (file != nullptr)
        answer = timeShiftRing_.Read(file, destination, length, timeShiftPace_.EntryLimit(GetTickCount64())) ? 0 : 1;
    });
    if (answer >= 0) return answer;
  }
  // Only bytes the writer has filled are copied; a poll that ended early
  // copies nothing.
  if (ring_.Read(destination, length)) return 0;
  return TunerPresent() ? 1 : E_FAIL;
}

int CStreamBuffer::StartTimeShift(int minutes) {
  TimeShiftRing::WriteResult moved;
  {
    std::lock_guard<std::mutex> guard(ringLock_);
    ResetEvent(pauseEvent_);
    timeShiftRing_.Start(minutes);
    timeShiftPace_.Start(GetTickCount64());
    std::vector<BYTE> unread(size_t(ring_.Available()));
    ring_.Read(unread.data(), int64_t(unread.size()));
    if (owner_) {
      owner_->Files().WithTimeShiftFile([&](FILE* file) {
        for (size_t at = 0; at < unread.size(); at += kTsPacketSize) {
          const int piece = int(std::min<size_t>(kTsPacketSize, unread.size() - at));
          const TimeShiftRing::WriteResult written = timeShiftRing_.Write(file, unread.data() + at, piece, false, 0);
          moved.full = moved.full || written.full;
          if (written.failure != ERROR_SUCCESS) moved.failure = written.failure;
        }
      });
    }
    ring_.Clear();
    timeShift_ = true;
    SetEvent(pauseEvent_);
  }
  TellTimeShift(moved);
  return 1;
}

void CStreamBuffer::SetGraphState(FILTER_STATE state) {
  std::lock_guard<std::mutex> guard(ringLock_);
  // Each pause of a full ring is ended as the first: the player plays on,
  // rather than the writer dropping the oldest seconds under a paused
  // picture, which would leave a gap in the stream's times that the graph
  // stands still on.
  if (timeShiftPace_.SetState(state, GetTickCount64())) timeShiftRing_.RearmFull();
}

int CStreamBuffer::StopTimeShift() {
  std::lock_guard<std::mutex> guard(ringLock_);
  // Without time-shift the ring holds live bytes not read yet: keep them.
  if (!timeShift_) return 1;
  ResetEvent(pauseEvent_);
  ring_.Clear();
  timeShift_ = false;
  SetEvent(pauseEvent_);
  return 1;
}
