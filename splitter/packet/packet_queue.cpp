/*
 * Queues packets first in, first out, merging untimed continuations into the tail and keeping a
 * running byte total that each step must leave equal to the bytes queued.
 */
#include "packet/packet_queue.h"

#include <cstring>

#include "packet/packet_pool.h"
#include "parse/splitter_trace.h"

// A null tail, from an empty queue or an end-of-stream mark, refuses the merge, as does a packet
// whose discontinuity or media type would be lost in it.
bool CanMergeInto(const CPacket* tail, const CPacket* packet) {
  return tail && packet && packet->m_appendable && !packet->m_discontinuity && !packet->m_mediaType &&
         packet->m_start == CPacket::INVALID_TIME && tail->m_start != CPacket::INVALID_TIME;
}

void MergePacketInto(CPacket* tail, const CPacket* packet) {
  int oldSize = tail->m_size;
  // SetSize may move the buffer, so the tail's data pointer is read only afterwards. If it fails,
  // the tail is unchanged and the new bytes are dropped.
  if (packet->m_size > 0 && tail->SetSize(oldSize + packet->m_size))
    memcpy(tail->m_data + oldSize, packet->m_data, packet->m_size);
}

CPacketQueue::~CPacketQueue() { RemoveAll(); }

void CPacketQueue::Add(CPacket* packet) {
  CAutoLock lock(this);
  if (packet) m_size += packet->m_size;
  CPacket* tail = m_packets.empty() ? nullptr : m_packets.back();
  if (CanMergeInto(tail, packet)) {
    // Both sizes are noted first, because the packet is cleared or deleted before they are
    // compared.
    int before = tail->m_size;
    int added = packet->m_size;
    MergePacketInto(tail, packet);
    if (m_pool != nullptr)
      m_pool->GiveBack(packet);
    else
      delete packet;
    // A merge that found no memory keeps the tail as it was.
    if (tail->m_size != before + added) m_size -= added;
    return;
  }
  m_packets.push_back(packet);
}

CPacket* CPacketQueue::Remove() {
  CAutoLock lock(this);
  if (m_packets.empty()) return nullptr;
  CPacket* packet = m_packets.front();
  m_packets.pop_front();
  if (packet) m_size -= packet->m_size;
  return packet;
}

void CPacketQueue::RemoveAll() {
  CAutoLock lock(this);
  SplitterTrace("Clearing Queue.........................:%d\n", (int)m_packets.size());
  // End-of-stream marks need no special case, since deleting null does nothing.
  for (CPacket* packet : m_packets) delete packet;
  m_packets.clear();
  m_size = 0;
}

int CPacketQueue::GetCount() {
  CAutoLock lock(this);
  return (int)m_packets.size();
}

int CPacketQueue::GetSize() {
  CAutoLock lock(this);
  return m_size;
}

void CPacketQueue::GetLevel(int* count, int* size) {
  CAutoLock lock(this);
  *count = (int)m_packets.size();
  *size = m_size;
}
