/*
 * Puts presets into their default state and looks up subtitle parameter ids. The constructor goes
 * through reset(), which relies on resetSubtitles() for the defaults listed in kValues.
 */
#include "TvideoPreset.h"

namespace {
constexpr int kMaxNameLength = 260;
}

int TsubtitlesSettings::indexOf(int id) {
  for (int i = 0; i < kCount; ++i)
    if (kValues[i].id == id) return i;
  return -1;
}

TvideoPreset::TvideoPreset(const WCHAR* presetName) : name(CString(presetName ? presetName : u"").Left(kMaxNameLength)) {
  reset();
}

void TvideoPreset::reset() {
  pictProp = TpictPropSettings{};
  resetSubtitles();
  inputFlip = outputFlip = timeOffset = 0;
  subtitleValue = 16;
}

void TvideoPreset::resetSubtitles() {
  subtitles = TsubtitlesSettings{};
  // The assignment above leaves zeros here; index 1, parameter 802, gets 129.
  for (int i = 0; i < TsubtitlesSettings::kCount; ++i) subtitles.values[i] = TsubtitlesSettings::kValues[i].defaultValue;
  expand.expandLeft = expand.expandRight = expand.expandTop = expand.expandBottom = 0;
  expansionNeeded = false;
}
