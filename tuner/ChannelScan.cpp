// The channel scan over UHF 13 to 62: tune, wait for lock, read the NIT for
// the station's name and key, then write the sorted channel table.
#include <mutex>

#include "AribName.h"
#include "ChannelTable.h"
#include "Darv_1Seg.h"
#include "NitParser.h"
#include "StreamBuffer.h"
#include "SyncMonitor.h"
#include "TunerDevice.h"
#include "TunerSlots.h"

namespace {

constexpr int kFirstUhfChannel = 13;
constexpr int kScanSteps = 50;
constexpr int kProbeTries = 10000;
constexpr DWORD kLockWaitMs = 500;
constexpr DWORD kStepPauseMs = 10;
constexpr WORD kNitPid = 0x0010;

std::mutex g_scanLock;

// Step 0 is channel 13 at 473143 kHz, step 14 is channel 27 at 557143 kHz.
int UhfFrequencyKHz(int step) { return 473143 + 6000 * step; }

// Reads packets of the tuned channel until a NIT gives a name.
bool ProbeChannel(std::u16string& name, int& key, int slot) {
  TunerSlotState& state = TunerSlotOf(slot);
  CStreamBuffer buffer(nullptr, slot);
  NitParser nit;
  BYTE packet[kTsPacketSize];
  // The limit counts packets of every PID, so a channel without a NIT is given up after 10000
  // reads.
  for (int tries = 0; tries < kProbeTries; ++tries) {
    // A cancelled scan looks like a nameless channel here; the caller tests searchFlag again to
    // tell them apart.
    if (state.searchFlag != 1) return false;
    if (buffer.Read(packet, sizeof packet) != 0) return false;  // no data for a second
    if (packet[0] != kTsSyncByte || (packet[1] & 0x80)) continue;
    WORD pid = WORD((packet[1] & 0x1F) << 8 | packet[2]);
    if (pid != kNitPid) continue;
    bool unitStart = packet[1] & 0x40;
    int control = (packet[3] >> 4) & 3;
    if (control == 0 || control == 2) continue;  // no payload
    size_t at = 4;
    // The length byte does not count itself: a length of 10 puts the payload at 15. The next test
    // drops packets whose length reaches past the end.
    if (control == 3) at += 1 + size_t(packet[4]);
    if (at >= sizeof packet) continue;
    if (!nit.Feed(unitStart, packet + at, sizeof packet - at)) continue;
    name = AribStringToUnicode(nit.NameBytes().data(), nit.NameBytes().size());
    key = nit.KeyId();
    return true;
  }
  return false;
}

// With chipType 0 the tune command is sent up to twice with one lock test after each, about 1 s in
// all; otherwise it is sent once and the lock tested up to four times, about 2 s. searchFlag is
// read only between the waits, so a cancel can take 500 ms to be noticed.
bool TuneAndLock(int frequencyKHz, DWORD found, int chipType, int slot) {
  TunerSlotState& state = TunerSlotOf(slot);
  BYTE data[8];
  TunerTuneData(frequencyKHz, found, data);
  BYTE status = 0;
  if (chipType == 0) {
    for (int i = 0; i < 2 && state.searchFlag == 1; ++i) {
      TunerWrite(0x10, 0, data, &status, slot);
      Sleep(kLockWaitMs);
      if (TunerLocked(slot)) return true;
    }
    return false;
  }
  TunerWrite(0x10, 0, data, &status, slot);
  for (int i = 0; i < 4 && state.searchFlag == 1; ++i) {
    Sleep(kLockWaitMs);
    if (TunerLocked(slot)) return true;
  }
  return false;
}

bool TunerUsable(int slot) { return DMB_isOpened(slot) && DMB_isExistDevice(slot); }

}  // namespace

extern "C" {

// Runs the whole scan on the calling thread and returns 1 when finished or cancelled, 0 for an
// invalid slot or an unusable tuner. SendMessageW waits for the window's answer, so if another
// thread owns notify, it must keep handling messages during the scan.
int DMB_SearchChannel(HWND notify, int* reserved, int slot) {
  if (!IsValidTunerSlot(slot)) return 0;
  TunerSlotState& state = TunerSlotOf(slot);
  int chipType;
  {
    std::lock_guard<std::mutex> guard(g_scanLock);
    state.searchFlag = 1;
    chipType = TunerChipType(slot);
  }
  // Monitor and streaming stop before the first tuning, as the scan retunes the slot and reads its
  // packets itself.
  StopMonitorThread(slot);
  DMB_StopStreaming(slot);
  if (reserved) *reserved = 0;
  // Without a tuner every channel would look empty: keep the old table and
  // tell the dialog the scan did not complete.
  if (!TunerUsable(slot)) {
    SendMessageW(notify, WM_CHSCAN_COMPLETE, 0, TUNER_ERR_OPEN_FAILED);
    return 0;
  }
  // Collected here and written only at the end, so a cancelled scan leaves the old table in place.
  std::vector<ChannelEntry> found;
  for (int step = 0; step < kScanSteps; ++step) {
    if (state.searchFlag != 1) {
      SendMessageW(notify, WM_CHSCAN_CANCELLED, 0, slot);
      return 1;
    }
    SendMessageW(notify, WM_CHSCAN_PROGRESS, kScanSteps, step);
    int frequency = UhfFrequencyKHz(step);
    if (!TuneAndLock(frequency, DWORD(found.size()), chipType, slot)) {
      Sleep(kStepPauseMs);
      continue;
    }
    ChannelEntry entry;
    if (!ProbeChannel(entry.name, entry.key, slot)) continue;
    entry.channel = step + kFirstUhfChannel;
    entry.frequency = frequency;
    found.push_back(entry);
    SendMessageW(notify, WM_CHSCAN_FOUND, 0, LPARAM(found.size()));
    Sleep(kStepPauseMs);
  }
  // Catches a cancel during the last step, which the test at the top of the loop no longer sees.
  if (state.searchFlag != 1) {
    SendMessageW(notify, WM_CHSCAN_CANCELLED, 0, slot);
    return 1;
  }
  // With the tuner gone midway the remaining channels only looked empty, so the incomplete list is
  // not written.
  if (!TunerUsable(slot)) {
    SendMessageW(notify, WM_CHSCAN_COMPLETE, 0, TUNER_ERR_OPEN_FAILED);
    return 0;
  }
  SortChannelList(found, false);
  WriteChannelTable(found);
  SendMessageW(notify, WM_CHSCAN_COMPLETE, 0, slot);
  return 1;
}

int DMB_StopSearchChannel(int slot) {
  // Clears the flag without waiting; the scan ends at its next test and may still be running when
  // this returns.
  TunerSlotOf(slot).searchFlag = 0;
  return slot;
}

}  // extern "C"
