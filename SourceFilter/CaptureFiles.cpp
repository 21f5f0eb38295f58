/*
 * Keeps two output files, a recording and a time-shift ring, each a stdio stream whose null
 * pointer means closed. Opening, closing and appending hold the one lock until they return. A
 * recording runs from OpenRecording through AppendRecording to CloseRecording, and its first
 * failed append cuts the file. The time-shift path outlives its stream, so that
 * DeleteTimeShiftFile can run after CloseTimeShift.
 */
#include "CaptureFiles.h"

#include <algorithm>

#include "TimeShiftFile.h"
#include "crt/wstdio.h"

namespace {

constexpr long long kPacketSize = 188;

// Cuts the file to the packets that reached it whole.
void CutToWholePackets(const std::u16string& path, long long written) {
  // Uses a second handle on the path, as the failed stream is still open; the share flags have to
  // admit the access that stream already holds.
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  LARGE_INTEGER size{};
  // The count includes bytes that stdio accepted but may still hold in its buffer, so the smaller
  // of the count and the size on disk is taken.
  long long keep = GetFileSizeEx(file, &size) ? std::min<long long>(size.QuadPart, written) : written;
  const long long header = CaptureFiles::kRecordingHeaderArea;
  // Packets are counted from the end of the header area: at 1000 bytes, 600 / 188 gives 3, so 400
  // + 564 = 964 bytes stay.
  if (keep > header) keep = header + (keep - header) / kPacketSize * kPacketSize;
  LARGE_INTEGER at{};
  at.QuadPart = keep;
  if (SetFilePointerEx(file, at, nullptr, FILE_BEGIN)) SetEndOfFile(file);
  CloseHandle(file);
}

}  // namespace

CaptureFiles::~CaptureFiles() {
  CloseRecording();
  CloseTimeShift();
}

bool CaptureFiles::OpenRecording(LPCWSTR path) {
  std::lock_guard<std::mutex> guard(lock_);
  // Closed here rather than through CloseRecording, which would lock the same non-recursive mutex
  // again.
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
  recordingPath_ = path;
  recordingFailed_ = false;
  recordingBytes_ = kRecordingHeaderArea;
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

bool CaptureFiles::AppendRecording(const BYTE* data, size_t length) {
  std::lock_guard<std::mutex> guard(lock_);
  if (recording_ == nullptr || recordingFailed_) return false;
  // The stream answers a failed write by its error flag as well as by the count.
  if (fwrite(data, 1, length, recording_) == length && !ferror(recording_)) {
    recordingBytes_ += static_cast<long long>(length);
    return false;
  }
  recordingFailed_ = true;
  CutToWholePackets(recordingPath_, recordingBytes_);
  return true;
}

bool CaptureFiles::OpenTimeShift(LPCWSTR path) {
  std::lock_guard<std::mutex> guard(lock_);
  if (timeShift_ != nullptr) {
    fclose(timeShift_);
    timeShift_ = nullptr;
  }
  // A null path closes the ring file but keeps the remembered path, so DeleteTimeShiftFile still
  // applies to the earlier file.
  if (path == nullptr) return false;
  timeShiftPath_ = path;
  timeShift_ = TakeTimeShiftFile(timeShiftPath_);
  if (timeShift_ == nullptr) {
    // Another's ring is not this filter's to delete at the stop.
    timeShiftPath_.clear();
    return false;
  }
  RemoveAbandonedRings(timeShiftPath_);
  return true;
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
