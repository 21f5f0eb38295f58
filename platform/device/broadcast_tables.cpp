/*
 * Makes the clock and programme tables of a looped transport stream follow the wall clock. Learn
 * collects the loop's present/following events, sorted by start, and the length of the cycle they
 * form. Rewrite then patches packets in place with the current time, or with the event that the
 * endlessly repeated schedule has at that moment. Learn has to run first, since without events
 * only the clock tables change. Times are Unix seconds shifted to UTC+9, and a section is handled
 * only when one packet holds it whole.
 */
#include "device/broadcast_tables.h"

#include <algorithm>
#include <cstring>

#include "device/ts_loop.h"

namespace {

constexpr int64_t kJstOffset = 9 * 3600;
constexpr int64_t kMjdOfUnixEpoch = 40587;
constexpr BYTE kTdt = 0x70, kTot = 0x73, kEitPresentFollowing = 0x4E;

int Pid(const BYTE* p) { return ((p[1] & 0x1F) << 8) | p[2]; }

BYTE Bcd(int value) { return static_cast<BYTE>(((value / 10) << 4) | (value % 10)); }
int FromBcd(BYTE b) { return (b >> 4) * 10 + (b & 0x0F); }

// Rounds down where plain division rounds towards zero, so a time before the epoch or the first
// event still falls in the right day or cycle: -1 over 86400 gives -1, not 0.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// MJD + BCD hh mm ss.
void WriteMjdTime(BYTE* out, int64_t seconds) {
  const int64_t day = FloorDiv(seconds, 86400);
  const int64_t inDay = seconds - day * 86400;
  const int64_t mjd = day + kMjdOfUnixEpoch;
  out[0] = static_cast<BYTE>(mjd >> 8);
  out[1] = static_cast<BYTE>(mjd);
  out[2] = Bcd(static_cast<int>(inDay / 3600));
  out[3] = Bcd(static_cast<int>(inDay / 60 % 60));
  out[4] = Bcd(static_cast<int>(inDay % 60));
}

int64_t ReadMjdTime(const BYTE* in) {
  const int64_t mjd = (in[0] << 8) | in[1];
  return (mjd - kMjdOfUnixEpoch) * 86400 + FromBcd(in[2]) * 3600 + FromBcd(in[3]) * 60 + FromBcd(in[4]);
}

// The section that starts in this packet and ends in it: its start and the
// room from there to the packet's end; null when there is none.
BYTE* WholeSection(BYTE* p, size_t& room) {
  if ((p[1] & 0x40) == 0 || (p[3] & 0x10) == 0) return nullptr;
  size_t at = 4;
  // Skips the adaptation field, whose length byte does not count itself.
  if (p[3] & 0x20) at += 1 + p[4];
  if (at >= 188) return nullptr;
  at += 1 + p[at];  // pointer field
  if (at + 3 > 188) return nullptr;
  const size_t length = 3 + (((p[at + 1] & 0x0F) << 8) | p[at + 2]);
  if (at + length > 188) return nullptr;
  room = 188 - at;
  return p + at;
}

void PutCrc(BYTE* section, size_t sizeWithCrc) {
  const DWORD crc = PelkoSectionCrc32(section, sizeWithCrc - 4);
  BYTE* c = section + sizeWithCrc - 4;
  c[0] = static_cast<BYTE>(crc >> 24);
  c[1] = static_cast<BYTE>(crc >> 16);
  c[2] = static_cast<BYTE>(crc >> 8);
  c[3] = static_cast<BYTE>(crc);
}

}  // namespace

// High bit first, from all ones, with no final inversion. With the result stored high byte first,
// as PutCrc does, running this over the section and its CRC gives 0.
DWORD PelkoSectionCrc32(const BYTE* data, size_t size) {
  DWORD crc = 0xFFFFFFFF;
  for (size_t i = 0; i < size; ++i) {
    crc ^= static_cast<DWORD>(data[i]) << 24;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x80000000) ? (crc << 1) ^ 0x04C11DB7 : crc << 1;
  }
  return crc;
}

void PelkoBroadcastTables::Learn(const PelkoTsLoop& loop) {
  events_.clear();
  BYTE packet[188];
  for (size_t i = 0; i < loop.PacketCount(); ++i) {
    std::memcpy(packet, loop.FilePacket(i), 188);
    if (Pid(packet) != 0x0012 && Pid(packet) != 0x0027) continue;
    size_t room = 0;
    const BYTE* s = WholeSection(packet, room);
    if (s == nullptr || s[0] != kEitPresentFollowing) continue;
    const size_t end = 3 + (((s[1] & 0x0F) << 8) | s[2]) - 4;
    for (size_t at = 14; at + 12 <= end;) {
      Event e;
      e.id = static_cast<WORD>((s[at] << 8) | s[at + 1]);
      e.start = ReadMjdTime(s + at + 2);
      // 0xFF is no BCD value and marks an undefined duration, which is filled in after the sort.
      e.duration = (s[at + 7] == 0xFF) ? -1 : FromBcd(s[at + 7]) * 3600 + FromBcd(s[at + 8]) * 60 + FromBcd(s[at + 9]);
      const size_t loopLength = ((s[at + 10] & 0x0F) << 8) | s[at + 11];
      if (at + 12 + loopLength > end) break;
      e.descriptors.assign(s + at + 12, s + at + 12 + loopLength);
      at += 12 + loopLength;
      // An event can turn up in many packets of the loop; the first copy of an id is kept.
      if (std::none_of(events_.begin(), events_.end(), [&](const Event& k) { return k.id == e.id; }))
        events_.push_back(std::move(e));
    }
  }
  // Both the filling of unknown durations below and the search in RewriteEit need the order by
  // start.
  std::sort(events_.begin(), events_.end(), [](const Event& a, const Event& b) { return a.start < b.start; });
  // A programme of unknown length lasts until the next one (the last: an hour).
  for (size_t i = 0; i < events_.size(); ++i) {
    if (events_[i].duration >= 0) continue;
    events_[i].duration = (i + 1 < events_.size()) ? events_[i + 1].start - events_[i].start : 3600;
  }
  cycle_ = events_.empty() ? 0 : events_.back().start + events_.back().duration - events_.front().start;
  // RewriteEit divides by cycle_, and the empty list keeps it from getting there.
  if (cycle_ <= 0) events_.clear();
}

void PelkoBroadcastTables::Rewrite(BYTE packet[188], int64_t wallNs) const {
  const int pid = Pid(packet);
  if (pid != 0x0014 && pid != 0x0012 && pid != 0x0027) return;
  size_t room = 0;
  BYTE* section = WholeSection(packet, room);
  if (section == nullptr) return;
  const int64_t jst = FloorDiv(wallNs, 1000000000) + kJstOffset;
  if (pid == 0x0014 && (section[0] == kTdt || section[0] == kTot)) RewriteTime(section, jst);
  else if (section[0] == kEitPresentFollowing) RewriteEit(section, room, jst);
}

void PelkoBroadcastTables::RewriteTime(BYTE* section, int64_t jst) const {
  const size_t length = 3 + (((section[1] & 0x0F) << 8) | section[2]);
  if (length < 8) return;
  WriteMjdTime(section + 3, jst);
  // Only the kTot table ends in a CRC; the 14 bytes are header, time, descriptor length and CRC.
  if (section[0] == kTot && length >= 14) PutCrc(section, length);
}

bool PelkoBroadcastTables::RewriteEit(BYTE* section, size_t room, int64_t jst) const {
  // Section 0 carries the present event and section 1 the following one. This return and the one
  // for lack of room come before the first write, so a refused section stays as it was.
  if (events_.empty() || section[6] > 1) return false;
  const int64_t n = static_cast<int64_t>(events_.size());
  const int64_t anchor = events_.front().start;
  const int64_t cycle = FloorDiv(jst - anchor, cycle_);
  const int64_t within = jst - anchor - cycle * cycle_;
  // Ends as the last event already started; in a gap the earlier one stays present.
  int64_t present = 0;
  while (present + 1 < n && events_[present + 1].start - anchor <= within) ++present;
  // Programme number k of the endless schedule: cycle k / n, event k % n.
  const int64_t number = cycle * n + present + section[6];
  // The remainder keeps the sign of number: with 3 events, -1 gives (-1 + 3) % 3 = 2, the last
  // event of cycle -1.
  const Event& e = events_[static_cast<size_t>(((number % n) + n) % n)];
  const int64_t start = anchor + FloorDiv(number, n) * cycle_ + (e.start - anchor);

  // Section header, event header, descriptors and CRC: one event replaces whatever the section
  // listed.
  const size_t length = 14 + 12 + e.descriptors.size() + 4;
  if (length > room) return false;
  BYTE* s = section;
  const int sectionLength = static_cast<int>(length - 3);
  s[1] = static_cast<BYTE>((s[1] & 0xF0) | (sectionLength >> 8));
  s[2] = static_cast<BYTE>(sectionLength);
  // section[6] is left out, so both sections get the same version, which steps by one with each
  // programme and wraps at 32.
  const int version = static_cast<int>(((cycle * n + present) % 32 + 32) % 32);
  s[5] = static_cast<BYTE>((s[5] & 0xC1) | (version << 1));
  BYTE* ev = s + 14;
  // Moves on by n each cycle, so a repeat gets a new id: with 3 events, 100 becomes 103.
  const WORD id = static_cast<WORD>(e.id + FloorDiv(number, n) * n);
  ev[0] = static_cast<BYTE>(id >> 8);
  ev[1] = static_cast<BYTE>(id);
  WriteMjdTime(ev + 2, start);
  ev[7] = Bcd(static_cast<int>(e.duration / 3600));
  ev[8] = Bcd(static_cast<int>(e.duration / 60 % 60));
  ev[9] = Bcd(static_cast<int>(e.duration % 60));
  const int running = section[6] == 0 ? 4 : 1;  // running / not yet running
  ev[10] = static_cast<BYTE>((running << 5) | (e.descriptors.size() >> 8));
  ev[11] = static_cast<BYTE>(e.descriptors.size());
  std::memcpy(ev + 12, e.descriptors.data(), e.descriptors.size());
  PutCrc(s, length);
  // Stuffing up to the packet's end wipes what a longer old section left behind.
  std::memset(s + length, 0xFF, room - length);
  return true;
}
