// The library's stream buffer: a time-critical capture thread reads the
// tuner eight packets at a time into a 2 MB ring; Read drains it, waiting a
// bounded time for data. Used by the scan's probe and the sync monitor.
#pragma once

#include <atomic>
#include <cstdint>

#include <afx.h>

#include "CaptureThread.h"
#include "Darv_1Seg.h"
#include "PacketRing.h"
#include "TsSync.h"

class CStreamBuffer : public CObject {
  DECLARE_DYNAMIC(CStreamBuffer)

 public:
  CStreamBuffer(HWND notifyWindow, int slot);
  ~CStreamBuffer() override;

  // 1 when it started the capture thread, 0 when one runs already or there is no ring.
  int Start();
  // Ends the capture thread and waits for it; 1.
  int Stop();
  bool IsRunning() const;
  int Allocate(int bytes);
  int64_t GetAvailable() const { return ring_.Available(); }
  int GetSize() const { return ring_.Size(); }
  void Reset(bool restart);
  // 0 when `length` bytes were copied; 1 when none came within about 1 s but
  // the tuner is there; E_FAIL when it is closed or gone. Copies nothing unless it returns 0.
  HRESULT Read(BYTE* destination, int64_t length);
  int Skip(int64_t bytes);

  const PacketRing& Ring() const { return ring_; }

 protected:
  virtual void CaptureLoop();

 private:
  static DWORD WINAPI ThreadProc(LPVOID self);
  // Stores the good and bad packets of one read; false when sync was lost.
  bool StorePackets(const ReadBufferResult& result);
  void ReportSyncLost();

  int slot_;
  HWND notifyWindow_;
  HANDLE resetLock_ = nullptr;
  HANDLE ringEvent_ = nullptr;
  HANDLE pauseEvent_ = nullptr;
  CaptureThread thread_;
  PacketRing ring_;
  TsSyncWatch sync_;
  std::atomic<int> run_{0};
  std::atomic<int> abort_{0};
};
