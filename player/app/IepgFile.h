// The iEPG file a browser hands the player for a reservation: Shift_JIS text
// whose first eight lines name the station, the date and the start and end
// times. Read as bytes, apart from any window.
#pragma once

#include <afx.h>

#include <string>

#include "ChannelItem.h"

// Only the first eight lines are read, each at most this many bytes (a longer
// line reads as several).
inline constexpr size_t kIepgLineBytes = 2047;
inline constexpr size_t kIepgMostBytesRead = 8 * (kIepgLineBytes + 1);

struct IepgProgramme {
  bool valid = false;        // every line there, version 1, every field a calendar value
  std::string stationBytes;  // the rest of the station line, its line end included (Shift_JIS)
  int year = 0, month = 0, day = 0;
  int startHour = 0, startMinute = 0;
  int endHour = 0, endMinute = 0;
};

IepgProgramme ReadIepgProgramme(const BYTE* data, size_t size);

// The reservation the programme asks for: state 1, start and end on the
// programme's date, the end a day later when the start hour is after the end
// hour. FALSE when a time does not exist in the local calendar.
BOOL MakeIepgReservation(const IepgProgramme& programme, const CString& station, int channel, CChannelItem* item);
