// The output pin's part of the splitter's own time-shift: packets go into a
// ring file instead of the memory queue and are read back from it by the
// delivery thread. Nothing in the system switches it on.
#include "base/unicode.h"
#include "filter/splitter_filter.h"
#include "filter/splitter_output_pin.h"
#include "packet/facket_queue.h"
#include "parse/splitter_trace.h"

namespace {

constexpr DWORD kSlotsPerMinute = 1200;

}  // namespace

HRESULT CSplitterOutputPin::StartTimeShift(BOOL start, DWORD minutes) {
  m_timeShiftOn = start != FALSE;
  // The delivery thread starts polling the ring.
  m_queued.Set();
  CAutoLock queueLock(&m_queue);
  CAutoLock ringLock(&m_csRing);
  if (!start) {
    m_ring.reset();
    return S_OK;
  }
  m_ring = std::make_unique<CFacketQueue>(Name(), static_cast<int>(minutes * kSlotsPerMinute));
  m_readPosition = 0;
  while (m_queue.GetCount() > 0) {
    CPacket* packet = m_queue.Remove();
    if (packet == nullptr) continue;  // an end-of-stream mark has no record
    if (packet->m_start != CPacket::INVALID_TIME) {
      if (m_pSplitter->FirstTimeLatchArmed() && m_pSplitter->TimeShiftFirstTime() > packet->m_start) {
        m_pSplitter->SetTimeShiftFirstTime(packet->m_start);
        m_pSplitter->DisarmFirstTimeLatch();
      }
      packet->m_start -= m_pSplitter->TimeShiftFirstTime();
    }
    m_ring->Add(packet);
  }
  return S_OK;
}

REFERENCE_TIME CSplitterOutputPin::Seek_Timeshift(LONGLONG position, REFERENCE_TIME span) {
  CAutoLock lock(&m_csRing);
  if (m_ring == nullptr) return CPacket::INVALID_TIME;
  LONGLONG records = m_ring->GetCount();
  LONGLONG percent = span == 0 ? 0 : (position * 100) / span;
  m_readPosition = static_cast<int>(((records - 1) * percent) / 100);
  if (m_readPosition < 0) m_readPosition = 0;
  SplitterTrace("Seek_Timeshift(%s) : %d, %d, %d, r(%d), w(%d)\n", PelkoUtf16ToUtf8(Name()).c_str(),
                static_cast<int>(position / 10000), static_cast<int>(span / 10000), static_cast<int>(percent),
                m_readPosition, static_cast<int>(records));
  return m_ring->GetRecordTime(m_readPosition);
}

void CSplitterOutputPin::SetTimeShiftReadHold(bool hold) {
  CAutoLock lock(&m_csRing);
  m_readHold = hold;
}

HRESULT CSplitterOutputPin::QueueIntoRing(CPacket* packet) {
  if (packet != nullptr && packet->m_start != CPacket::INVALID_TIME) {
    // The first timed packet into the rings starts their time line, so that
    // every record counts from the same first time; left to the first
    // delivered one, records queued before it would count from 0 and those
    // after from its time.
    if (m_pSplitter->TakeFirstTimeLatch()) m_pSplitter->SetTimeShiftFirstTime(packet->m_start);
    REFERENCE_TIME first = m_pSplitter->TimeShiftFirstTime();
    packet->m_start -= first;
    packet->m_stop -= first;
  }
  CAutoLock lock(&m_csRing);
  if (packet != nullptr) {
    if (m_ring != nullptr) {
      m_ring->Add(packet);
    } else {
      delete packet;
    }
  }
  return S_OK;
}

bool CSplitterOutputPin::TakeFromRing(CPacket** packet, int* count) {
  if (!m_timeShiftOn) return false;
  CAutoLock lock(&m_csRing);
  if (m_readHold || m_ring == nullptr) return false;
  // Records the ring overwrote or dropped pull the read position back with them.
  int records = m_ring->GetCount();
  if (m_readPosition > records) m_readPosition = records;
  *count = records - m_readPosition;
  if (*count < 1) return false;
  CPacket* record = m_ring->Read(m_readPosition);
  // A record that cannot be read back is skipped, never taken for an end of stream.
  if (record == nullptr) return false;
  if (record->m_start != CPacket::INVALID_TIME) {
    REFERENCE_TIME base = m_pSplitter->ReadBackBase();
    record->m_start -= base;
    record->m_stop -= base;
  }
  bool stepBack = m_pSplitter->TakeStepBackRequest();
  SplitterTrace("TP(%s) : %d, %d\n", PelkoUtf16ToUtf8(Name()).c_str(), m_readPosition, stepBack ? 1 : 0);
  if (stepBack) --m_readPosition;
  if (m_pSplitter->TimeShiftSpan() > m_pSplitter->Duration()) {
    m_ring->DropOldest();
    if (m_readPosition > 0) --m_readPosition;
  }
  *packet = record;
  return true;
}
