// MPEG audio frame headers (ISO/IEC 11172-3 and 13818-3, and MPEG-2.5).
#include <cstring>

#include "parse/audio_file_demux.h"
#include "parse/splitter_trace.h"

namespace {

// Three groups of three: MPEG-1, MPEG-2 and MPEG-2.5. The version adds 0, 3 or 6 to the frequency
// index.
const int kSampleRates[9] = {44100, 48000, 32000, 22050, 24000, 16000, 11025, 12000, 8000};

// kbit/s by row (layer + 3 × lsf, 1 to 6) and bit-rate index.
const int kBitRates[7][16] = {
    {},
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
};

}  // namespace

// Returns the length of the whole frame in bytes, or -1 if the four header bytes are not usable.
// The format is optional and is written only after every check has passed.
int DecodeMpegAudioHeader(const BYTE* header, Mpeg1WaveFormat* format) {
  const DWORD h = DWORD(header[0]) << 24 | DWORD(header[1]) << 16 | DWORD(header[2]) << 8 | header[3];
  // Only eleven sync bits are tested, because the twelfth is clear in MPEG-2.5.
  if ((h & 0xFFE00000) != 0xFFE00000) return -1;
  const int layerField = (h >> 17) & 3;
  if (layerField == 0) {
    SplitterTrace("not layer-1/2/3\n");
    return -1;
  }
  // The field counts backwards: 3 is layer 1 and 1 is layer 3.
  const int layer = 4 - layerField;
  const int frequencyIndex = (h >> 10) & 3;
  if (frequencyIndex == 3) {
    SplitterTrace("invalid sampling_frequency\n");
    return -1;
  }
  int lsf, rateIndex;
  if (h & (1u << 20)) {
    lsf = (h & (1u << 19)) ? 0 : 1;
    rateIndex = frequencyIndex + 3 * lsf;
  } else {
    lsf = 1;
    rateIndex = frequencyIndex + 6;
  }
  const int sampleRate = kSampleRates[rateIndex];
  const int bitRate = kBitRates[layer + 3 * lsf][(h >> 12) & 15];
  // Index 0 (free format) and index 15 are both zero in the table. They are rejected, as no frame
  // length can be worked out from them.
  if (bitRate == 0) {
    SplitterTrace("invalid framesize/bitrate_index\n");
    return -1;
  }
  const int padding = (h >> 9) & 1;
  // Layer 1 counts in slots of four bytes, and layer 3 at the low sampling rates has half as many
  // samples, hence 72000. Layer 3 at 128 kbit/s and 44100 Hz gives 144000 × 128 / 44100 = 417
  // bytes, or 418 with padding.
  int frameLength;
  if (layer == 1)
    frameLength = (12000 * bitRate / sampleRate + padding) * 4;
  else
    frameLength = (layer == 3 && lsf ? 72000 : 144000) * bitRate / sampleRate + padding;

  if (format) {
    std::memset(format, 0, sizeof(*format));
    const int mode = (h >> 6) & 3;
    format->wfx.wFormatTag = WAVE_FORMAT_MPEG;
    format->wfx.nSamplesPerSec = DWORD(sampleRate);
    format->wfx.nChannels = mode == 3 ? 1 : 2;
    format->wfx.nBlockAlign = WORD(frameLength);
    // The MPEG-1 fields add 22 bytes after the basic wave format.
    format->wfx.cbSize = 22;
    format->fwHeadLayer = WORD(layer);
    format->dwHeadBitrate = DWORD(bitRate) * 1000;
    format->fwHeadMode = WORD(mode);
    format->fwHeadModeExt = WORD(((h >> 4) & 3) + 16);
    format->wHeadEmphasis = WORD(h & 3);
    format->fwHeadFlags = WORD(16 + ((h & 4) ? 4 : 0) + ((h & 8) ? 2 : 0));
  }
  return frameLength;
}
