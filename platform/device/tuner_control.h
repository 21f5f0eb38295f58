// Controls of the simulated tuner for tests and for PelkoTunerControl:
// presence (shared by every process of the user), chip type, faults, the
// broadcast folder and the log of control calls.
#pragma once

#include <string>
#include <vector>

#include "base/wintypes.h"

// Presence lives in a state file of the user's runtime folder, so the player,
// the record manager and PelkoTunerControl all see one tuner. A plug or
// unplug is announced: every process that watches (each one that tried to
// open the tuner) sends WM_DEVICECHANGE to its registered windows. Setting
// presence quietly (announce = false) only changes what opens see.
PELKO_API bool PelkoTunerIsPresent();
// False with the last error set when the state file cannot be written.
PELKO_API bool PelkoTunerSetPresence(bool present, bool announce);
// Starts this process's watcher of the presence state (once; later calls do nothing).
PELKO_API void PelkoTunerWatchPresence();

// Faults for tests; also read at first use from PELKO_TUNER_FAULTS, a comma
// list of: no_lock, tune_status=N, transport_error_every=N, shift_every=N,
// fail_reads, zero_reads.
struct PelkoTunerFaults {
  bool noLock = false;           // never reports lock
  BYTE tuneStatus = 0;           // status byte answered to a tune
  int transportErrorEvery = 0;   // every Nth packet sent carries the transport error bit
  int shiftEvery = 0;            // every Nth packet sent starts one byte late in its slot
  bool failReads = false;        // IOCTL_TUNER_READ_TS fails
  bool zeroReads = false;        // IOCTL_TUNER_READ_TS returns no bytes
};
PELKO_API void PelkoTunerSetFaults(const PelkoTunerFaults& faults);
PELKO_API PelkoTunerFaults PelkoTunerGetFaults();

// Chip type 0 or 1 (the chip-information reply); PELKO_TUNER_CHIP_TYPE sets it at start, 1 by default.
PELKO_API void PelkoTunerSetChipType(int chipType);

// Layer-clock milliseconds (PelkoNow) when the first packet since the last
// tune went out; 0 before it.
PELKO_API uint64_t PelkoTunerFirstPacketMs();

// Reads the broadcast folder again ($PELKO_TUNER_DIR or <program folder>/../broadcast)
// and forgets the tuned channel.
PELKO_API void PelkoTunerReloadBroadcast();

// One control call as the device received it: the code, the input bytes and,
// for the codes that carry data to the device in the output buffer (the
// command block), those bytes; a reply read logs the byte count asked for.
// Stream reads are not logged.
struct PelkoTunerCall {
  DWORD code = 0;
  std::vector<BYTE> input;
  std::vector<BYTE> block;
  DWORD replySize = 0;
  BOOL succeeded = FALSE;
};
PELKO_API std::vector<PelkoTunerCall> PelkoTunerCallLog();
PELKO_API void PelkoTunerClearCallLog();
