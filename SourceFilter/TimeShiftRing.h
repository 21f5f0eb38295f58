// The time-shift ring file: one-second segments of 564000 bytes, each a run
// of records (a 16-bit little-endian length, then that many stream bytes).
// The writer opens a new segment when the local-time second changes and
// pushes the reader on when it comes round to it; the reader serves exact
// byte counts and cuts records it reads only partly.
// The caller holds the file's lock around every call that takes the file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "base/errors.h"
#include "base/wintypes.h"

class TimeShiftRing {
 public:
  static constexpr int64_t kSegmentBytes = 564000;  // 3000 packets
  static constexpr int kMaxMinutes = 120;
  static constexpr int kFirstSegment = 4;
  // EC_TIMESHIFT_FULL goes out when the writer comes this many segments behind the reader, or nearer.
  static constexpr int kFullDistance = 4;

  // Empties the ring and sizes it to `minutes` (1 to 120; more is taken as 120).
  void Start(int minutes);

  // What one write asks the caller to tell the graph.
  struct WriteResult {
    // The writer is four segments behind the reader or nearer, for the first
    // time since Start or RearmFull: EC_TIMESHIFT_FULL.
    bool full = false;
    // The file took the record not (a full disk): the Win32 error, once; the
    // ring then takes nothing more until Start, and what it holds still reads.
    DWORD failure = ERROR_SUCCESS;
  };

  // Appends one record. Live records share a segment only within one
  // local-time `second`; the others (moved in at the start) fill segments up.
  WriteResult Write(FILE* file, const BYTE* data, int length, bool live, int second);

  // Delivers exactly `length` stream bytes; false when fewer are unread, or
  // when the reader would have to enter more than `entryLimit` segments
  // since Start (and nothing is consumed), or when the file does not hold
  // what was written there: then what this call began to read is dropped up
  // to the end of the segment where the file went wrong, and reading goes on
  // after it. A segment the writer pushed the reader into is entered by its
  // first read.
  bool Read(FILE* file, BYTE* destination, int64_t length, int64_t entryLimit = INT64_MAX);

  // The graph paused again: EC_TIMESHIFT_FULL may go out once more.
  void RearmFull() { fullArmed_ = true; }

  // Stream bytes written and not yet read.
  int64_t Unread() const { return unread_; }
  // Of those, what a read may take within `entryLimit` segments entered.
  int64_t Readable(int64_t entryLimit) const;
  int SegmentCount() const { return count_; }
  int WriterSegment() const { return writer_; }
  int ReaderSegment() const { return reader_; }
  int64_t ReadOffset() const { return readOffset_; }
  int64_t FillLevel(int segment) const { return fill_[size_t(segment)]; }

 private:
  // False when the file refused the old segment's clearing: nothing moved.
  bool NewWriterSegment(FILE* file);
  // Drops the stream from `fromSegment`, less the `fromConsumed` bytes of it
  // already delivered, to the end of the reader's segment.
  void SkipDamage(int fromSegment, int64_t fromConsumed);
  // Reads records from `position` until about `wanted` bytes (records with
  // their length fields) are used; a record read only in part is rewritten
  // in place as the rest. Sets `advance` to how far the read offset moves.
  int64_t ReadSegment(FILE* file, int64_t position, BYTE* destination, int64_t wanted, int64_t whole,
                      int64_t& advance);

  int count_ = 0;
  std::vector<int64_t> fill_;  // bytes used per segment, length fields included
  std::vector<int64_t> data_;  // stream bytes per segment
  int writer_ = kFirstSegment;
  int reader_ = kFirstSegment;
  int64_t readOffset_ = 0;
  int64_t readerConsumed_ = 0;  // stream bytes of the reader segment already delivered
  int64_t entered_ = 0;         // segments the reader moved into by reading, since Start
  bool readerEntered_ = true;   // false once the writer pushed the reader into a segment not read yet
  int lastSecond_ = -1;
  int64_t unread_ = 0;
  bool fullArmed_ = true;
  bool writeFailed_ = false;
};
