// The source filter's stream buffer: the capture thread tunes the tuner,
// reads it eight packets at a time and stores each packet in the memory ring
// or, while time-shift is on, in the time-shift ring file; every packet also
// goes to the recording while one is open. Signal level and lost signal go
// to the graph as events. Read serves the output pin.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include <afx.h>

#include "CaptureThread.h"
#include "Darv_1Seg.h"
#include "PacketRing.h"
#include "TimeShiftPace.h"
#include "TimeShiftRing.h"
#include "TsSync.h"

class CaptureTarget;

class CStreamBuffer : public CObject {
  DECLARE_DYNAMIC(CStreamBuffer)

 public:
  // Bad packets in a row after which the signal counts as lost, by chip type.
  static constexpr int kBadPacketLimitChip0 = 200;
  static constexpr int kBadPacketLimitChip1 = 500;
  // A signal level goes out at most once per this many tuner reads.
  static constexpr int kReadsPerLevelEvent = 250;

  CStreamBuffer();
  ~CStreamBuffer() override;

  // Where capture reports and stores, and what it tunes.
  void SetTarget(CaptureTarget* owner, int frequencyKHz, int slot);
  void SetRunFlag(bool on) { run_ = on ? 1 : 0; }

  // 1 when it started the capture thread; 0 when one runs already or there is no ring.
  int Start();
  // Ends the capture thread: its waits end at the stop event, and Stop waits
  // for it to leave the driver rather than cutting it off.
  int Stop();
  bool IsRunning() const;
  int Allocate(int bytes);
  int GetSize() const { return ring_.Size(); }
  // Unread bytes: of the time-shift file while time-shift is on (what the
  // graph's pace lets it take), else of the ring.
  int64_t GetAvailable();
  // Empties the ring and clears the abort flag; for a restart while no capture runs.
  void Reset();

  // 0 when `length` bytes were copied; 1 when none came within about 1 s but
  // the tuner is there (or capture is switched off); E_FAIL when the tuner is
  // closed or gone. Copies nothing unless it returns 0.
  HRESULT Read(BYTE* destination, int64_t length);

  // Moves the ring's unread bytes into the time-shift file and sends every
  // later packet there. The caller has opened the file.
  int StartTimeShift(int minutes);
  // Back to the memory ring; what the file still held is dropped. Nothing
  // happens while time-shift is off.
  int StopTimeShift();
  bool IsTimeShiftOn() const { return timeShift_; }
  // The graph paused or running: time-shifted reads keep its pace.
  void SetGraphState(FILTER_STATE state);

  // The reading a packet slot of `slotBytes` carries (190 or 191 bytes), or -1.
  static int SignalLevel(const BYTE* slot, DWORD slotBytes, int chipType);

 protected:
  virtual void CaptureLoop();

 private:
  static DWORD WINAPI ThreadProc(LPVOID self);
  // Stores the packets of one read; false when the signal was lost.
  bool StorePackets(const ReadBufferResult& result, TsSyncWatch& sync, int chipType, int& readCounter);
  void StorePacket(const BYTE* packet);
  // Sends the graph what a time-shift write asks for.
  void TellTimeShift(const TimeShiftRing::WriteResult& written);
  bool TunerPresent() const;

  CaptureTarget* owner_ = nullptr;
  int frequency_ = 0;
  int slot_ = 0;
  HANDLE resetLock_ = nullptr;
  HANDLE ringEvent_ = nullptr;
  HANDLE pauseEvent_ = nullptr;
  CaptureThread thread_;
  // Guards the ring, the time-shift state and the packet writes to both files.
  // Taken before the files' own lock, never after it.
  std::mutex ringLock_;
  PacketRing ring_;
  TimeShiftRing timeShiftRing_;
  TimeShiftPace timeShiftPace_;
  std::atomic<bool> timeShift_{false};
  std::atomic<int> run_{0};
  std::atomic<int> abort_{0};
};
