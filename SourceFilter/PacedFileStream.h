// CPacedFileStream: a file released at a fixed byte rate, as if it were
// arriving live. A read waits until the time since the stream began covers
// the end of the requested bytes.
#pragma once

#include <streams.h>

class CPacedFileStream : public CAsyncStream {
 public:
  // `file` stays the caller's; with INVALID_HANDLE_VALUE the stream is empty.
  CPacedFileStream(HANDLE file, LONGLONG bytesPerMillisecond);

  HRESULT SetPointer(LONGLONG position) override;
  // S_OK with all bytes; S_FALSE with fewer at the end of the file.
  HRESULT Read(PBYTE buffer, DWORD bytesToRead, BOOL align, LPDWORD bytesRead) override;
  // The file's size; `available` gets what the elapsed time has released.
  LONGLONG Size(LONGLONG* available = nullptr) override;
  DWORD Alignment() override { return 1; }
  void Lock() override { lock_.Lock(); }
  void Unlock() override { lock_.Unlock(); }

 private:
  LONGLONG Released() const;
  LONGLONG FileSize() const;

  CCritSec lock_;
  HANDLE file_;
  LONGLONG bytesPerMillisecond_;
  ULONGLONG start_;
  LONGLONG position_ = 0;
};
