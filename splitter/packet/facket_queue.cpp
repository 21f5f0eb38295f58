/*
 * Stores packets as records in a file and reads them back by their position from the oldest. Add
 * keeps the newest packet in memory and writes it when a packet arrives that cannot be merged into
 * it. Records vary in length, so a write also sets the offset of the next slot, and a new lap
 * starts at byte 0 over the older records. One lock covers the indexes and the file position,
 * which reads and writes share.
 */
#include "packet/facket_queue.h"

#include <cstring>

#include "crt/wstdio.h"
#include "packet/packet_queue.h"
#include "mfc/cstring.h"
#include "parse/splitter_services.h"
#include "parse/splitter_trace.h"

namespace {

// Copying bytes keeps these accesses valid whatever the alignment of the head buffer.
void PutInt(BYTE* head, int offset, int value) { std::memcpy(head + offset, &value, 4); }
void PutTime(BYTE* head, int offset, REFERENCE_TIME value) { std::memcpy(head + offset, &value, 8); }
int GetInt(const BYTE* head, int offset) {
  int value;
  std::memcpy(&value, head + offset, 4);
  return value;
}
REFERENCE_TIME GetTime(const BYTE* head, int offset) {
  REFERENCE_TIME value;
  std::memcpy(&value, head + offset, 8);
  return value;
}

}  // namespace

// At least one slot is kept, so the modulo by the slot count never divides by zero. Lap -1 marks a
// slot not yet written. If the file cannot be opened, packets are still accepted but no record is
// ever stored.
CFacketQueue::CFacketQueue(LPCWSTR pinName, int slotCount)
    : m_slotCount(slotCount > 0 ? slotCount : 1), m_offsets(size_t(m_slotCount), 0), m_slotLap(size_t(m_slotCount), -1) {
  CString path;
  path.Format(u"%s\\%s.tmp", ReadRegistryString(u"Install_Dir").GetString(), pinName);
  m_file = _wfopen(path, u"w+b");
}

CFacketQueue::~CFacketQueue() {
  Clear();
  if (m_file) fclose(m_file);
}

int CFacketQueue::GetCount() {
  CAutoLock lock(&m_lock);
  return m_recordCount;
}

int CFacketQueue::GetSize() {
  CAutoLock lock(&m_lock);
  return m_size;
}

void CFacketQueue::Add(CPacket* packet) {
  if (!packet) return;
  CAutoLock lock(&m_lock);
  m_size += packet->m_size;
  if (m_recordCount > 0 && CanMergeInto(m_held, packet)) {
    MergePacketInto(m_held, packet);
    delete packet;
    return;
  }
  // The held packet can take no more data, so it becomes a record now; without a file it is just
  // dropped.
  if (m_held) {
    if (m_file) WriteHeld();
    delete m_held;
  }
  m_held = packet;
}

// Runs under the lock taken by Add and leaves the held packet for Add to delete.
void CFacketQueue::WriteHeld() {
  using namespace TimeShiftRecord;
  if (m_write >= m_slotCount) m_write = 0;
  BYTE head[kHeadBytes] = {};
  PutInt(head, kTrackNumber, int(m_held->m_trackNumber));
  PutInt(head, kTimeStampBreak, m_held->m_timeStampBreak);
  PutInt(head, kDiscontinuity, m_held->m_discontinuity);
  PutInt(head, kSyncPoint, m_held->m_syncPoint);
  PutInt(head, kAppendable, m_held->m_appendable);
  PutInt(head, kPreroll, m_held->m_preroll);
  PutInt(head, kKind, int(m_held->m_kind & 0xFF));
  PutTime(head, kStart, m_held->m_start);
  PutTime(head, kStop, m_held->m_stop);
  PutInt(head, kSize, m_held->m_size);
  PutInt(head, kCapacity, m_held->m_capacity);
  const LONGLONG offset = m_offsets[size_t(m_write)];
  // A failed write returns before any index moves, so the record is not counted and the next one
  // reuses this slot and offset.
  if (_fseeki64(m_file, offset, SEEK_SET) != 0 || fwrite(head, 1, kHeadBytes, m_file) != size_t(kHeadBytes) ||
      (m_held->m_capacity > 0 && fwrite(m_held->m_data, 1, size_t(m_held->m_capacity), m_file) != size_t(m_held->m_capacity)))
    return;
  // The whole buffer is stored, not just the bytes in use: a record at offset 0 with a capacity of
  // 1024 ends at 72 + 1024 = 1096, where the next slot begins.
  const LONGLONG writtenEnd = offset + kHeadBytes + m_held->m_capacity;
  const int written = m_write;
  m_slotLap[size_t(written)] = m_lap;
  m_write += 1;
  if (m_write >= m_slotCount) {
    m_write = 0;
    m_offsets[0] = 0;
    m_lap += 1;
  } else {
    m_offsets[size_t(m_write)] = writtenEnd;
  }
  // A full ring gives up its oldest record as the write index reaches it:
  // it holds at most one record fewer than it has slots.
  if (m_write == m_oldest)
    m_oldest = (m_oldest + 1) % m_slotCount;
  else
    m_recordCount += 1;
  // Records of an earlier lap that this one's bytes now cover are gone.
  while (m_recordCount > 1 && m_oldest != written && m_slotLap[size_t(m_oldest)] < m_slotLap[size_t(written)] &&
         m_offsets[size_t(m_oldest)] < writtenEnd) {
    // If the new record ends at byte 2000, an earlier lap's record starting at 1096 is dropped,
    // while one starting at 2192 stays and ends the loop.
    m_oldest = (m_oldest + 1) % m_slotCount;
    m_recordCount -= 1;
  }
}

// Leaves the file positioned at the packet's data, which Read relies on for its second fread.
bool CFacketQueue::ReadHead(int slot, BYTE* head) {
  return _fseeki64(m_file, m_offsets[size_t(slot)], SEEK_SET) == 0 &&
         fread(head, 1, TimeShiftRecord::kHeadBytes, m_file) == size_t(TimeShiftRecord::kHeadBytes);
}

CPacket* CFacketQueue::Read(int& position) {
  using namespace TimeShiftRecord;
  CAutoLock lock(&m_lock);
  if (!m_file || position < 0 || position >= m_recordCount) return nullptr;
  // With 1200 slots and the oldest in slot 1198, position 5 is slot 1203 % 1200 = 3.
  const int slot = (m_oldest + position) % m_slotCount;
  BYTE head[kHeadBytes];
  if (!ReadHead(slot, head)) return nullptr;
  // Advanced before the size is checked, so a record with an unusable size is passed over as an
  // untimed, empty packet instead of being met again.
  position += 1;
  CPacket* packet = new CPacket;
  const int size = GetInt(head, kSize);
  if (size < 0 || size >= kMaxSize) {
    packet->m_start = CPacket::INVALID_TIME;
    return packet;
  }
  packet->m_trackNumber = DWORD(GetInt(head, kTrackNumber));
  packet->m_timeStampBreak = GetInt(head, kTimeStampBreak);
  packet->m_discontinuity = GetInt(head, kDiscontinuity);
  packet->m_syncPoint = GetInt(head, kSyncPoint);
  packet->m_appendable = GetInt(head, kAppendable);
  packet->m_preroll = GetInt(head, kPreroll);
  packet->m_kind = DWORD(GetInt(head, kKind) & 0xFF);
  packet->m_start = GetTime(head, kStart);
  packet->m_stop = GetTime(head, kStop);
  // If the data cannot be read in full, the packet keeps its times and flags but carries no bytes.
  if (size > 0 && (!packet->SetSize(size) || fread(packet->m_data, 1, size_t(size), m_file) != size_t(size)))
    packet->SetSize(0);
  return packet;
}

REFERENCE_TIME CFacketQueue::GetRecordTime(int position) {
  CAutoLock lock(&m_lock);
  if (!m_file || position < 0 || position >= m_recordCount) return CPacket::INVALID_TIME;
  BYTE head[TimeShiftRecord::kHeadBytes];
  if (!ReadHead((m_oldest + position) % m_slotCount, head)) return CPacket::INVALID_TIME;
  return GetTime(head, TimeShiftRecord::kStart);
}

// Only the indexes move; the bytes stay in the file until overwritten. Positions count from the
// oldest record, so a reader must lower its own by one, as TakeFromRing does.
void CFacketQueue::DropOldest() {
  CAutoLock lock(&m_lock);
  if (!m_file || m_recordCount <= 0) return;
  m_oldest = (m_oldest + 1) % m_slotCount;
  m_recordCount -= 1;
}

void CFacketQueue::Clear() {
  CAutoLock lock(&m_lock);
  SplitterTrace("CFacketQueue::Clearing Queue.........................:%d\n", m_recordCount);
  m_size = 0;
  delete m_held;
  m_held = nullptr;
  m_oldest = m_write = m_recordCount = 0;
  // The other slots need no reset, since each gets its offset from the write before it.
  m_offsets[0] = 0;
}
