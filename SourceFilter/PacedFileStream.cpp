/*
 * Serves reads from the caller's file no faster than a fixed rate allows. The clock starts in the
 * constructor and is never reset: SetPointer moves the read position but not the released amount,
 * so going back to released bytes costs no wait.
 */
#include "PacedFileStream.h"

#include <algorithm>

CPacedFileStream::CPacedFileStream(HANDLE file, LONGLONG bytesPerMillisecond)
    : file_(file), bytesPerMillisecond_(std::max<LONGLONG>(0, bytesPerMillisecond)), start_(GetTickCount64()) {}

HRESULT CPacedFileStream::SetPointer(LONGLONG position) {
  CAutoLock lock(&lock_);
  position_ = position;
  return S_OK;
}

HRESULT CPacedFileStream::Read(PBYTE buffer, DWORD bytesToRead, BOOL, LPDWORD bytesRead) {
  CAutoLock lock(&lock_);
  *bytesRead = 0;
  if (file_ == INVALID_HANDLE_VALUE || position_ < 0) return E_FAIL;
  // Nothing past the end will ever be released: wait only for what exists.
  const LONGLONG end = std::min(position_ + bytesToRead, FileSize());
  // A rate of zero releases nothing and would divide by zero below; a read at the end needs no
  // wait and goes on.
  if (bytesPerMillisecond_ == 0 && end > position_) return E_FAIL;
  while (Released() < end) {
    const LONGLONG missing = end - Released();
    // Rounds up: 150 missing bytes at 100 per millisecond give 2 ms. Rounding down could sleep for
    // 0 ms and spin.
    Sleep(static_cast<DWORD>(std::min<LONGLONG>((missing + bytesPerMillisecond_ - 1) / bytesPerMillisecond_, 1000)));
  }
  LARGE_INTEGER offset;
  offset.QuadPart = position_;
  if (!SetFilePointerEx(file_, offset, nullptr, FILE_BEGIN)) return E_FAIL;
  DWORD got = 0;
  if (!ReadFile(file_, buffer, bytesToRead, &got, nullptr)) return E_FAIL;
  position_ += got;
  *bytesRead = got;
  return got == bytesToRead ? S_OK : S_FALSE;
}

LONGLONG CPacedFileStream::Size(LONGLONG* available) {
  CAutoLock lock(&lock_);
  const LONGLONG total = FileSize();
  if (available != nullptr) *available = std::min(Released(), total);
  return total;
}

LONGLONG CPacedFileStream::Released() const {
  return static_cast<LONGLONG>(GetTickCount64() - start_) * bytesPerMillisecond_;
}

LONGLONG CPacedFileStream::FileSize() const {
  LARGE_INTEGER size;
  if (file_ == INVALID_HANDLE_VALUE || !GetFileSizeEx(file_, &size)) return 0;
  return size.QuadPart;
}
