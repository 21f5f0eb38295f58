// CPacketQueue: the packets an output pin holds until its delivery thread
// sends them. A null entry marks the end of the stream. The queue is its own
// re-entrant lock: a caller that reads the count and takes the head in one
// step holds it around both (CAutoLock lock(&queue)).
#pragma once

#include <deque>

#include "dshow/wxutil.h"
#include "packet/packet.h"

class CPacketPool;

class CPacketQueue : public CCritSec {
 public:
  // A merged continuation goes back to `pool` when there is one, else is
  // destroyed: audio merges one for almost every transport packet. Only the
  // pool's taking thread adds to a queue that has one.
  explicit CPacketQueue(CPacketPool* pool = nullptr) : m_pool(pool) {}
  ~CPacketQueue();
  CPacketQueue(const CPacketQueue&) = delete;
  CPacketQueue& operator=(const CPacketQueue&) = delete;

  // Takes ownership. An appendable, untimed continuation is merged into a
  // timed tail packet, so that one media sample carries both.
  void Add(CPacket* packet);
  // The head entry (null for an end-of-stream mark); the caller owns it.
  // Call only while GetCount() is above 0.
  CPacket* Remove();
  void RemoveAll();
  int GetCount();
  int GetSize();
  // Both in one look, as they were at one moment.
  void GetLevel(int* count, int* size);

 private:
  CPacketPool* m_pool;
  std::deque<CPacket*> m_packets;
  int m_size = 0;
};

// True when packet may be merged into tail (both present).
bool CanMergeInto(const CPacket* tail, const CPacket* packet);
// Appends packet's data to tail's; the caller disposes of packet.
void MergePacketInto(CPacket* tail, const CPacket* packet);
