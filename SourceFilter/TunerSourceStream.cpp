/*
 * Serves reads from the source picked at Open: a recording's file handle or the live capture
 * buffer. In file mode position_ decides where a read starts; in live mode the buffer hands out
 * its next bytes and position_ only keeps count. Open, SetPointer, Read and Size share their state
 * under lock_.
 */
#include "TunerSourceStream.h"

#include <algorithm>

#include "CaptureFiles.h"
#include "ITunerSource.h"

CTunerSourceStream::~CTunerSourceStream() { Close(); }

void CTunerSourceStream::Open(CaptureTarget* owner, int frequencyKHz, HANDLE file, LONGLONG fileSize, int mode,
                              int slot) {
  CAutoLock lock(&lock_);
  file_ = file;
  mode_ = mode;
  position_ = 0;
  // A stream position counts from the first packet, after the header area.
  size_ = std::max<LONGLONG>(0, fileSize - CaptureFiles::kRecordingHeaderArea);
  if (mode == TUNER_SOURCE_LIVE) {
    buffer_.SetTarget(owner, frequencyKHz, slot);
    buffer_.SetRunFlag(true);
    buffer_.Start();
  }
}

void CTunerSourceStream::Close() {
  // Judged by the mode of the last Open, so a live stream must be closed before Open switches it
  // to a file.
  if (mode_ == TUNER_SOURCE_LIVE) buffer_.Stop();
}

HRESULT CTunerSourceStream::SetPointer(LONGLONG position) {
  CAutoLock lock(&lock_);
  position_ = position;
  return S_OK;
}

HRESULT CTunerSourceStream::Read(PBYTE buffer, DWORD bytesToRead, BOOL, LPDWORD bytesRead) {
  CAutoLock lock(&lock_);
  if (bytesToRead > kMaxRead) return E_FAIL;
  if (mode_ == TUNER_SOURCE_FILE) return ReadFileMode(buffer, bytesToRead, bytesRead);
  const HRESULT hr = buffer_.Read(buffer, bytesToRead);
  // 0 means the whole request was delivered, 1 that nothing was.
  if (hr == 0) {
    position_ += bytesToRead;
    *bytesRead = bytesToRead;
    return S_OK;
  }
  if (hr == 1) {
    *bytesRead = 0;
    return S_FALSE;
  }
  return E_FAIL;
}

HRESULT CTunerSourceStream::ReadFileMode(PBYTE buffer, DWORD bytesToRead, LPDWORD bytesRead) {
  *bytesRead = 0;
  // With size_ 1000 and position_ 900, a request for 200 gives 100; at or past the end it gives 0
  // and still S_OK.
  const LONGLONG wanted = std::clamp<LONGLONG>(size_ - position_, 0, bytesToRead);
  LARGE_INTEGER offset;
  offset.QuadPart = position_ + CaptureFiles::kRecordingHeaderArea;
  if (wanted > 0 && !SetFilePointerEx(file_, offset, nullptr, FILE_BEGIN)) return E_FAIL;
  // Only bytes really read are counted, also at the end of the file.
  DWORD total = 0;
  while (total < wanted) {
    DWORD got = 0;
    if (!ReadFile(file_, buffer + total, DWORD(wanted) - total, &got, nullptr) || got == 0) break;
    total += got;
  }
  position_ += total;
  *bytesRead = total;
  return S_OK;
}

LONGLONG CTunerSourceStream::Size(LONGLONG* available) {
  CAutoLock lock(&lock_);
  if (mode_ == TUNER_SOURCE_FILE) {
    if (available != nullptr) *available = size_;
    return size_;
  }
  if (available != nullptr) *available = buffer_.GetSize();
  // Live, the total is a fixed length and only the available count follows the buffer.
  size_ = kLiveLength;
  return kLiveLength;
}
