// Audio elementary-stream headers: MPEG audio, ADTS AAC, AC-3, DTS, DVD LPCM
// and PS2 audio, each with the WAVEFORMATEX media type it implies.
#include <cstring>

#include "dshow/formats.h"
#include "dshow/uuids.h"
#include "parse/mpeg_headers.h"
#include "parse/splitter_reader.h"

namespace {

// Kilobits per second, indexed by MPEG-1 or not, by layer - 1 and by the header's bit rate index.
// Indexes 0 and 15 hold 0, and the reader refuses both.
const int kMpegBitRates[2][3][16] = {
    // MPEG-1: layers I, II, III
    {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},
     {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
     {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0}},
    // MPEG-2 and 2.5: layers I, II, III
    {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0}},
};
const int kAacRates[12] = {96000, 88200, 64000, 48000, 44100, 32000, 24000, 22050, 16000, 12000, 11025, 8000};
// Kilobits per second. Two neighbouring frmsizecod values share a rate, so 38 codes need 19
// entries.
const int kAc3BitRates[19] = {32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 448, 512, 576, 640};

// Makes mt an audio type and returns its zeroed format block, or null if that cannot be allocated.
// The size must be at least the 18 bytes of WAVEFORMATEX, because cbSize takes the difference: 40
// gives 22. Callers that want a subtype other than the one derived from the tag must set it after
// this call, which would overwrite it.
WAVEFORMATEX* AllocWave(CMediaType* mt, int size, WORD tag) {
  mt->ResetFormatBuffer();  // a media type filled before keeps no stale block
  mt->InitMediaType();
  mt->SetType(&MEDIATYPE_Audio);
  const GUID subtype = PelkoGuidFromFourCC(tag);
  mt->SetSubtype(&subtype);
  mt->SetFormatType(&FORMAT_WaveFormatEx);
  WAVEFORMATEX* wf = reinterpret_cast<WAVEFORMATEX*>(mt->AllocFormatBuffer(ULONG(size)));
  if (wf) {
    std::memset(wf, 0, size_t(size));
    wf->wFormatTag = tag;
    wf->cbSize = WORD(size - int(sizeof(WAVEFORMATEX)));
  }
  return wf;
}

}  // namespace

// Searches for a sync, decodes the four-byte header, derives size and timing from it and fills mt
// if given. Bad fields behind a sync return false without searching on; the reader has then passed
// the header and h keeps the fields read so far.
bool CSplitterHeaderReader::ReadMpegAudioHeader(MpegAudioHeader* h, int length, bool acceptMpeg25, CMediaType* mt) {
  std::memset(h, 0, sizeof(*h));
  // The twelfth bit is the upper bit of the version, which is 0 for MPEG-2.5, so demanding twelve
  // ones shuts that version out. The sync read below takes eleven bits to leave the version whole.
  const int syncBits = acceptMpeg25 ? 11 : 12;
  const ULONGLONG syncMask = (1ULL << syncBits) - 1;
  while (true) {
    if (length < 4) return false;
    if (BitRead(syncBits, true) == syncMask) break;
    BitRead(8);
    --length;
  }
  h->sync = WORD(BitRead(11));
  h->version = WORD(BitRead(2));
  const int layerBits = int(BitRead(2));
  h->protection = WORD(BitRead(1));
  h->bitRateIndex = WORD(BitRead(4));
  h->sampleRateIndex = WORD(BitRead(2));
  h->padding = WORD(BitRead(1));
  h->privateBit = WORD(BitRead(1));
  h->channelMode = WORD(BitRead(2));
  h->modeExtension = WORD(BitRead(2));
  h->copyright = WORD(BitRead(1));
  h->original = WORD(BitRead(1));
  h->emphasis = WORD(BitRead(2));
  // Reserved values must go before the lookups: layer bits of 0 would give layer 4, and sample
  // rate index 3 a fourth column, both outside the tables.
  if (h->version == 1 || layerBits == 0 || h->sampleRateIndex == 3 || h->bitRateIndex == 15 || h->emphasis == 2)
    return false;
  const int layer = 4 - layerBits;
  h->layer = WORD(layer);
  const bool mpeg1 = h->version == 3;
  const int bitRate = 1000 * kMpegBitRates[mpeg1 ? 0 : 1][layer - 1][h->bitRateIndex];
  if (bitRate == 0) return false;
  static const int kRates[3][3] = {{11025, 12000, 8000}, {22050, 24000, 16000}, {44100, 48000, 32000}};
  const int row = h->version == 0 ? 0 : (h->version == 2 ? 1 : 2);
  h->sampleRate = DWORD(kRates[row][h->sampleRateIndex]);
  int samples;
  if (layer == 1) {
    h->frameLength = DWORD((12 * bitRate / int(h->sampleRate) + h->padding) * 4);
    samples = 384;
  } else {
    // The factor is the samples per frame divided by 8, so 1152 gives 144 and 576 gives 72. At
    // 128000 bit/s and 44100 Hz, 144 * 128000 / 44100 truncates to 417 bytes, to which padding
    // adds one.
    const int factor = (layer == 3 && !mpeg1) ? 72 : 144;
    h->frameLength = DWORD(factor * bitRate / int(h->sampleRate) + h->padding);
    samples = (layer == 3 && !mpeg1) ? 576 : 1152;
  }
  // In units of 100 ns: 1152 samples at 48000 Hz last 240000, which is 24 ms.
  h->frameTime = LONGLONG(samples) * 10000000 / h->sampleRate;
  h->bytesPerSecond = DWORD(bitRate / 8);
  if (!mt) return true;

  const bool layer3 = layer == 3;
  // Layer III gets a bare WAVEFORMATEX; the other layers need the 40 bytes of MPEG1WAVEFORMAT for
  // the fields set below.
  WAVEFORMATEX* wf = AllocWave(mt, layer3 ? 18 : 40, layer3 ? 0x55 : 0x50);
  if (!wf) return false;
  wf->nChannels = h->channelMode == 3 ? 1 : 2;
  wf->nSamplesPerSec = h->sampleRate;
  wf->nAvgBytesPerSec = h->bytesPerSecond;
  wf->nBlockAlign = WORD(h->frameLength);
  if (!layer3) {
    MPEG1WAVEFORMAT* m = reinterpret_cast<MPEG1WAVEFORMAT*>(wf);
    // The format block wants flag bits where the frame holds numbers: layer 2 becomes 2, and
    // channel mode 3 becomes 8.
    m->fwHeadLayer = WORD(1 << (layer - 1));
    m->dwHeadBitrate = DWORD(bitRate);
    m->fwHeadMode = WORD(1 << h->channelMode);
    m->fwHeadModeExt = WORD(1 << h->modeExtension);
    m->wHeadEmphasis = WORD(h->emphasis + 1);
    // The protection bit is tested for 0 because a cleared bit announces a CRC behind the frame
    // header.
    m->fwHeadFlags = WORD((h->privateBit ? 1 : 0) | (h->copyright ? 2 : 0) | (h->original ? 4 : 0) |
                          (h->protection == 0 ? 8 : 0) | (mpeg1 ? 16 : 0));
  }
  return true;
}

// Finds an ADTS sync and decodes the header, which takes seven bytes without its CRC; the search
// ends when fewer remain. On success the reader stands behind the header and the CRC, if there is
// one.
bool CSplitterHeaderReader::ReadAacHeader(AacHeader* h, int length, CMediaType* mt) {
  std::memset(h, 0, sizeof(*h));
  while (true) {
    if (length < 7) return false;
    if (BitRead(12, true) == 0xFFF) break;
    BitRead(8);
    --length;
  }
  h->sync = WORD(BitRead(12));
  h->id = WORD(BitRead(1));
  h->layer = WORD(BitRead(2));
  h->protectionAbsent = WORD(BitRead(1));
  h->profile = WORD(BitRead(2));
  h->sampleRateIndex = WORD(BitRead(4));
  h->privateBit = WORD(BitRead(1));
  h->channels = WORD(BitRead(3));
  h->original = WORD(BitRead(1));
  h->home = WORD(BitRead(1));
  h->copyrightIdBit = WORD(BitRead(1));
  h->copyrightIdStart = WORD(BitRead(1));
  h->frameLength = WORD(BitRead(13));
  h->bufferFullness = WORD(BitRead(11));
  h->rawDataBlocks = WORD(BitRead(2));
  if (!h->protectionAbsent) h->crc = WORD(BitRead(16));
  const int headerSize = h->protectionAbsent ? 7 : 9;
  // The frame length includes the header, so it must exceed it for payloadLength to stay above 0.
  // A rate index of 12 or more lies outside kAacRates.
  if (h->layer != 0 || h->sampleRateIndex >= 12 || h->frameLength <= headerSize) return false;
  h->payloadLength = DWORD(h->frameLength - headerSize);
  const int rate = kAacRates[h->sampleRateIndex];
  // Assumes 1024 samples per frame: 512 bytes at 48000 Hz make 24000 bytes per second, with a
  // frameTime of 213333, about 21.3 ms.
  h->bytesPerSecond = DWORD(rate * h->frameLength / 1024);
  h->frameTime = 10240000000LL / rate;
  if (!mt) return true;

  const int channels = h->channels <= 6 ? h->channels : 2;
  BYTE config[5];
  const int configLength = MakeAacConfig(config, h->profile, rate, channels);
  // The decoder configuration lies directly behind the WAVEFORMATEX and is counted in cbSize, so
  // its length must be known before the block is allocated.
  WAVEFORMATEX* wf = AllocWave(mt, 18 + configLength, 0xFF);
  if (!wf) return false;
  wf->nChannels = WORD(channels);
  wf->nSamplesPerSec = DWORD(rate);
  wf->nBlockAlign = h->frameLength;
  wf->nAvgBytesPerSec = h->bytesPerSecond;
  std::memcpy(wf + 1, config, size_t(configLength));
  return true;
}

bool CSplitterHeaderReader::ReadAc3Header(Ac3Header* h, int length, CMediaType* mt) {
  std::memset(h, 0, sizeof(*h));
  while (true) {
    // The fields below take at most 56 bits, reached when acmod is 7, hence seven bytes.
    if (length < 7) return false;
    if (BitRead(16, true) == 0x0B77) break;
    BitRead(8);
    --length;
  }
  h->sync = WORD(BitRead(16));
  h->crc1 = WORD(BitRead(16));
  h->fscod = BYTE(BitRead(2));
  h->frmsizecod = BYTE(BitRead(6));
  h->bsid = BYTE(BitRead(5));
  h->bsmod = BYTE(BitRead(3));
  h->acmod = BYTE(BitRead(3));
  // Which of these fields exist depends on acmod, and one read too many would shift lfeon. An
  // acmod of 7 has both mix levels, 2 has dsurmod alone and 1 has none.
  if ((h->acmod & 1) && h->acmod != 1) h->cmixlev = BYTE(BitRead(2));
  if (h->acmod & 4) h->surmixlev = BYTE(BitRead(2));
  if (h->acmod == 2) h->dsurmod = BYTE(BitRead(2));
  h->lfeon = BYTE(BitRead(1));
  // Keeps the lookups in range: fscod 3 would pass the end of the three rates, and frmsizecod 38
  // would halve to 19, one past the last bit rate.
  if (h->bsid > 11 || h->fscod == 3 || h->frmsizecod >= 38) return false;
  if (!mt) return true;

  static const int kChannels[8] = {2, 1, 2, 3, 3, 4, 4, 5};
  static const int kRates[3] = {48000, 44100, 32000};
  WAVEFORMATEX* wf = AllocWave(mt, 18, 0x2000);
  if (!wf) return false;
  mt->SetSubtype(&MEDIASUBTYPE_DOLBY_AC3);
  wf->nChannels = WORD(kChannels[h->acmod] + h->lfeon);
  int rate = kRates[h->fscod];
  if (h->bsid == 9) rate /= 2;
  if (h->bsid == 10) rate /= 4;
  if (h->bsid == 11) rate /= 8;
  wf->nSamplesPerSec = DWORD(rate);
  wf->nAvgBytesPerSec = DWORD(kAc3BitRates[h->frmsizecod / 2] * 1000 / 8);
  // A frame holds 1536 samples. frmsizecod 28 selects 384 kbit/s, or 48000 bytes per second, which
  // at 48000 Hz makes 1536 bytes.
  wf->nBlockAlign = WORD(ULONGLONG(wf->nAvgBytesPerSec) * 1536 / DWORD(rate));
  return true;
}

bool CSplitterHeaderReader::ReadDtsHeader(DtsHeader* h, int length, CMediaType* mt) {
  std::memset(h, 0, sizeof(*h));
  while (true) {
    // The fields read below end after 75 bits, which need ten bytes.
    if (length < 10) return false;
    if (BitRead(32, true) == 0x7FFE8001) break;
    BitRead(8);
    --length;
  }
  h->sync = DWORD(BitRead(32));
  h->frameType = BYTE(BitRead(1));
  h->deficitSamples = BYTE(BitRead(5));
  h->crcPresent = BYTE(BitRead(1));
  h->nblks = BYTE(BitRead(7));
  h->frameSize = WORD(BitRead(14) + 1);
  h->amode = BYTE(BitRead(6));
  h->sfreq = BYTE(BitRead(4));
  h->rate = BYTE(BitRead(5));
  if (!mt) return true;

  static const int kChannels[16] = {1, 2, 2, 2, 2, 3, 3, 4, 4, 5, 6, 6, 6, 7, 8, 8};
  static const int kRates[16] = {0, 8000, 16000, 32000, 0, 0, 11025, 22050, 44100, 0, 0, 12000, 24000, 48000, 0, 0};
  static const int kBitRates[29] = {32000,   56000,   64000,   96000,   112000,  128000,  192000,  224000,
                                    256000,  320000,  384000,  448000,  512000,  576000,  640000,  754500,
                                    960000,  1024000, 1152000, 1280000, 1344000, 1408000, 1411200, 1472000,
                                    1509750, 1920000, 2048000, 3072000, 3840000};
  WAVEFORMATEX* wf = AllocWave(mt, 18, 0x2001);
  if (!wf) return false;
  mt->SetSubtype(&MEDIASUBTYPE_DTS);
  // Six bits of amode and five of rate can exceed their tables, so codes beyond them are reported
  // as 0. The four bits of sfreq always fit its 16 entries.
  wf->nChannels = WORD(h->amode < 16 ? kChannels[h->amode] : 0);
  wf->nSamplesPerSec = DWORD(kRates[h->sfreq]);
  wf->nAvgBytesPerSec = DWORD((h->rate < 29 ? kBitRates[h->rate] : 0) / 8);
  wf->nBlockAlign = h->frameSize;
  return true;
}

// There is no sync to search for: the caller must have placed the reader on the three header
// bytes.
bool CSplitterHeaderReader::ReadLpcmHeader(LpcmHeader* h, CMediaType* mt) {
  std::memset(h, 0, sizeof(*h));
  const BYTE b0 = BYTE(BitRead(8)), b1 = BYTE(BitRead(8)), b2 = BYTE(BitRead(8));
  h->emphasis = b0 >> 7;
  h->mute = (b0 >> 6) & 1;
  h->reserved1 = (b0 >> 5) & 1;
  h->frameNumber = b0 & 31;
  h->quantisation = b1 >> 6;
  h->sampleRate = (b1 >> 4) & 3;
  h->reserved2 = (b1 >> 3) & 1;
  h->channels = b1 & 7;
  h->dynamicRange = b2;
  if (h->channels > 3 || h->reserved1 || h->reserved2) return false;
  if (!mt) return true;
  static const int kRates[4] = {48000, 96000, 44100, 32000};
  WAVEFORMATEX* wf = AllocWave(mt, 18, 1);
  if (!wf) return false;
  mt->SetSubtype(&MEDIASUBTYPE_DVD_LPCM_AUDIO);
  wf->nChannels = WORD(h->channels + 1);
  wf->nSamplesPerSec = DWORD(kRates[h->sampleRate]);
  wf->wBitsPerSample = 16;
  // With b1 at 0x01 there are two channels at 48000 Hz, giving blocks of 4 bytes and 192000 bytes
  // per second.
  wf->nBlockAlign = WORD(wf->nChannels * 2);
  wf->nAvgBytesPerSec = wf->nBlockAlign * wf->nSamplesPerSec;
  return true;
}

// Scans the leading chunks for the format values, then returns to where it began, so that a
// successful call leaves the reader's position unchanged.
bool CSplitterHeaderReader::ReadPs2AudioHeader(Ps2AudioHeader* h, CMediaType* mt) {
  std::memset(h, 0, sizeof(*h));
  if (BitRead(16, true) != 0x5353) return false;  // "SS"
  const LONGLONG start = GetPos();
  while (BitRead(16, true) == 0x5353 && GetPos() < GetLength()) {
    // The name is compared as its letters stand in the file, while the size and the values are
    // little-endian.
    const DWORD name = DWORD(BitRead(32));
    const DWORD size = ReadU32LE();
    if (name == 0x53536864) {  // "SShd"
      h->type = ReadU32LE();
      h->sampleRate = ReadU32LE();
      h->channels = ReadU32LE();
      h->interleave = ReadU32LE();
      // Four values of 4 bytes have been read; whatever else the chunk holds is passed over to
      // reach the next chunk.
      if (size > 16) Skip(size - 16);
    } else {
      // "SSbd" ends the header; any other chunk ends the scan as well.
      break;
    }
  }
  Seek(start);
  if (!mt) return true;
  const WORD tag = h->type == 1 ? 0xF521 : (h->type == 16 ? 0xF522 : 0);
  WAVEFORMATEX* wf = AllocWave(mt, 24, tag);
  if (!wf) return false;
  wf->nChannels = WORD(h->channels);
  wf->nSamplesPerSec = h->sampleRate;
  wf->wBitsPerSample = 16;
  wf->nBlockAlign = WORD(h->channels * 2);
  wf->nAvgBytesPerSec = wf->nBlockAlign * h->sampleRate;
  // Two bytes behind the 18-byte base stay 0, so the interleave occupies bytes 20 to 23 of the 24
  // allocated.
  std::memcpy(reinterpret_cast<BYTE*>(wf + 1) + 2, &h->interleave, 4);
  return true;
}
