/*
 * Turns play-state codes, 100 ns positions and broadcast times into the refresh periods, texts and
 * thumb places the frame shows.
 */
#include "PlayStateDisplay.h"

namespace {

constexpr LONGLONG kUnitsPerSecond = 10000000;
constexpr int kSeekSliderRange = 200;

}  // namespace

UINT PositionRefreshPeriod(int code) {
  switch (code) {
    case kStatePlaying:
    case 12: return 1000;
    case 4:
    case 8: return 2000;
    case 5:
    case 9: return 500;
    case 6:
    case 10: return 250;
    case 7:
    case 11: return 125;
    default: return 0;
  }
}

CString MediaLengthText(LONGLONG length) {
  // Whole seconds, cut off: 36619999999 gives 3661, shown as 01:01:01. Hours do not wrap at 24.
  const LONGLONG s = length / kUnitsPerSecond;
  CString text;
  text.Format(u"%02d:%02d:%02d", (int)(s / 3600), (int)(s / 60 % 60), (int)(s % 60));
  return text;
}

CString PositionText(LONGLONG position, const CString& lengthText) {
  CString text = MediaLengthText(position);
  text += u"/";
  text += lengthText;
  return text;
}

int SeekThumbFor(LONGLONG position, LONGLONG length) {
  if (length == 0) return -1;
  // Adding 0.5 rounds to the nearest step: a third of the length is 66.67, so the thumb stands at
  // 67.
  return (int)((double)position * kSeekSliderRange / (double)length + 0.5);
}

CString BroadcastClockText(const SYSTEMTIME& t) {
  CString text;
  text.Format(u"%02d/%02d/%02d %02d:%02d:%02d", t.wYear % 100, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
  return text;
}
