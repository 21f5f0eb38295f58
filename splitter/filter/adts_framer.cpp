#include "filter/adts_framer.h"

#include <cstring>

namespace {

// 12 sync bits and layer 0.
bool IsSyncAt(const BYTE* data, int size, int i) {
  return i + 1 < size && data[i] == 0xFF && (data[i + 1] & 0xF6) == 0xF0;
}

// The first sync from `from` on, a lone 0xFF at the very end counting as the
// first half of one; -1 when there is none.
int FindSync(const BYTE* data, int size, int from) {
  for (int i = from; i < size; ++i) {
    if (IsSyncAt(data, size, i) || (i == size - 1 && data[i] == 0xFF)) return i;
  }
  return -1;
}

SYSTEMTIME* CopyRecord(const SYSTEMTIME* record) {
  auto* copy = static_cast<SYSTEMTIME*>(std::malloc(sizeof(SYSTEMTIME)));
  if (copy != nullptr) *copy = *record;
  return copy;
}

// Removes the first `count` bytes of the packet's data.
void DropFront(CPacket* packet, int count) {
  int rest = packet->GetDataSize() - count;
  if (rest > 0) std::memmove(packet->m_data, packet->m_data + count, rest);
  packet->SetSize(rest > 0 ? rest : 0);
}

}  // namespace

bool CAdtsFramer::OpensLongerFrame(const BYTE* data, int size) {
  if (size < 6 || !IsSyncAt(data, size, 0)) return false;
  const int length = ((data[3] & 3) << 11) | (data[4] << 3) | (data[5] >> 5);
  return length > size;
}

HRESULT CAdtsFramer::Push(CPacket* packet, const FrameSink& sink, const PrerollCleared& prerollCleared) {
  int size = packet->GetDataSize();

  // A lone 0xFF held back survives only as the first half of a split sync word.
  if (m_pending != nullptr && m_pending->GetDataSize() == 1 && m_pending->m_data[0] == 0xFF &&
      !(size > 0 && (packet->m_data[0] & 0xF6) == 0xF0)) {
    DropPending();
  }

  if (m_pending != nullptr) {
    Append(packet);
  } else if (!StartPending(packet)) {
    // No sync in it: its bytes go, its broadcast time waits for a frame.
    if (packet->m_broadcastTime != nullptr) m_carriedTime.reset(packet->DetachBroadcastTime());
    return S_OK;
  }
  return CutFrames(sink, prerollCleared);
}

bool CAdtsFramer::StartPending(CPacket* packet) {
  const BYTE* data = packet->m_data;
  int size = packet->GetDataSize();
  const int sync = FindSync(data, size, 0);
  if (sync < 0) return false;
  auto pending = std::make_unique<CPacket>();
  if (!pending->SetSize(size - sync)) return false;
  std::memcpy(pending->m_data, data + sync, size - sync);
  pending->m_trackNumber = packet->m_trackNumber;
  pending->m_kind = packet->m_kind;
  pending->m_appendable = packet->m_appendable;
  pending->m_discontinuity = packet->m_discontinuity;
  pending->m_preroll = packet->m_preroll;
  pending->m_syncPoint = packet->m_syncPoint;
  pending->m_start = packet->m_start;
  pending->m_stop = packet->m_stop;
  pending->SetMediaType(packet->DetachMediaType());
  // The broadcast time travels with the first frame cut from these bytes.
  if (packet->m_broadcastTime != nullptr) {
    pending->SetBroadcastTime(packet->DetachBroadcastTime());
  } else {
    pending->SetBroadcastTime(m_carriedTime.release());
  }
  m_pending = std::move(pending);
  m_timeOffset = 0;
  return true;
}

void CAdtsFramer::Append(CPacket* packet) {
  int held = m_pending->GetDataSize();
  int size = packet->GetDataSize();
  if (size > 0 && m_pending->SetSize(held + size)) std::memcpy(m_pending->m_data + held, packet->m_data, size);
  if (packet->m_broadcastTime != nullptr) m_pending->SetBroadcastTime(CopyRecord(packet->m_broadcastTime));
  if (!m_pending->m_discontinuity) m_pending->m_discontinuity = packet->m_discontinuity;
  m_pending->m_preroll = packet->m_preroll;
  if (m_pending->m_start == CPacket::INVALID_TIME && packet->m_start != CPacket::INVALID_TIME) {
    m_pending->m_start = packet->m_start;
    m_pending->m_stop = packet->m_stop;
    m_timeOffset = held;
  }
  if (packet->m_mediaType != nullptr) m_pending->SetMediaType(packet->DetachMediaType());
}

HRESULT CAdtsFramer::CutFrames(const FrameSink& sink, const PrerollCleared& prerollCleared) {
  while (m_pending != nullptr && m_pending->GetDataSize() > 9) {
    const BYTE* data = m_pending->m_data;
    int held = m_pending->GetDataSize();
    int length = ((data[3] & 3) << 11) | (data[4] << 3) | (data[5] >> 5);
    if (held < length) break;
    if (length < 1 || (held >= length + 2 && !IsSyncAt(data, held, length))) {
      // Out of step (bytes of this frame were lost): the frame goes, and
      // cutting resumes at the next sync held, else in a later packet.
      if (!Resync()) break;
      continue;
    }
    CPacket frame;
    frame.m_trackNumber = m_pending->m_trackNumber;
    frame.m_kind = m_pending->m_kind;
    frame.m_discontinuity = m_pending->m_discontinuity;
    m_pending->m_discontinuity = FALSE;
    frame.m_appendable = m_pending->m_appendable;
    m_pending->m_appendable = FALSE;
    frame.m_start = CPacket::INVALID_TIME;
    frame.m_stop = CPacket::INVALID_TIME;
    if (m_pending->m_start != CPacket::INVALID_TIME) {
      if (m_timeOffset <= 0) {
        frame.m_start = m_pending->m_start;
        frame.m_stop = m_pending->m_stop;
        m_pending->m_start = CPacket::INVALID_TIME;
        m_pending->m_stop = CPacket::INVALID_TIME;
      } else {
        m_timeOffset -= length;
      }
    }
    frame.m_syncPoint = frame.m_start != CPacket::INVALID_TIME;
    frame.m_preroll = m_pending->m_preroll;
    if (frame.m_preroll && frame.m_start != CPacket::INVALID_TIME && frame.m_start >= 0) {
      frame.m_preroll = FALSE;
      if (prerollCleared) prerollCleared();
    }
    frame.SetMediaType(m_pending->DetachMediaType());
    frame.SetBroadcastTime(m_pending->DetachBroadcastTime());
    if (!frame.SetSize(length)) return E_OUTOFMEMORY;
    std::memcpy(frame.m_data, data, length);
    DropFront(m_pending.get(), length);
    HRESULT hr = sink(&frame);
    if (hr != S_OK) return hr;
  }
  return S_OK;
}

bool CAdtsFramer::Resync() {
  const int sync = FindSync(m_pending->m_data, m_pending->GetDataSize(), 1);
  if (sync < 0) {
    DropPending();
    return false;
  }
  DropFront(m_pending.get(), sync);
  // A time stamp whose frame went goes with it.
  if (m_timeOffset < sync) {
    m_pending->m_start = CPacket::INVALID_TIME;
    m_pending->m_stop = CPacket::INVALID_TIME;
    m_timeOffset = 0;
  } else {
    m_timeOffset -= sync;
  }
  return true;
}

void CAdtsFramer::DropPending() {
  if (m_pending != nullptr && m_pending->m_broadcastTime != nullptr) {
    m_carriedTime.reset(m_pending->DetachBroadcastTime());
  }
  m_pending.reset();
}
