// CChannelItem: one reservation (kind, station, channel, state, local start
// and end). The main window, the dialogs and the record manager share it.
#pragma once

#include <afx.h>

class CChannelItem {
 public:
  CChannelItem() = default;

  // Set the date, hour and minute of one end of the range; the second becomes 0.
  void SetStart(int year, int month, int day, int hour, int minute) { SetParts(start, year, month, day, hour, minute); }
  void SetEnd(int year, int month, int day, int hour, int minute) { SetParts(end, year, month, day, hour, minute); }

  CString kind;     // "Video" for television
  CString station;  // SName of the channel table
  int channel = 0;  // index in the current region's channel list
  int state = 1;    // 1 waiting, 0 being recorded, 2 not recorded (its recording could not start)
  SYSTEMTIME start{};
  SYSTEMTIME end{};

 private:
  static void SetParts(SYSTEMTIME& time, int year, int month, int day, int hour, int minute) {
    time.wYear = (WORD)year;
    time.wMonth = (WORD)month;
    time.wDay = (WORD)day;
    time.wHour = (WORD)hour;
    time.wMinute = (WORD)minute;
    time.wSecond = 0;
  }
};
