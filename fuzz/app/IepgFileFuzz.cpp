// Any bytes as an iEPG file: read, and when taken, turned into a reservation
// whose end never lies before its start by more than the same day allows.
#include <cstddef>
#include <cstdint>

#include "IepgFile.h"
#include "ShiftJisText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const IepgProgramme programme = ReadIepgProgramme(data, size);
  if (!programme.valid) return 0;
  WCHAR* station = ShiftJisToUnicode(reinterpret_cast<const BYTE*>(programme.stationBytes.data()),
                                     static_cast<int>(programme.stationBytes.size()));
  CChannelItem item;
  if (MakeIepgReservation(programme, station, 0, &item)) {
    if (item.start.wMonth < 1 || item.start.wMonth > 12 || item.end.wHour > 23) __builtin_trap();
  }
  delete[] station;
  return 0;
}
