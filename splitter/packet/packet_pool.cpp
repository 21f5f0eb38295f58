/*
 * Recycles packets through a locked list bounded in number and bytes, plus a single unlocked slot
 * that GiveBack fills and Take empties first.
 */
#include "packet/packet_pool.h"

#include <typeinfo>

namespace {
bool WorthKeeping(const CPacket* packet, int largest) {
  // The exact type is required because Take hands out plain packets; a derived one is deleted
  // instead.
  return typeid(*packet) == typeid(CPacket) && packet->m_capacity <= largest;
}
}  // namespace

CPacketPool::~CPacketPool() {
  for (CPacket* packet : m_free) delete packet;
  delete m_takersOwn;
}

CPacket* CPacketPool::Take() {
  if (CPacket* own = m_takersOwn) {
    m_takersOwn = nullptr;
    return own;
  }
  {
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_free.empty()) {
      CPacket* packet = m_free.back();
      m_free.pop_back();
      m_keptBytes -= packet->m_capacity;
      return packet;
    }
  }
  return new CPacket;
}

void CPacketPool::Give(CPacket* packet) {
  if (packet == nullptr) return;
  if (!WorthKeeping(packet, kLargestKept)) {
    delete packet;
    return;
  }
  // Cleared before the lock is taken, so freeing the attached records does not hold up other
  // threads.
  packet->ClearForReuse();
  {
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_free.size() < kMostKept && m_keptBytes + packet->m_capacity <= kMostKeptBytes) {
      // With 2000 bytes of room at the back, a 3000-byte packet goes behind it and is taken next,
      // while a 1000-byte one goes to the front.
      if (m_free.empty() || packet->m_capacity >= m_free.back()->m_capacity)
        m_free.push_back(packet);
      else
        m_free.push_front(packet);
      m_keptBytes += packet->m_capacity;
      return;
    }
  }
  delete packet;
}

void CPacketPool::GiveBack(CPacket* packet) {
  if (packet == nullptr || m_takersOwn != nullptr || !WorthKeeping(packet, kLargestKept)) {
    Give(packet);
    return;
  }
  packet->ClearForReuse();
  m_takersOwn = packet;
}
