// The video decoder's filter-wide settings: which FourCCs it decodes, which
// output colour spaces it offers in which order, the snapshot settings and
// the mode flags. Built-in defaults only; nothing is read from the registry.
#pragma once

#include <afx.h>

#include <vector>

#include "OutputFormat.h"

class InstallPaths;

// Codec ids of the decoder.
enum CodecId {
  CODEC_ID_NONE = 0,
  CODEC_ID_H264 = 28,
  CODEC_ID_RAW_YUY2 = 101,
  CODEC_ID_RAW_RGB24 = 102,
  CODEC_ID_RAW_RGB32 = 103,
  CODEC_ID_RAW_RGB555 = 104,
  CODEC_ID_RAW_RGB565 = 105,
  CODEC_ID_RAW_YV12 = 106,
  CODEC_ID_RAW_YVYU = 107,
  CODEC_ID_RAW_UYVY = 108,
  CODEC_ID_RAW_IYUV = 109,
};

enum : int { MODE_FLAG_RAW_INPUT = 0x200 };

enum RawFormatSelector { RAW_NONE = 0, RAW_ALL = 1, RAW_YUV = 2, RAW_RGB = 3 };

class TglobalSettings {
 public:
  explicit TglobalSettings(const InstallPaths* paths, int flags)
      : installPaths(paths), modeFlags(flags) {}
  virtual ~TglobalSettings() = default;

  const WCHAR* registrySubName = u"filter";
  const InstallPaths* installPaths;
  int modeFlags;
  CString defaultPresetName = u"default";
  int usePreviousPicture = 0;
};

struct TcaptionFontSettings {
  CString face;
  int values[9];
  CString text;
};

class TglobalSettingsVideo : public TglobalSettings {
 public:
  TglobalSettingsVideo(const InstallPaths* paths, int modeFlags);

  // Defaults of every field, then the output list.
  void reset();
  void buildOutputList();
  // An uncompressed input's own format first, then the others.
  void reorderOutputsForInput(int codecId);
  int codecId(DWORD fourcc) const;

  int unusedFlags[2] = {};
  int marginMode = 0;
  int flag1309 = 0;
  // YV12, YUY2, YVYU, UYVY, RGB32, RGB24, RGB555, RGB565.
  int outputSwitches[8] = {};
  int h264 = 1;
  DWORD rawFormats = RAW_NONE;
  int targetAspectX = 0;
  int targetAspectY = 0;
  TcaptionFontSettings captionFont;
  int grabEveryPicture = 1;
  int snapshotArea = 0;
  CString snapshotFolder;
  CString snapshotPrefix;
  int snapshotDigits = 3;
  int snapshotFormat = 1;
  int snapshotMode = 1;
  int snapshotNumber = 0;
  int rangeStart = 0;
  int rangeEnd = 0;
  int snapshotQuality = 50;
  std::vector<OutputFormat> outputs;
};
