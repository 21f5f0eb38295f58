// The skin art of the player's resources as a table (see SkinArtTable.h).
#pragma once

enum class SkinArtKind { PACKED_BITMAP, BITMAP, JPEG, INI, PACKED_FONT };

struct SkinArt {
  unsigned id;
  SkinArtKind kind;
  int width;
  int height;
  int frames;
  const char* what;
};

#define SKIN_ART(id, kind, width, height, frames, what) SkinArt{id, SkinArtKind::kind, width, height, frames, what},
inline constexpr SkinArt kSkinArt[] = {
#include "SkinArtTable.h"
};
#undef SKIN_ART
