// The status texts of recording and time-shift on the OSD line: at the end of
// either, and each time the signs light while one runs.
#pragma once

#include <afx.h>

// The live player's state as the texts need it.
struct RecordingState {
  bool recording = false;
  bool timeShifting = false;
  bool hasVideo = true;
};

// The text at the end of a recording (mode 0) or of time-shift (mode 1);
// *keepBlinking tells whether the blink timer goes on.
CString RecordingEndStatusText(const RecordingState& state, int mode, int byUser, bool* keepBlinking);
// The text when the signs light; empty when nothing runs.
CString RecordingBlinkText(const RecordingState& state);
