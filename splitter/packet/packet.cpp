/*
 * Manages the three allocations a packet owns: the setters free what they replace, the Detach
 * calls leave null behind, and the destructor frees what remains.
 */
#include "packet/packet.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

CPacket::~CPacket() {
  delete[] m_data;
  std::free(m_broadcastTime);
  if (m_mediaType) DeleteMediaType(m_mediaType);
}

bool CPacket::SetSize(int size) {
  if (size < 0) return false;
  if (size > m_capacity) {
    // With 500 bytes in use, a request for 2000 allocates 2500, and one for 1010 that exceeds the
    // capacity allocates 1524. The 64-bit sum lets the next test catch an overflow.
    long long capacity = (long long)m_size + std::max(1024, size);
    if (capacity > INT32_MAX) return false;
    BYTE* grown = new (std::nothrow) BYTE[capacity];
    if (!grown) return false;
    if (m_size > 0) memcpy(grown, m_data, m_size);
    delete[] m_data;
    m_data = grown;
    m_capacity = (int)capacity;
  }
  m_size = size;
  return true;
}

void CPacket::SetBroadcastTime(SYSTEMTIME* record) {
  // Without this test, passing the record already held would free it and then keep the dangling
  // pointer.
  if (record == m_broadcastTime) return;
  std::free(m_broadcastTime);
  m_broadcastTime = record;
}

void CPacket::SetMediaType(AM_MEDIA_TYPE* mediaType) {
  if (mediaType == m_mediaType) return;
  if (m_mediaType) DeleteMediaType(m_mediaType);
  m_mediaType = mediaType;
}

void CPacket::ClearForReuse() {
  SetBroadcastTime(nullptr);
  SetMediaType(nullptr);
  m_trackNumber = 0;
  m_timeStampBreak = 0;
  m_discontinuity = FALSE;
  m_syncPoint = FALSE;
  m_appendable = FALSE;
  m_preroll = FALSE;
  m_kind = kPacketVideo;
  m_start = 0;
  m_stop = 0;
  // With the size at 0, a later SetSize that grows the buffer copies no old bytes.
  m_size = 0;
}

SYSTEMTIME* CPacket::DetachBroadcastTime() {
  SYSTEMTIME* record = m_broadcastTime;
  m_broadcastTime = nullptr;
  return record;
}

AM_MEDIA_TYPE* CPacket::DetachMediaType() {
  AM_MEDIA_TYPE* mediaType = m_mediaType;
  m_mediaType = nullptr;
  return mediaType;
}
