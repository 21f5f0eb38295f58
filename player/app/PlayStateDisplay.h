// What the frame's time display and seek slider show for the play state: the
// position refresh period of each play-state code, the position and length
// texts, the seek thumb, and the broadcast clock line.
#pragma once

#include <afx.h>

#include <windows.h>

// Play-state codes: 0 and 1 stopped, 2 playing, 3 paused, 4-7 forward at
// x0.5, x2, x4, x8, 8-11 reverse at x0.5, x2, x4, x8, 12 reverse x1, 13 connecting.
enum PlayStateCode {
  kStateStoppedHidden = 0,
  kStateStopped = 1,
  kStatePlaying = 2,
  kStatePaused = 3,
  kStateConnecting = 13,
};

// The position refresh period in ms (1000 divided by the absolute rate); 0
// when the code stops the refresh.
UINT PositionRefreshPeriod(int code);

// "hh:mm:ss" of a length in 100 ns units.
CString MediaLengthText(LONGLONG length);
// "hh:mm:ss/<length text>" of a position in 100 ns units.
CString PositionText(LONGLONG position, const CString& lengthText);
// The seek slider's thumb (0..200) for a position; -1 without a length.
int SeekThumbFor(LONGLONG position, LONGLONG length);
// "yy/mm/dd hh:mm:ss" of the broadcast clock.
CString BroadcastClockText(const SYSTEMTIME& clock);
