// What a playback start does with the result of its graph build: whether the
// playback error box comes up, whether playback goes on after it, and where
// the box takes the subtype it names.
#pragma once

#include <afx.h>

constexpr HRESULT kPartialRender = 0x00040242;       // VFW_S_PARTIAL_RENDER
constexpr HRESULT kAudioNotRendered = 0x00040258;    // VFW_S_AUDIO_NOT_RENDERED
constexpr HRESULT kNoDecompressor = (HRESULT)0x80040255;   // VFW_E_NO_DECOMPRESSOR
constexpr HRESULT kInvalidMediaType = (HRESULT)0x80040200;  // VFW_E_INVALIDMEDIATYPE
constexpr HRESULT kClassNotRegistered = (HRESULT)0x80040154;  // REGDB_E_CLASSNOTREG

// Error-box modes: what was being opened.
enum PlaybackErrorMode { kErrorEmptyFile = -1, kErrorFile = 0, kErrorUrl = 1, kErrorBroadcast = 2 };

enum class BuildSource { kChannel, kFile };

struct BuildOutcome {
  bool showBox = false;
  bool goOn = true;
  // The box names the player's missing subtype whatever pin is left unconnected.
  bool missingSubtype = false;
};

BuildOutcome ClassifyBuildResult(HRESULT hr, BuildSource source);
