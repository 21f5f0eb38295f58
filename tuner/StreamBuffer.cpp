/*
 * Moves packets from the tuner into a ring on one thread and hands them out on another. Start
 * launches CaptureLoop, which switches streaming on, stores packets until it is told to stop, a
 * read fails or sync is lost, and then switches streaming off. Read starts a capture that has
 * ended again and polls the ring for the bytes it needs. The atomics run_ and abort_ carry the
 * signals between the threads.
 */
#include "StreamBuffer.h"

#include "TunerSlots.h"

IMPLEMENT_DYNAMIC(CStreamBuffer, CObject)

namespace {
constexpr DWORD kPauseWaitMs = 3000;
constexpr DWORD kResetLockMs = 10000;
constexpr int kReadPolls = 100;
constexpr DWORD kPollMs = 10;
}  // namespace

CStreamBuffer::CStreamBuffer(HWND notifyWindow, int slot) : slot_(slot), notifyWindow_(notifyWindow) {
  resetLock_ = CreateMutexW(nullptr, FALSE, nullptr);
  ringEvent_ = CreateEventW(nullptr, FALSE, FALSE, u"RingBufferEvent");
  // Manual-reset and signalled when newly created, so waits on it pass at once. If an event of
  // this name exists already, it is opened in the state it has.
  pauseEvent_ = CreateEventW(nullptr, TRUE, TRUE, u"PauseEvent");
}

CStreamBuffer::~CStreamBuffer() {
  abort_ = 1;
  run_ = 0;
  Stop();
  // Closed after Stop, because the capture loop waits on pauseEvent_.
  for (HANDLE h : {resetLock_, ringEvent_, pauseEvent_})
    if (h) CloseHandle(h);
}

int CStreamBuffer::Allocate(int bytes) {
  // The ring's storage must not be replaced while the capture thread may be writing to it.
  if (IsRunning()) return 0;
  return ring_.Allocate(bytes) ? 1 : 0;
}

bool CStreamBuffer::IsRunning() const { return thread_.IsRunning(); }

int CStreamBuffer::Start() {
  if (!ring_.HasStorage()) Allocate(PacketRing::kDefaultSize);
  if (!ring_.HasStorage() || IsRunning()) return 0;
  // Set before the thread exists: the loop leaves at once if it finds run_ clear.
  run_ = 1;
  if (!thread_.Start(ThreadProc, this)) {
    run_ = 0;
    return 0;
  }
  return 1;
}

int CStreamBuffer::Stop() {
  // The loop ends at its next turn once the run flag is clear.
  run_ = 0;
  thread_.Stop();
  return 1;
}

DWORD WINAPI CStreamBuffer::ThreadProc(LPVOID self) {
  static_cast<CStreamBuffer*>(self)->CaptureLoop();
  return 0;
}

void CStreamBuffer::CaptureLoop() {
  DMB_StartStreaming(slot_);
  Sleep(20);
  const ReadBufferRequest request = {2, 256, 8, 1, 1};
  ReadBufferResult result;
  sync_.Clear();
  while (run_ && !abort_) {
    WaitForSingleObject(pauseEvent_, kPauseWaitMs);
    DWORD bytes = 0;
    if (!DMB_ReadBuffer(&request, &result, &bytes, slot_)) {
      if (!DMB_isOpened(slot_)) abort_ = 1;
      break;
    }
    if (bytes == 0) {
      Sleep(kPollMs);
      continue;
    }
    if (!StorePackets(result)) {
      abort_ = 1;
      break;
    }
  }
  // Cleared so that a later Read finds no abort and can start the capture again.
  abort_ = 0;
  DMB_StopStreaming(slot_);
}

bool CStreamBuffer::StorePackets(const ReadBufferResult& result) {
  for (int k = 0; k < 8; ++k) {
    // A zero byte count means the slot holds no packet; it is not counted for sync either.
    if (result.status[k].bytes == 0) continue;
    const BYTE* slot = result.slots[k];
    int offset = TsPacketOffset(slot);
    if (sync_.SyncLost(offset)) {
      ReportSyncLost();
      return false;
    }
    // A packet delivered one byte late is stored from its sync byte, so the
    // ring stays aligned on packets.
    ring_.Write(slot + (offset > 0 ? offset : 0), kTsPacketSize);
  }
  return true;
}

void CStreamBuffer::ReportSyncLost() {
  SyncRecord& record = TunerSlotOf(slot_).sync;
  // Marked before the message is posted, so the window finds the mark when it follows the address.
  // The record lives in the slot's state, not in this buffer.
  record.words[3] = kSyncLostMark;
  if (notifyWindow_)
    PostMessageW(notifyWindow_, WM_TUNER_SYNC_LOST, WPARAM(slot_), LPARAM(reinterpret_cast<intptr_t>(&record)));
}

void CStreamBuffer::Reset(bool restart) {
  // The mutex keeps two resets from clearing and restarting at the same time.
  if (WaitForSingleObject(resetLock_, kResetLockMs) != WAIT_OBJECT_0) {
    MessageBoxW(nullptr, u"Fail to get Lock.", u"ZVN", MB_OK);
    return;
  }
  ring_.Clear();
  abort_ = 0;
  if (restart && !IsRunning()) Start();
  ReleaseMutex(resetLock_);
}

HRESULT CStreamBuffer::Read(BYTE* destination, int64_t length) {
  WaitForSingleObject(pauseEvent_, INFINITE);
  // A capture that ended by itself starts anew on an emptied ring, so packets from before the
  // break are not joined to those after it.
  if (!IsRunning() && !abort_) {
    Reset(false);
    Start();
  }
  bool ready = false;
  if (IsRunning()) {
    // 100 polls of 10 ms give the wait of about a second; an abort, a closed device or an ended
    // capture cuts it short.
    for (int polls = 0; polls < kReadPolls && !abort_ && DMB_isOpened(slot_); ++polls) {
      if (ring_.Available() >= length) {
        ready = true;
        break;
      }
      Sleep(kPollMs);
      if (!IsRunning()) break;
    }
  }
  if (ready && ring_.Read(destination, length)) return 0;
  return DMB_isOpened(slot_) && DMB_isExistDevice(slot_) ? 1 : E_FAIL;
}

int CStreamBuffer::Skip(int64_t bytes) {
  ring_.Skip(bytes);
  return 0;
}
