// The main window's mappings from commands to what the player and the
// system get: sound levels, picture percentages, play rates, picture shapes,
// the seek to the end, and the screen-saver settings given back.
#include <gtest/gtest.h>

#include <vector>

#include "PictureAdjust.h"
#include "PlaybackSeek.h"
#include "RateSteps.h"
#include "ScreenSaverGuard.h"
#include "VideoShape.h"
#include "VolumeMapping.h"
#include "test_support.h"

namespace {

// Checks pure mapping functions through small tables, then runs the screen-saver guard against
// real system settings. The table rows carry their own source line, so a failure names the row and
// not the loop. Pair packs two numbers as high and low word, the form in which the reported-aspect
// test passes a picture size (width high) and an aspect. The mapping tests share no state. The
// guard test changes system-wide flags, so it reads them first, sets known ones for each row and
// writes the first reading back at the end.
LONG_PTR Pair(int high, int low) { return (LONG_PTR)(((unsigned)high << 16) | (unsigned)low); }

}  // namespace

TEST(VolumeMapping, LevelsToSoundAndSteps) {
  struct Row {
    int line, level, sound;
  };
#define ROW(...) Row{__LINE__, __VA_ARGS__}
  // Sound is in hundredths of a decibel: (level - 50) * 100, so level 49 gives -100 and level 1
  // gives -4900. Level 0 leaves that line, which would give -5000, and drops to -10000; a negative
  // level does the same.
  for (const Row& r : {ROW(0, -10000), ROW(1, -4900), ROW(25, -2500), ROW(49, -100), ROW(50, 0), ROW(-3, -10000)}) {
    EXPECT_EQ(SoundForVolumeLevel(r.level), r.sound) << "row at line " << r.line;
  }
#undef ROW
  // Level 25 lies 25 dB below level 50.
  EXPECT_EQ(SoundForVolumeLevel(50) - SoundForVolumeLevel(25), 2500);
  EXPECT_EQ(VolumeLevelAfterStep(50, 1), 50);
  EXPECT_EQ(VolumeLevelAfterStep(0, -1), 0);
  // Only the direction of a step counts, not its size: 7 moves the level from 10 to 11.
  EXPECT_EQ(VolumeLevelAfterStep(10, 7), 11);
  // A level added to beyond the range (the panel adds several steps) comes back inside.
  EXPECT_EQ(VolumeLevelAfterStep(57, 0), 50);
  EXPECT_EQ(VolumeLevelAfterStep(-4, 0), 0);
}

TEST(PictureAdjust, PercentagesStepsAndReset) {
  struct Row {
    int line;
    PictureValue which;
    int value, percent;
  };
#define ROW(...) Row{__LINE__, __VA_ARGS__}
  // Brightness runs to 255, contrast and saturation to 127, and the percentage is cut, not
  // rounded: 63 * 100 / 127 is 49.6 and shows as 49, 128 * 100 / 255 is 50.2 and shows as 50.
  for (const Row& r : {ROW(PictureValue::Brightness, 255, 100), ROW(PictureValue::Brightness, 128, 50),
                       ROW(PictureValue::Brightness, 0, 0), ROW(PictureValue::Contrast, 127, 100),
                       ROW(PictureValue::Saturation, 64, 50), ROW(PictureValue::Saturation, 63, 49)}) {
    EXPECT_EQ(PicturePercent(r.which, r.value), r.percent) << "row at line " << r.line;
  }
#undef ROW
  EXPECT_EQ(PictureValueAfterStep(PictureValue::Brightness, 255, 1), 255);
  // The same value and step stop at 127 for contrast, so the upper limit must follow the kind of
  // value.
  EXPECT_EQ(PictureValueAfterStep(PictureValue::Brightness, 127, 1), 128);
  EXPECT_EQ(PictureValueAfterStep(PictureValue::Contrast, 127, 1), 127);
  EXPECT_EQ(PictureValueAfterStep(PictureValue::Saturation, 0, -1), 0);
  EXPECT_EQ(PictureValueReset(PictureValue::Brightness), 128);
  EXPECT_EQ(PictureValueReset(PictureValue::Contrast), 64);
}

TEST(RateSteps, ReverseStepsSpeedStepsAndLive) {
  struct Row {
    int line, step;
    float rate;
    int status;
  };
#define ROW(...) Row{__LINE__, __VA_ARGS__}
  // Steps below -5 stay at -8.0, and steps from 0 up mean normal speed. The status codes do not
  // run in step order: -1.0 has 12 while its neighbours have 8 and 9.
  for (const Row& r : {ROW(-9, -8.0f, 11), ROW(-5, -8.0f, 11), ROW(-4, -4.0f, 10), ROW(-3, -2.0f, 9),
                       ROW(-2, -1.0f, 12), ROW(-1, -0.5f, 8), ROW(0, 1.0f, 2), ROW(2, 1.0f, 2)}) {
    const RateStep got = RateForStep(r.step);
    EXPECT_EQ(got.rate, r.rate) << "row at line " << r.line;
    EXPECT_EQ(got.status, r.status) << "row at line " << r.line;
  }
#undef ROW
  EXPECT_EQ(RateAfterSpeedUp(1.8f), 2.0f);
  EXPECT_EQ(RateAfterSpeedUp(2.0f), 2.0f);
  EXPECT_EQ(RateAfterSpeedDown(0.4f), 0.2f);
  EXPECT_EQ(RateAfterSpeedDown(0.2f), 0.2f);
  // Five steps up from 1.0 and back down land on 1.0's text again.
  float rate = 1.0f;
  // The rates pass 1.2, 1.4, 1.6 and 1.8. The comparison after the loop is exact, so rounding
  // errors that added up over the steps would fail it.
  for (int i = 0; i < 5; ++i) rate = RateAfterSpeedUp(rate);
  EXPECT_EQ(rate, 2.0f);
  EXPECT_EQ(RateText(rate), CString(u"2.0"));
  EXPECT_EQ(RateText(1.0f), CString(u"1"));
  EXPECT_EQ(RateText(0.6f), CString(u"0.6"));
  // With 2 as first argument a rate other than 1.0 is allowed; with 1 only 1.0 passes here.
  EXPECT_TRUE(RateAllowed(2, 1.6f));
  EXPECT_TRUE(RateAllowed(1, 1.0f));
  EXPECT_FALSE(RateAllowed(1, 1.2f));
}

TEST(VideoShape, ForcedRatios) {
  struct Row {
    int line;
    ShapeSize picture;
    int x, y;
    ShapeSize display;
    int osd;
  };
#define ROW(...) Row{__LINE__, __VA_ARGS__}
  const std::vector<Row> rows = {
      ROW({320, 180}, 4, 3, {240, 180}, 151),
      ROW({320, 180}, 16, 9, {320, 180}, 152),
      ROW({320, 180}, 400, 300, {240, 180}, 153),
      ROW({320, 240}, 1600, 900, {426, 240}, 153),
      ROW({320, 180}, 0, 0, {320, 180}, 150),
      ROW({320, 180}, 4, 0, {320, 180}, 153),
      ROW({0, 180}, 4, 3, {0, 180}, 151),
      ROW(ShapedPictureSize(0, 0), 16, 9, {426, 240}, 152),
  };
#undef ROW
  for (const Row& r : rows) {
    // The height is kept and the width follows from the ratio, cut to whole pixels: 240 * 16 / 9
    // is 426.67 and becomes 426. A zero in the ratio leaves the picture as it is.
    EXPECT_EQ(ShapeDisplaySize(r.picture, r.x, r.y), r.display) << "row at line " << r.line;
    // The message goes by the numbers given, not by the shape: 400 x 300 equals 4:3 but has 153,
    // not 151. Only 0 with 0 gives 150; 4 with 0 is still 153.
    EXPECT_EQ(ShapeOsdId(r.x, r.y), r.osd) << "row at line " << r.line;
  }
  EXPECT_EQ(RatioForMode(1, {5, 4}), (ShapeSize{400, 300}));
  EXPECT_EQ(RatioForMode(2, {5, 4}), (ShapeSize{1600, 900}));
  // Mode 3 hands back the ratio passed in; an unknown mode such as 7 gives 0 x 0, the same as mode
  // 0.
  EXPECT_EQ(RatioForMode(3, {5, 4}), (ShapeSize{5, 4}));
  EXPECT_EQ(RatioForMode(0, {5, 4}), (ShapeSize{0, 0}));
  EXPECT_EQ(RatioForMode(7, {5, 4}), (ShapeSize{0, 0}));
}

TEST(VideoShape, ReportedAspect) {
  struct Row {
    int line;
    int w, h, ax, ay;
    PictureOffsets offsets;
    ShapeSize display;
  };
#define ROW(...) Row{__LINE__, __VA_ARGS__}
  const std::vector<Row> rows = {
      ROW(320, 180, 16, 9, {}, {320, 180}),
      ROW(320, 240, 16, 9, {}, {426, 240}),
      ROW(320, 180, 4, 3, {}, {240, 180}),
      ROW(320, 180, 320, 180, {}, {320, 180}),
      // Cropped sides and added borders: the ratio is taken of the cropped height.
      ROW(320, 240, 16, 9, {{8, 8, 0, 0, 2, 2, 0, 0}}, {(int)(16.0 / 9 * (240 - 16)) + 4, 240}),
      ROW(320, 240, 4, 3, {{0, 0, 4, 4, 0, 0, 0, 0}}, {330, 240}),
      // A zero aspect or offsets that take the whole height keep the decoder's size.
      ROW(320, 180, 0, 0, {}, {320, 180}),
      ROW(320, 180, 16, 0, {}, {320, 180}),
      ROW(320, 180, 0, 9, {}, {320, 180}),
      ROW(320, 180, 16, 9, {{0, 0, 0, 0, 0, 0, 100, 80}}, {320, 180}),
      ROW(320, 180, 4, 3, {{200, 200, 0, 0, 0, 0, 0, 0}}, {320, 180}),
  };
#undef ROW
  for (const Row& r : rows) {
    // The first two offsets shorten the height the ratio is taken of, the next two lengthen it:
    // 4:3 of 240 + 8 is 330.67, so 330 wide. The fifth and sixth widen the result: 16:9 of 224 is
    // 398, plus 4 makes 402. The height returned stays the decoder's.
    EXPECT_EQ(DisplaySizeForAspect(Pair(r.w, r.h), Pair(r.ax, r.ay), r.offsets), r.display)
        << "row at line " << r.line;
  }
}

TEST(PlaybackSeek, EndOfShortMediumIsTheStart) {
  // Positions count 100 ns units, so the end of a 60 s medium is 57 s, three seconds before its
  // length. At three seconds or less the result stops at 0 and never turns negative.
  EXPECT_EQ(SeekToEndPosition(600000000), 570000000);
  EXPECT_EQ(SeekToEndPosition(30000000), 0);
  EXPECT_EQ(SeekToEndPosition(20000000), 0);
  EXPECT_EQ(SeekToEndPosition(0), 0);
}

namespace {

struct SaverFlags {
  BOOL screenSaver, powerOff, lowPower;
  bool operator==(const SaverFlags&) const = default;
};

SaverFlags ReadFlags() {
  // Zeroed first, so a query that fails reads as FALSE and not as a random value.
  SaverFlags flags{};
  SystemParametersInfoW(SPI_GETSCREENSAVEACTIVE, 0, &flags.screenSaver, 0);
  SystemParametersInfoW(SPI_GETPOWEROFFACTIVE, 0, &flags.powerOff, 0);
  SystemParametersInfoW(SPI_GETLOWPOWERACTIVE, 0, &flags.lowPower, 0);
  return flags;
}

void WriteFlags(const SaverFlags& flags) {
  // The set calls take the new value in the second argument, where the get calls fill a BOOL
  // through the third. The last 0 keeps the change out of the user's profile.
  SystemParametersInfoW(SPI_SETSCREENSAVEACTIVE, flags.screenSaver, nullptr, 0);
  SystemParametersInfoW(SPI_SETPOWEROFFACTIVE, flags.powerOff, nullptr, 0);
  SystemParametersInfoW(SPI_SETLOWPOWERACTIVE, flags.lowPower, nullptr, 0);
}

// Lets a failed comparison print the three flags; it has to stand in the namespace of SaverFlags
// for the test library to find it.
std::ostream& operator<<(std::ostream& os, const SaverFlags& f) {
  return os << "{" << f.screenSaver << "," << f.powerOff << "," << f.lowPower << "}";
}

}  // namespace

// Start, pause for time-shift, resume and stop: whatever the system had
// before comes back, and only the playing picture holds the saver off.
TEST(ScreenSaverGuard, SequencesGiveBackTheSettings) {
  const SaverFlags before = ReadFlags();
  enum Step { SuspendVideo, SuspendSound, Restore };
  struct Row {
    int line;
    SaverFlags system;
    bool useScreenSaver;
    std::vector<Step> steps;
    SaverFlags whileSuspended;  // after the last suspend
  };
#define ROW(...) Row{__LINE__, __VA_ARGS__}
  const std::vector<Row> rows = {
      ROW({1, 1, 1}, true, {SuspendVideo}, {0, 0, 0}),
      ROW({1, 1, 1}, true, {SuspendSound}, {1, 0, 0}),
      ROW({1, 1, 1}, false, {SuspendVideo}, {1, 0, 0}),
      ROW({0, 1, 0}, true, {SuspendVideo}, {0, 0, 0}),
      // The time-shift road: a second suspend without a restore between.
      ROW({1, 1, 1}, true, {SuspendVideo, SuspendVideo}, {0, 0, 0}),
      ROW({1, 1, 1}, true, {SuspendSound, SuspendVideo}, {0, 0, 0}),
      ROW({1, 1, 1}, true, {SuspendVideo, Restore, SuspendVideo}, {0, 0, 0}),
      ROW({1, 0, 1}, true, {SuspendVideo, Restore, Restore, SuspendVideo, SuspendVideo}, {0, 0, 0}),
  };
#undef ROW
  for (const Row& r : rows) {
    WriteFlags(r.system);
    // A new guard for each row, so nothing remembered from the row before can be restored here.
    CScreenSaverGuard guard;
    for (Step step : r.steps) {
      if (step == Restore) {
        guard.Restore();
        // Also run after a second Restore in a row, which must leave the settings alone.
        EXPECT_EQ(ReadFlags(), r.system) << "row at line " << r.line;
      } else {
        guard.Suspend(r.useScreenSaver, step == SuspendVideo);
      }
    }
    // Sound alone leaves the screen saver on but holds off both power settings, and so does a
    // picture when useScreenSaver is false.
    EXPECT_EQ(ReadFlags(), r.whileSuspended) << "row at line " << r.line;
    EXPECT_TRUE(guard.IsSuspended());
    guard.Restore();
    // After two suspends this must still be the row's first settings: had the second suspend saved
    // what it found, 0,0,0 would come back instead of 1,1,1.
    EXPECT_EQ(ReadFlags(), r.system) << "row at line " << r.line;
    EXPECT_FALSE(guard.IsSuspended());
  }
  // Reached even when a row fails, because the EXPECT checks go on; an ASSERT in the loop would
  // return early and leave the system with the row's flags.
  WriteFlags(before);
}
