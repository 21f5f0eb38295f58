#include "packet/packet_pool.h"

#include <typeinfo>

CPacketPool::~CPacketPool() {
  for (CPacket* packet : m_free) delete packet;
}

CPacket* CPacketPool::Take() {
  {
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_free.empty()) {
      CPacket* packet = m_free.back();
      m_free.pop_back();
      return packet;
    }
  }
  return new CPacket;
}

void CPacketPool::Give(CPacket* packet) {
  if (packet == nullptr) return;
  if (typeid(*packet) != typeid(CPacket) || packet->m_capacity > kLargestKept) {
    delete packet;
    return;
  }
  packet->ClearForReuse();
  {
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_free.size() < kMostKept) {
      m_free.push_back(packet);
      return;
    }
  }
  delete packet;
}
