/*
 * Maps the result of a graph build to the error box and to whether playback goes on.
 */
#include "BuildResult.h"

namespace {

// Codes whose unconnected pin says nothing useful about what is missing.
bool NamesNoSubtype(HRESULT hr) {
  return hr == (HRESULT)0x80040265 || hr == kClassNotRegistered || hr == (HRESULT)0x80044066 ||
         hr == kNoDecompressor;
}

}  // namespace

BuildOutcome ClassifyBuildResult(HRESULT hr, BuildSource source) {
  BuildOutcome outcome;
  const bool file = source == BuildSource::kFile;
  // The two named codes are success values, not negative, so the sign test alone would miss them.
  if (!(hr < 0 || hr == kPartialRender || (file && hr == kAudioNotRendered))) return outcome;
  outcome.showBox = true;
  outcome.missingSubtype = NamesNoSubtype(hr);
  outcome.goOn = hr == kNoDecompressor || hr == kPartialRender || hr == kInvalidMediaType || (file && hr == E_FAIL);
  return outcome;
}
