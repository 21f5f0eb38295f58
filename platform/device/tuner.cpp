#include "device/tuner.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "device/tuner_protocol.h"
#include "kernel/clock.h"

namespace {

// How far a reader may fall behind before the tuner's own buffer overflows
// and the oldest packets are lost, as on the real stick.
constexpr int64_t kBacklogNs = 10'000'000'000;

PelkoTunerFaults FaultsFromEnvironment() {
  PelkoTunerFaults faults;
  const char* env = std::getenv("PELKO_TUNER_FAULTS");
  if (env == nullptr) return faults;
  std::stringstream list(env);
  std::string item;
  while (std::getline(list, item, ',')) {
    const size_t eq = item.find('=');
    const std::string name = item.substr(0, eq);
    const int value = eq == std::string::npos ? 0 : std::atoi(item.c_str() + eq + 1);
    if (name == "no_lock") faults.noLock = true;
    else if (name == "tune_status") faults.tuneStatus = static_cast<BYTE>(value);
    else if (name == "transport_error_every") faults.transportErrorEvery = value;
    else if (name == "shift_every") faults.shiftEvery = value;
    else if (name == "fail_reads") faults.failReads = true;
    else if (name == "zero_reads") faults.zeroReads = true;
  }
  return faults;
}

// The reading the chip reports for a reception quality of 0 to 100: 0 is a
// perfect signal, 10000 none at all, the scale the player's bands are made for.
int LevelReading(int quality) {
  const int loss = 100 - std::clamp(quality, 0, 100);
  return loss * loss;
}

}  // namespace

PelkoSimulatedTuner& PelkoSimulatedTuner::Instance() {
  static PelkoSimulatedTuner& tuner = *new PelkoSimulatedTuner();
  return tuner;
}

PelkoSimulatedTuner::PelkoSimulatedTuner() {
  faults_ = FaultsFromEnvironment();
  if (const char* chip = std::getenv("PELKO_TUNER_CHIP_TYPE"); chip != nullptr && std::atoi(chip) == 0) chipType_ = 0;
  map_ = PelkoReadTunerChannelMap(PelkoTunerBroadcastFolder());
}

std::vector<BYTE> PelkoSimulatedTuner::ChipInfo() {
  std::lock_guard<std::mutex> g(lock_);
  // Chip and firmware: byte 3 is 1 for chip type 0.
  return {0x00, 0x01, 0x02, static_cast<BYTE>(chipType_ == 0 ? 1 : 2), 0x10, 0x05};
}

bool PelkoSimulatedTuner::LockedLocked() const {
  return station_ != nullptr && !faults_.noLock && channel_->signalLevel > 0;
}

BYTE PelkoSimulatedTuner::LockStatus() {
  std::lock_guard<std::mutex> g(lock_);
  return LockedLocked() ? 1 : 0;
}

std::shared_ptr<PelkoSimulatedTuner::Station> PelkoSimulatedTuner::StationOf(const PelkoTunerChannel& channel) {
  auto& cached = stations_[channel.file];
  if (cached) return cached;
  auto station = std::make_shared<Station>();
  if (!station->loop.Load(channel.file, channel.bitRate)) return nullptr;
  station->tables.Learn(station->loop);
  cached = station;
  return station;
}

BYTE PelkoSimulatedTuner::Tune(int frequencyKHz) {
  std::lock_guard<std::mutex> g(lock_);
  channel_ = map_.Find(frequencyKHz);
  station_ = channel_ ? StationOf(*channel_) : nullptr;
  // The demodulator keeps what it receives from the tune on: the library's
  // lock and settle waits lose none of the broadcast, and the first read
  // after them finds it waiting, as on the stick.
  nextPacket_ = station_ ? station_->loop.PacketAt(PelkoNowNs()) : 0;
  firstPacketNs_ = 0;
  return faults_.tuneStatus;
}

void PelkoSimulatedTuner::StreamOn(bool on) {
  std::lock_guard<std::mutex> g(lock_);
  streamOn_ = on;
}

void PelkoSimulatedTuner::StartPipe(bool started) {
  std::lock_guard<std::mutex> g(lock_);
  pipeStarted_ = started;
}

void PelkoSimulatedTuner::Reset() {
  std::lock_guard<std::mutex> g(lock_);
  streamOn_ = pipeStarted_ = false;
}

void PelkoSimulatedTuner::SignalBytes(BYTE* slot) const {
  const int reading = LevelReading(channel_->signalLevel);
  if (chipType_ == 0) {
    slot[188] = static_cast<BYTE>(reading & 0xFF);
    slot[189] = static_cast<BYTE>((reading >> 8) & 0x7F);
  } else {
    // The library scales the 24-bit value by 720/1024; send the smallest that gives the reading back.
    const int raw = (reading * 1024 + 719) / 720;
    slot[188] = static_cast<BYTE>(raw >> 16);
    slot[189] = static_cast<BYTE>(raw >> 8);
    slot[190] = static_cast<BYTE>(raw);
  }
}

bool PelkoSimulatedTuner::ReadStream(BYTE* result, DWORD& bytes) {
  using namespace pelko_tuner;
  std::lock_guard<std::mutex> g(lock_);
  bytes = 0;
  if (faults_.failReads) return false;
  // Only the status records need clearing: a slot whose record says 0 bytes
  // is not looked at, and a filled slot's room past its bytes carries nothing.
  std::memset(result + kStatusOffset, 0, kStatusRecordSize * kSlotCount);
  if (faults_.zeroReads || !streamOn_ || !pipeStarted_ || !LockedLocked()) return true;

  const PelkoTsLoop& loop = station_->loop;
  const int64_t now = PelkoNowNs();
  // Air times only grow, so the packets on air are counted on from the next
  // one: a few neighbouring times rather than two searches of the whole
  // file's, each step of which missed the cache after the reader's sleep.
  if (loop.AirTimeNs(nextPacket_) <= now - kBacklogNs) nextPacket_ = loop.PacketAt(now - kBacklogNs);
  size_t count = 0;
  while (count < kSlotCount && loop.AirTimeNs(nextPacket_ + count) <= now) ++count;
  if (count == 0) return true;

  if (firstPacketNs_ == 0) firstPacketNs_ = now;
  const int64_t wallAtNow = PelkoWallClockNs();
  for (size_t k = 0; k < count; ++k, ++nextPacket_) {
    BYTE* slot = result + k * kSlotSize;
    loop.Packet(nextPacket_, slot);
    station_->tables.Rewrite(slot, wallAtNow - (now - loop.AirTimeNs(nextPacket_)));
    ++sentPackets_;
    if (faults_.transportErrorEvery > 0 && sentPackets_ % faults_.transportErrorEvery == 0) slot[1] |= 0x80;
    if (faults_.shiftEvery > 0 && sentPackets_ % faults_.shiftEvery == 0) {
      std::memmove(slot + 1, slot, kPacketSize - 1);
      slot[0] = 0x00;
    }
    SignalBytes(slot);
    DWORD record[3] = {static_cast<DWORD>(k), kSlotBytesWithLevel[chipType_], 0};
    std::memcpy(result + kStatusOffset + k * kStatusRecordSize, record, sizeof record);
  }
  bytes = static_cast<DWORD>(kReadResultSize);
  return true;
}

int64_t PelkoSimulatedTuner::FirstPacketNs() {
  std::lock_guard<std::mutex> g(lock_);
  return firstPacketNs_;
}

void PelkoSimulatedTuner::SetFaults(const PelkoTunerFaults& faults) {
  std::lock_guard<std::mutex> g(lock_);
  faults_ = faults;
}

PelkoTunerFaults PelkoSimulatedTuner::Faults() {
  std::lock_guard<std::mutex> g(lock_);
  return faults_;
}

void PelkoSimulatedTuner::SetChipType(int chipType) {
  std::lock_guard<std::mutex> g(lock_);
  chipType_ = chipType == 0 ? 0 : 1;
}

void PelkoSimulatedTuner::Reload() {
  std::lock_guard<std::mutex> g(lock_);
  map_ = PelkoReadTunerChannelMap(PelkoTunerBroadcastFolder());
  stations_.clear();
  channel_ = nullptr;
  station_.reset();
  streamOn_ = pipeStarted_ = false;
}
