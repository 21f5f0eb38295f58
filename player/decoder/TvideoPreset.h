// One preset of the video decoder: flips, time offset, zoom, crop and
// expansion margins, picture properties and the subtitle values that only
// the parameter table reads.
#pragma once

#include <afx.h>

#include <memory>

struct TpictPropSettings {
  int changed = 0;
  int mode = 2;   // parameter 213
  int flags = 0;
  double brightness = 0.0;
  double contrast = 1.0;
  double saturation = 1.0;
};

// The subtitle values of parameters 801 to 824.
struct TsubtitlesSettings {
  struct Value {
    int id;
    int defaultValue;
  };
  static constexpr Value kValues[] = {{801, 0},        {802, 129}, {803, 26}, {804, 700},  {805, 90},
                                      {806, 50},       {808, 0},   {809, 0xFFFFFF}, {810, 50}, {811, 100},
                                      {812, 0},        {813, 1000}, {817, 1}, {823, 0},    {824, 60}};
  static constexpr int kCount = int(sizeof(kValues) / sizeof(kValues[0]));
  // Index of a parameter id in kValues, -1 when it is not one of them.
  static int indexOf(int id);

  int zoomPercent = 0;
  CString face = u"MS PGothic";
  int values[kCount] = {};
};

struct TexpandSettings {
  int targetSize = 0;
  int expandLeft = 0, expandRight = 0, expandTop = 0, expandBottom = 0;
  int cropTop = 0, cropBottom = 0, cropLeft = 0, cropRight = 0;
  int targetSet = 0;
  bool anyMargin() const {
    return expandLeft || expandRight || expandTop || expandBottom || cropTop || cropBottom || cropLeft || cropRight;
  }
};

class TvideoPreset {
 public:
  explicit TvideoPreset(const WCHAR* name = u"default");

  // Defaults of every part; nothing is read from the registry.
  void reset();
  // Subtitle defaults; also clears the working expansion margins.
  void resetSubtitles();
  std::unique_ptr<TvideoPreset> clone() const { return std::make_unique<TvideoPreset>(*this); }

  const WCHAR* registrySubName = u"filter";
  CString name;
  int inputFlip = 0;
  int outputFlip = 0;
  int timeOffset = 0;
  int subtitleValue = 16;
  int grabNow = 0;
  int counter = 0;
  TpictPropSettings pictProp;
  TsubtitlesSettings subtitles;
  TexpandSettings expand;
  TexpandSettings savedExpand;
  bool expansionNeeded = false;
};
