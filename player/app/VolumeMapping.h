// The panel's volume steps (0 to 50) and the renderer's sound level in
// hundredths of a decibel: 50 is full, each step 1 dB, step 0 silence.
#pragma once

constexpr int kVolumeLevelMax = 50;
constexpr int kSoundSilent = -10000;

// One step up for a positive delta, one down for a negative one, within 0..50.
int VolumeLevelAfterStep(int level, int delta);
// level x 100 - 5000; silence for level 0 and below.
int SoundForVolumeLevel(int level);
// The percentage the OSD shows.
inline int VolumePercent(int level) { return level * 2; }
