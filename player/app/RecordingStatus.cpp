/*
 * Chooses status texts from what is running at the moment of the call and loads them from the
 * program's string resources. The end text reads the state as it is after the end, so a flag still
 * set names the survivor and the other half of the pair names what stopped.
 */
#include "RecordingStatus.h"

#include <iterator>

namespace {

enum StatusString : UINT {
  kRecordingEnded = 161,
  kRecording = 61394,
  kRecordingStopped = 61395,
  kTimeShifting = 61396,
  kTimeShiftStopped = 61397,
  kSoundRecording = 61409,
  kSoundRecordingStopped = 61410,
};

CString Text(UINT id) {
  // Zero-filled, so a string that cannot be loaded gives an empty text.
  WCHAR text[128] = {};
  LoadStringW(nullptr, id, text, (int)std::size(text));
  return text;
}

CString Pair(UINT first, UINT second) {
  CString text;
  text.Format(u"%s / %s", (const WCHAR*)Text(first), (const WCHAR*)Text(second));
  return text;
}

UINT RecordingText(const RecordingState& state) { return state.hasVideo ? kRecording : kSoundRecording; }
UINT StoppedText(const RecordingState& state) { return state.hasVideo ? kRecordingStopped : kSoundRecordingStopped; }

}  // namespace

// The blink goes on when exactly one of the two still runs. mode and byUser count only when
// neither does: mode 1 gives the time-shift text, and byUser separates stopped from ended only for
// recordings with video.
CString RecordingEndStatusText(const RecordingState& state, int mode, int byUser, bool* keepBlinking) {
  *keepBlinking = state.recording != state.timeShifting;
  if (state.recording && !state.timeShifting) return Pair(RecordingText(state), kTimeShiftStopped);
  if (state.timeShifting && !state.recording) return Pair(StoppedText(state), kTimeShifting);
  if (state.recording) return CString();
  if (mode == 1) return Text(kTimeShiftStopped);
  if (!state.hasVideo) return Text(kSoundRecordingStopped);
  return Text(byUser != 0 ? kRecordingStopped : kRecordingEnded);
}

CString RecordingBlinkText(const RecordingState& state) {
  if (state.recording && state.timeShifting) return Pair(RecordingText(state), kTimeShifting);
  if (state.recording) return Text(RecordingText(state));
  if (state.timeShifting) return Text(kTimeShifting);
  return CString();
}
