// Parsers of video parameter headers held in memory: the H.264 sequence
// parameter set, the MPEG-1/2 sequence header and extensions, and the MPEG-4
// Visual video object layer and plane. Each writes only its own fields.
#pragma once

#include "base/wintypes.h"

struct VideoParams {
  int mpeg1;               // 1 MPEG-1, 0 MPEG-2
  int width;
  int height;
  int aspect;              // aspect_ratio_idc or aspect_ratio_information
  int frameRateCode;
  int frameRate;           // frames per second x 10000, 0 when not given
  int bitRate;             // bit_rate_value, units of 400 bit/s
  int pictureStructure;
  int progressiveSequence;
  int repeatFirstField;
  int progressiveFrame;
  int topFieldFirst;
  int fieldRepeat;         // display time of a picture in percent of a frame
  int timeScale;
  int incrementBits;
  int unitsPerTick;
  int planeCodingType;
};

// payload: the parameter set from profile_idc on, emulation-prevention bytes
// in place. Returns the bit position (in the unescaped set) behind the last
// field read; 0 when the set is shorter than its first three bytes or the work
// buffer cannot be had. A set that ends early keeps only the fields it holds.
unsigned ParseAvcSps(VideoParams* out, const BYTE* payload, unsigned length);

// bytes follow 00 00 01 B3. 0 success, 1 marker bit missing or too short.
int ParseMpegSequenceHeader(VideoParams* out, const BYTE* bytes, unsigned length);
// bytes follow 00 00 01 B5. 0 success or ignored, 1 invalid sequence extension.
int ParseMpegExtension(VideoParams* out, const BYTE* bytes, unsigned length);
// bytes follow a video object layer start code (00 00 01 20 to 2F).
int ParseMpeg4Vol(VideoParams* out, const BYTE* bytes, unsigned length);
// bytes follow 00 00 01 B6.
void ParseMpeg4Vop(VideoParams* out, const BYTE* bytes, unsigned length);

// Frame rate x 10000 from a time scale and a tick, in 64 bits so that large
// time scales cannot overflow; saturates at the largest int.
int FrameRateFromTiming(DWORD timeScale, DWORD unitsPerTick);
