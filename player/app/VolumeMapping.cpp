/*
 * Moves the volume level by one step and converts levels to sound: level 30 gives -2000.
 */
#include "VolumeMapping.h"

#include <algorithm>

int VolumeLevelAfterStep(int level, int delta) {
  if (delta > 0) ++level;
  if (delta < 0) --level;
  return std::clamp(level, 0, kVolumeLevelMax);
}

int SoundForVolumeLevel(int level) {
  const int sound = level * 100 - 5000;
  return sound <= -5000 ? kSoundSilent : sound;
}
