#include "TimeShiftRing.h"

#include <algorithm>
#include <cerrno>

#include <windows.h>

#include "crt/wstdio.h"

namespace {

constexpr int kRecordHeader = 2;
constexpr int kLargestRecord = 188;

bool Seek(FILE* file, int64_t position) { return _fseeki64(file, position, SEEK_SET) == 0; }

// Pushed out at once: a write the stream only buffered has not reached the
// disk. The stream answers a failed write by its error flag as well as by
// the count.
bool WriteAll(FILE* file, const void* bytes, size_t count) {
  clearerr(file);
  return fwrite(bytes, 1, count, file) == count && fflush(file) == 0 && !ferror(file);
}

// Why the file took no more, as the C library told it.
DWORD WriteFailure() { return errno == ENOSPC ? ERROR_DISK_FULL : ERROR_WRITE_FAULT; }

}  // namespace

void TimeShiftRing::Start(int minutes) {
  count_ = std::clamp(minutes, 1, kMaxMinutes) * 60;
  fill_.assign(size_t(count_), 0);
  data_.assign(size_t(count_), 0);
  writer_ = reader_ = kFirstSegment;
  readOffset_ = 0;
  readerConsumed_ = 0;
  entered_ = 0;
  readerEntered_ = true;
  lastSecond_ = -1;
  unread_ = 0;
  fullArmed_ = true;
  writeFailed_ = false;
}

TimeShiftRing::WriteResult TimeShiftRing::Write(FILE* file, const BYTE* data, int length, bool live, int second) {
  WriteResult result;
  if (file == nullptr || data == nullptr || count_ == 0 || length <= 0 || length > kLargestRecord || writeFailed_)
    return result;
  // The distance is taken modulo the ring, so a reader in the first four
  // segments is guarded as well as any other; a warning rearmed with the
  // writer nearer than that goes out at once.
  const int behindReader = (reader_ - writer_ + count_) % count_;
  if (fullArmed_ && behindReader >= 1 && behindReader <= kFullDistance) {
    fullArmed_ = false;
    result.full = true;
  }
  const int64_t record = kRecordHeader + length;
  const bool fits = fill_[size_t(writer_)] + record <= kSegmentBytes;
  bool newSegment = !fits;
  if (live && second != lastSecond_) {
    newSegment = true;
    lastSecond_ = second;
  }
  const BYTE header[kRecordHeader] = {BYTE(length & 0xFF), BYTE(length >> 8)};
  // A record the file did not take whole is not counted: the reader stops
  // before it, and the caller ends the ring.
  if ((newSegment && !NewWriterSegment(file)) || !Seek(file, writer_ * kSegmentBytes + fill_[size_t(writer_)]) ||
      !WriteAll(file, header, kRecordHeader) || !WriteAll(file, data, size_t(length))) {
    writeFailed_ = true;
    return WriteResult{false, WriteFailure()};
  }
  fill_[size_t(writer_)] += record;
  data_[size_t(writer_)] += length;
  unread_ += length;
  return result;
}

bool TimeShiftRing::NewWriterSegment(FILE* file) {
  // A zero length ends a segment for the reader: clear the rest of the old one.
  const int64_t used = fill_[size_t(writer_)];
  if (used < kSegmentBytes) {
    static const std::vector<BYTE> zeros(size_t(kSegmentBytes), 0);
    if (!Seek(file, writer_ * kSegmentBytes + used) || !WriteAll(file, zeros.data(), size_t(kSegmentBytes - used)))
      return false;
  }
  writer_ = (writer_ + 1) % count_;
  if (writer_ == reader_) {
    // The oldest second is dropped: what the reader had not read of it is gone.
    unread_ -= data_[size_t(reader_)] - readerConsumed_;
    reader_ = (reader_ + 1) % count_;
    readOffset_ = 0;
    readerConsumed_ = 0;
    readerEntered_ = false;
  }
  fill_[size_t(writer_)] = 0;
  data_[size_t(writer_)] = 0;
  return true;
}

bool TimeShiftRing::Read(FILE* file, BYTE* destination, int64_t length, int64_t entryLimit) {
  if (file == nullptr || destination == nullptr || count_ == 0 || length < 0 || unread_ < length) return false;
  const int savedReader = reader_;
  const int64_t savedOffset = readOffset_;
  const int64_t savedConsumed = readerConsumed_;
  const int64_t savedEntered = entered_;
  const bool savedReaderEntered = readerEntered_;
  auto giveUp = [&] {
    reader_ = savedReader;
    readOffset_ = savedOffset;
    readerConsumed_ = savedConsumed;
    entered_ = savedEntered;
    readerEntered_ = savedReaderEntered;
    return false;
  };
  int64_t delivered = 0;
  while (delivered < length) {
    const int64_t missing = length - delivered;
    // A segment the writer pushed the reader into is entered at its first read.
    if (!readerEntered_) {
      if (entered_ >= entryLimit) return giveUp();
      ++entered_;
      readerEntered_ = true;
    }
    if (readOffset_ >= fill_[size_t(reader_)]) {
      if (reader_ == writer_) return giveUp();
      const int next = (reader_ + 1) % count_;
      if ((next == writer_ && missing > fill_[size_t(next)]) || entered_ >= entryLimit) return giveUp();
      ++entered_;
      reader_ = next;
      readOffset_ = 0;
      readerConsumed_ = 0;
    }
    const int64_t wanted = std::min(missing, fill_[size_t(reader_)] - readOffset_);
    int64_t advance = 0;
    const int64_t got = ReadSegment(file, reader_ * kSegmentBytes + readOffset_, destination + delivered, wanted,
                                    length, advance);
    // Records that do not read back: the file is not what was written. The
    // reader goes on from the next whole record it can trust, so later reads
    // do not meet the same place again.
    if (got == 0) {
      SkipDamage(savedReader, savedConsumed);
      return false;
    }
    delivered += got;
    readOffset_ += advance;
    readerConsumed_ += got;
  }
  unread_ -= length;
  return true;
}

int64_t TimeShiftRing::Readable(int64_t entryLimit) const {
  if (count_ == 0) return 0;
  int64_t entries = entered_ + (readerEntered_ ? 0 : 1);
  if (entries > entryLimit) return 0;
  int64_t readable = data_[size_t(reader_)] - readerConsumed_;
  for (int segment = reader_; segment != writer_ && entries < entryLimit; ++entries) {
    segment = (segment + 1) % count_;
    readable += data_[size_t(segment)];
  }
  return std::min(readable, unread_);
}

void TimeShiftRing::SkipDamage(int fromSegment, int64_t fromConsumed) {
  int64_t dropped = -fromConsumed;
  for (int segment = fromSegment;; segment = (segment + 1) % count_) {
    dropped += data_[size_t(segment)];
    if (segment == reader_) break;
  }
  if (reader_ == writer_) {
    // The segment being written: the next record the writer adds.
    readOffset_ = fill_[size_t(reader_)];
    readerConsumed_ = data_[size_t(reader_)];
  } else {
    reader_ = (reader_ + 1) % count_;
    readOffset_ = 0;
    readerConsumed_ = 0;
    readerEntered_ = false;
  }
  unread_ -= dropped;
}

int64_t TimeShiftRing::ReadSegment(FILE* file, int64_t position, BYTE* destination, int64_t wanted, int64_t whole,
                                   int64_t& advance) {
  advance = 0;
  if (wanted <= 0 || !Seek(file, position)) return 0;
  int64_t delivered = 0;
  int64_t used = 0;
  while (used < wanted) {
    BYTE header[kRecordHeader];
    if (fread(header, 1, kRecordHeader, file) != kRecordHeader) break;
    const int length = int(int16_t(header[0] | (header[1] << 8)));
    if (length <= 0 || (length > whole && length > kLargestRecord)) break;
    if (delivered + length > wanted) {
      // Deliver the first part; the rest becomes a record of its own, its
      // length written over the last two bytes already delivered.
      const int64_t part = wanted - delivered;
      if (fread(destination + delivered, 1, size_t(part), file) != size_t(part)) break;
      const int rest = int(length - part);
      const BYTE restHeader[kRecordHeader] = {BYTE(rest & 0xFF), BYTE(rest >> 8)};
      if (!Seek(file, position + advance + part)) break;
      fwrite(restHeader, 1, kRecordHeader, file);
      delivered += part;
      advance += part;
      break;
    }
    if (fread(destination + delivered, 1, size_t(length), file) != size_t(length)) break;
    delivered += length;
    advance += kRecordHeader + length;
    used += kRecordHeader + length;
  }
  return delivered;
}
