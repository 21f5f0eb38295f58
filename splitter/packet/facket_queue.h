// CFacketQueue: a file-backed ring of packets that an output pin uses in
// place of its memory queue while the splitter's own time-shift is on. The
// newest packet is held back unwritten, so that a continuation can still be
// merged into it. Nothing in the system switches the time-shift on.
#pragma once

#include <cstdio>
#include <vector>

#include "dshow/wxutil.h"
#include "packet/packet.h"

// One slot of the ring file: a 72-byte head laid out as the packet's fields,
// then the packet's whole buffer (capacity bytes).
namespace TimeShiftRecord {
const int kTrackNumber = 8;
const int kTimeStampBreak = 12;
const int kDiscontinuity = 16;
const int kSyncPoint = 20;
const int kAppendable = 24;
const int kPreroll = 28;
const int kKind = 36;
const int kStart = 40;
const int kStop = 48;
const int kSize = 60;
const int kCapacity = 64;
const int kHeadBytes = 72;
// A stored size at or above this reads back as an empty packet.
const int kMaxSize = 300000;
}  // namespace TimeShiftRecord

class CFacketQueue {
 public:
  static const int kSlotsPerMinute = 1200;

  // Opens "<Install_Dir>\<pin name>.tmp" afresh.
  CFacketQueue(LPCWSTR pinName, int slotCount);
  ~CFacketQueue();
  CFacketQueue(const CFacketQueue&) = delete;
  CFacketQueue& operator=(const CFacketQueue&) = delete;

  // Takes ownership of the packet.
  void Add(CPacket* packet);
  // A new packet read from the record at position (0 = oldest), which then
  // advances; null when there is no such record.
  CPacket* Read(int& position);
  REFERENCE_TIME GetRecordTime(int position);
  void DropOldest();
  void Clear();
  int GetCount();
  int GetSize();
  bool IsOpen() const { return m_file != nullptr; }

 private:
  void WriteHeld();
  bool ReadHead(int slot, BYTE* head);

  CCritSec m_lock;
  int m_slotCount;
  int m_size = 0;
  FILE* m_file = nullptr;
  int m_recordCount = 0;
  CPacket* m_held = nullptr;
  std::vector<LONGLONG> m_offsets;
  // The lap of the ring each slot was last written in: a later lap's
  // records, laid out from the file's start again, overwrite older ones.
  std::vector<int> m_slotLap;
  int m_lap = 0;
  int m_oldest = 0;
  int m_write = 0;
};
