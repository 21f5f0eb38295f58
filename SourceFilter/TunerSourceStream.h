// The stream behind the output pin. Live: reads come from the stream buffer
// (memory ring or time-shift file) and the stream is endless. File: a
// recording, read from after its 400-byte header area.
#pragma once

#include <streams.h>

#include "StreamBuffer.h"

class CaptureTarget;

class CTunerSourceStream : public CAsyncStream {
 public:
  // The largest read: the splitter's cache of 11 packets.
  static constexpr DWORD kMaxRead = 2068;
  static constexpr LONGLONG kLiveLength = 0x7FFFFFFFFFFFFFFFLL;

  CTunerSourceStream() = default;
  ~CTunerSourceStream() override;

  // Live mode (0) starts capture of `frequencyKHz`; file mode reads `file`
  // of `fileSize` bytes (header area included).
  void Open(CaptureTarget* owner, int frequencyKHz, HANDLE file, LONGLONG fileSize, int mode, int slot);
  // Stops capture in live mode.
  void Close();

  HRESULT SetPointer(LONGLONG position) override;
  // Live: S_OK with all bytes, S_FALSE with none yet, E_FAIL when the tuner
  // is gone. File: S_OK with the bytes there are. E_FAIL above kMaxRead.
  HRESULT Read(PBYTE buffer, DWORD bytesToRead, BOOL align, LPDWORD bytesRead) override;
  LONGLONG Size(LONGLONG* available = nullptr) override;
  DWORD Alignment() override { return 1; }
  void Lock() override { lock_.Lock(); }
  void Unlock() override { lock_.Unlock(); }

  void StartTimeShift(int minutes) { buffer_.StartTimeShift(minutes); }
  void StopTimeShift() { buffer_.StopTimeShift(); }
  void SetGraphState(FILTER_STATE state) { buffer_.SetGraphState(state); }

 private:
  HRESULT ReadFileMode(PBYTE buffer, DWORD bytesToRead, LPDWORD bytesRead);

  CStreamBuffer buffer_;
  CCritSec lock_;
  HANDLE file_ = INVALID_HANDLE_VALUE;
  LONGLONG size_ = 0;  // file mode: stream bytes after the header area
  LONGLONG position_ = 0;
  int mode_ = 0;
};
