#include "CaptureFiles.h"

#include "crt/wstdio.h"

CaptureFiles::~CaptureFiles() {
  CloseRecording();
  CloseTimeShift();
}

bool CaptureFiles::OpenRecording(LPCWSTR path) {
  std::lock_guard<std::mutex> guard(lock_);
  if (recording_ != nullptr) {
    fclose(recording_);
    recording_ = nullptr;
  }
  if (path == nullptr) return false;
  FILE* file = _wfopen(path, u"w+b");
  if (file == nullptr) return false;
  if (fseek(file, kRecordingHeaderArea, SEEK_SET) != 0) {
    fclose(file);
    return false;
  }
  recording_ = file;
  return true;
}

void CaptureFiles::CloseRecording() {
  std::lock_guard<std::mutex> guard(lock_);
  if (recording_ != nullptr) {
    fclose(recording_);
    recording_ = nullptr;
  }
}

bool CaptureFiles::IsRecording() const {
  std::lock_guard<std::mutex> guard(lock_);
  return recording_ != nullptr;
}

void CaptureFiles::AppendRecording(const BYTE* data, size_t length) {
  std::lock_guard<std::mutex> guard(lock_);
  if (recording_ != nullptr) fwrite(data, 1, length, recording_);
}

bool CaptureFiles::OpenTimeShift(LPCWSTR path) {
  std::lock_guard<std::mutex> guard(lock_);
  if (timeShift_ != nullptr) {
    fclose(timeShift_);
    timeShift_ = nullptr;
  }
  if (path == nullptr) return false;
  timeShiftPath_ = path;
  timeShift_ = _wfopen(path, u"w+b");
  return timeShift_ != nullptr;
}

void CaptureFiles::CloseTimeShift() {
  std::lock_guard<std::mutex> guard(lock_);
  if (timeShift_ != nullptr) {
    fclose(timeShift_);
    timeShift_ = nullptr;
  }
}

bool CaptureFiles::IsTimeShifting() const {
  std::lock_guard<std::mutex> guard(lock_);
  return timeShift_ != nullptr;
}

void CaptureFiles::DeleteTimeShiftFile() {
  std::lock_guard<std::mutex> guard(lock_);
  if (!timeShiftPath_.empty()) DeleteFileW(timeShiftPath_.c_str());
}
