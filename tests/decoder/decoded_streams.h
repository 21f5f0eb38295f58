// H.264 access units cut by the real splitter, and the pictures ffmpeg
// decodes from the same stream, for comparing decoded pictures.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Tpicture.h"

using Bytes = std::vector<uint8_t>;

struct AccessUnit {
  Bytes data;
  bool idr;  // carries an IDR slice
};

struct TestStream {
  std::string path;
  int width = 0;
  int height = 0;
  std::vector<AccessUnit> units;
};

// The broadcast generator's station over `seconds`.
const TestStream& GeneratorStream(int seconds = 4);
// An ffmpeg-made baseline stream of that size (libx264, no B pictures, MPEG-TS).
const TestStream& FfmpegStream(int width, int height);

// Every picture ffmpeg decodes from the stream, as tight 4:2:0 planes.
std::vector<Bytes> FfmpegPictures(const TestStream& s);
int FfprobeFrameCount(const TestStream& s);

// The picture's planes packed tightly (Y, U, V).
Bytes Planes420(const Tpicture& p);
// Saves tight RGB32 (B, G, R, X) rows as a PNG, for a look.
void SaveRgb32Png(const std::string& path, const uint8_t* bgrx, int width, int height);
std::string ArtifactPath(const std::string& name);
