// The texts of the one-line OSD: the string-table messages formatted with
// their arguments, and the cut that keeps a line within its length.
#pragma once

#include <afx.h>

#include <cstdarg>

// The OSD line's string ids.
enum OsdTextId : UINT {
  kOsdClear = 0,
  kOsdJumpTo = 139,
  kOsdSeekForward = 140,
  kOsdSeekBack = 141,
  kOsdName = 144,
  kOsdOnTopOn = 146,
  kOsdOnTopOff = 147,
  kOsdPlayTopOn = 148,
  kOsdPlayTopOff = 149,
  kOsdRatioOwn = 150,
  kOsdRatio4x3 = 151,
  kOsdRatio16x9 = 152,
  kOsdRatioUser = 153,
  kOsdFlipInOn = 154,
  kOsdFlipInOff = 155,
  kOsdCopiedToClipboard = 156,
  kOsdCaptured = 157,
  kOsdVolume = 158,
  kOsdMute = 159,
  kOsdKeepModeOn = 178,
  kOsdNormalSize = 180,
  kOsdDoubleSize = 181,
  kOsdFullScreen = 182,
  kOsdPreviousScreen = 184,
  kOsdKeepModeOff = 185,
  kOsdPlay = 186,
  kOsdPause = 187,
  kOsdStop = 188,
  kOsdFrame = 189,
  kOsdAtStart = 190,
  kOsdAtMiddle = 191,
  kOsdAtEnd = 192,
  kOsdPictureDefaults = 193,
  kOsdBrightness = 194,
  kOsdContrast = 195,
  kOsdSaturation = 196,
  kOsdRate = 197,
  kOsdSignalLow = 198,
  kOsdFlipOutOn = 202,
  kOsdChannelListShown = 203,
  kOsdChannelListHidden = 204,
  kOsdRepeatOn = 205,
  kOsdFlipOutOff = 214,
  kOsdRepeatOff = 206,
  kOsdCaptureRefused = 220,
  kOsdCaptureFailed = 221,
  kOsdMaximized = 61393,
};

// The longest OSD line, in UTF-16 units.
constexpr int kOsdLineLimit = 259;

// At most kOsdLineLimit units of text, never ending inside a surrogate pair.
CString FitOsdLine(const CString& text);
// String id formatted with the printf arguments and fitted; id 0 is the empty text.
CString FormatOsdTextV(UINT id, va_list args);
CString FormatOsdText(UINT id, ...);
