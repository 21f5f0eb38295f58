// The recording file and the time-shift ring file of the filter. The control
// interface opens and closes them while the capture thread writes: every use
// goes through one lock, so a file is never closed under a write.
#pragma once

#include <cstdio>
#include <mutex>
#include <string>

#include <windows.h>

class CaptureFiles {
 public:
  // Bytes 0 to 399 of a recording are left for the player's header.
  static constexpr long kRecordingHeaderArea = 400;

  CaptureFiles() = default;
  CaptureFiles(const CaptureFiles&) = delete;
  CaptureFiles& operator=(const CaptureFiles&) = delete;
  ~CaptureFiles();

  // Closes the open recording, then creates `path` ("w+b") positioned after
  // the header area; false for a null path or a file that does not open.
  bool OpenRecording(LPCWSTR path);
  void CloseRecording();
  bool IsRecording() const;
  // Appends one packet to the open recording (nothing when none is open).
  // At the first write that fails (a full disk) the file is cut back to its
  // last whole packet and nothing more is appended until the next
  // OpenRecording; that one call answers true, so that the caller tells the
  // graph once. The file stays open until CloseRecording.
  bool AppendRecording(const BYTE* data, size_t length);

  // Closes the open time-shift file, then takes `path` as this filter's ring
  // (TakeTimeShiftFile) and remembers it; false, with the file untouched,
  // while another holds it. Rings that players which died left beside it go.
  bool OpenTimeShift(LPCWSTR path);
  void CloseTimeShift();
  bool IsTimeShifting() const;
  // Deletes the file of the remembered time-shift path, when there is one.
  void DeleteTimeShiftFile();

  // Runs `use` with the time-shift file (null when none is open) under the lock.
  template <typename Use>
  auto WithTimeShiftFile(Use&& use) {
    std::lock_guard<std::mutex> guard(lock_);
    return use(timeShift_);
  }

 private:
  mutable std::mutex lock_;
  FILE* recording_ = nullptr;
  std::u16string recordingPath_;
  bool recordingFailed_ = false;
  long long recordingBytes_ = 0;  // written whole so far, header area included
  FILE* timeShift_ = nullptr;
  std::u16string timeShiftPath_;
};
