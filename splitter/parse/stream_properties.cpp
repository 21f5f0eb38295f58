// Stream properties the parser needs before it offers media types: the AAC
// WAVEFORMATEX from the first ADTS header, and the video format, size and
// frame rate from the video stream's own headers.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "parse/bit_mem_file.h"
#include "parse/demuxer.h"
#include "parse/parser_base.h"
#include "parse/ts_types.h"
#include "parse/video_params.h"

namespace {

// Indexed by the 4-bit rate field of the ADTS header, so larger field values must be rejected
// before the lookup.
const int kAacRates[12] = {96000, 88200, 64000, 48000, 44100, 32000, 24000, 22050, 16000, 12000, 11025, 8000};
const int kAdtsHeaderBytes = 7;

const int kFormatMpeg1 = 0x10000001;
const int kFormatMpeg2 = 0x10000002;
const int kFormatMpeg4 = 0x10000004;
const int kFormatH264 = 0x10000005;

bool SetWaveFormat(StreamHeader* audio, int profile, int rate, int channels, int frameLength) {
  // The five extra bytes hold the longest result of MakeAacConfig, written directly behind the
  // structure. The block comes from calloc and is replaced through free, so the two must stay
  // paired.
  WAVEFORMATEX* wf = static_cast<WAVEFORMATEX*>(std::calloc(1, sizeof(WAVEFORMATEX) + 5));
  if (!wf) return false;
  wf->wFormatTag = 0x00FF;
  wf->nChannels = WORD(channels);
  wf->nSamplesPerSec = DWORD(rate);
  wf->nAvgBytesPerSec = DWORD(frameLength * rate >> 11);
  wf->nBlockAlign = WORD(frameLength);
  wf->wBitsPerSample = 0;
  wf->cbSize = WORD(MakeAacConfig(reinterpret_cast<BYTE*>(wf + 1), profile, rate, channels));
  std::free(audio->waveFormat);
  audio->waveFormat = wf;
  return true;
}

// Both helpers take the value of NextStartCode, which has 0x100 added; the masks ignore that bit.
// 0x167 gives type 7 and is referenced.
int NalType(int code) { return code & 0x1F; }
bool NalReferenced(int code) { return (code & 0x60) != 0; }

}  // namespace

// Fills the wave format from the first complete ADTS header found in the queued sound packets.
// Returns false when the packets run out or the header has unusable fields.
bool CSplitterParserBase::AacAdtsToWaveFormat(StreamHeader* audio) {
  DemuxStream* ds = audio->ds;
  if (!ds) return false;
  // With a picture, reading the video's properties has queued sound already;
  // a sound-only transport stream is read on here up to its first sound.
  if (!IsLiveMode() && ds->demuxer->type == DEMUXER_TYPE_TS) {
    const DemuxStream* video = ds->demuxer->video;
    // The queue limits are checked against the video stream, because packets of other streams pile
    // up while the first sound is awaited.
    while (!ds->first && video->queuedPackets < kDemuxMaxPackets && video->queuedBytes < kDemuxMaxBytes &&
           DemuxerFillBuffer(ds->demuxer, ds)) {
    }
  }
  int length = 0;
  BYTE* payload = DemuxStreamTakePacket(ds, &length, nullptr);
  if (length < 8) {
    // A live input may have no sound queued yet, so it gets a preset format instead of a failure:
    // profile 1, 24000 Hz, stereo.
    if (IsLiveMode()) return SetWaveFormat(audio, 1, 24000, 2, 300);
    return false;
  }
  while (true) {
    const int sync = AdtsFindSync(payload, length);
    // The header must lie whole within one packet; a header cut off by the packet's end is passed
    // over and the search goes on in the next packet. The fields read below take 43 bits, which
    // fit in the seven bytes asked for.
    if (sync >= 0 && length - sync >= kAdtsHeaderBytes) {
      CBitMemFile bits(payload + sync, length - sync);
      bits.GetBits(12);                       // syncword
      bits.GetBits(1);                        // ID
      const int layer = int(bits.GetBits(2));
      bits.GetBits(1);                        // protection_absent
      const int profile = int(bits.GetBits(2));
      const int rateIndex = int(bits.GetBits(4));
      bits.GetBits(1);                        // private_bit
      const int channelConfig = int(bits.GetBits(3));
      bits.GetBits(4);                        // copy, home, two rights-identification bits
      const int frameLength = int(bits.GetBits(13));
      if (layer != 0 || rateIndex >= 12) return false;
      // Bytes FF F1 50 80 at the start of a header give profile 1, rate index 4 (44100 Hz) and 2
      // channels. Configuration 7 is the one value replaced, by 2.
      return SetWaveFormat(audio, profile, kAacRates[rateIndex], channelConfig <= 6 ? channelConfig : 2, frameLength);
    }
    payload = DemuxStreamTakePacket(ds, &length, nullptr);
    if (!payload) return false;
  }
}

// Reads the stream's leading headers into the access-unit buffer and parses them there. Units
// taken with ReadNalUnit stay in that buffer, whereas data passed over by SkipToNextStartCode is
// not stored. A live input returns at once with its properties untouched.
bool CSplitterParserBase::ReadVideoProperties(StreamHeader* video) {
  if (IsLiveMode()) return true;
  DemuxStream* ds = video->ds;
  if (!ds || !AllocateAccessUnitBuffer()) return false;
  ResetAccessUnit();
  VideoParams params = {};
  // Rates are in ten-thousandths of a frame per second: 250000 gives 25 fps and a frame time of
  // 0.04 s. A rate of 0 leaves the old values in place.
  auto setRate = [&](int rate) {
    if (rate > 0) {
      video->fps = float(rate * 0.0001);
      video->frameTime = float(10000.0 / rate);
    }
  };

  switch (video->format) {
    case kFormatH264: {
      int code = SkipToNextStartCode(ds);
      while (code && !(NalType(code) == 7 && NalReferenced(code))) code = SkipToNextStartCode(ds);
      if (!code) return false;
      // Units are appended one after another, so the start offset must be taken before the read.
      // ReadNalUnit's length includes the three start-code bytes and the header byte, hence the +
      // 4 and - 4 below.
      const int spsStart = m_accessUnitFill;
      const int spsLength = ReadNalUnit(ds);
      if (spsLength <= 4) return false;
      ParseAvcSps(&params, m_accessUnit + spsStart + 4, unsigned(spsLength - 4));
      bool pps = false;
      while (!pps) {
        // NextStartCode has to run before each ReadNalUnit: it completes the four-byte window that
        // the unit then begins with.
        code = NextStartCode(ds);
        if (!code || ReadNalUnit(ds) <= 0) return false;
        pps = NalType(code) == 8 && NalReferenced(code);
      }
      while (true) {
        code = NextStartCode(ds);
        if (!code) return false;
        const int type = NalType(code);
        // Stops at the first slice without reading it. Its start code stays in the window, so the
        // next ReadNalUnit begins with that slice.
        if (type == 1 || type == 2 || type == 5) break;
        if (ReadNalUnit(ds) <= 0) return false;
      }
      video->width = params.width;
      video->height = params.height;
      if (video->bih) {
        video->bih->biWidth = params.width;
        video->bih->biHeight = params.height;
      }
      setRate(params.frameRate);
      return true;
    }
    case kFormatMpeg1:
    case kFormatMpeg2: {
      int code = SkipToNextStartCode(ds);
      while (code && code != 0x1B3) code = SkipToNextStartCode(ds);
      if (!code) {
        std::printf("MPEG: FATAL: EOF while searching for sequence header.\n");
        return false;
      }
      if (m_demuxer) {
        DropQueuedPackets(m_demuxer->audio, 1);
        DropQueuedPackets(m_demuxer->caption, 1);
      }
      int start = m_accessUnitFill;
      int n = ReadNalUnit(ds);
      // A nonzero result from either parser is treated as failure.
      if (n < 4 || ParseMpegSequenceHeader(&params, m_accessUnit + start + 4, unsigned(n - 4))) return false;
      // If another unit follows, its start code remains in the window for the next reader.
      if (NextStartCode(ds) == 0x1B5) {
        start = m_accessUnitFill;
        n = ReadNalUnit(ds);
        if (n < 4 || ParseMpegExtension(&params, m_accessUnit + start + 4, unsigned(n - 4))) return false;
      }
      switch (params.aspect) {
        case 2: case 8: case 12: video->aspect = 4.0f / 3.0f; break;
        case 3: case 6: video->aspect = 16.0f / 9.0f; break;
        case 4: video->aspect = 2.21f; break;
        default: video->aspect = 0;
      }
      // The parsed headers decide between the two formats, whichever one led into this case.
      video->format = params.mpeg1 ? kFormatMpeg1 : kFormatMpeg2;
      video->width = params.width;
      video->height = params.height;
      video->fps = params.frameRate * 0.0001f;
      video->frameTime = params.frameRate > 0 ? float(10000.0 / params.frameRate) : 0;
      // The header counts in units of 400 bits per second and 0x3FFFF means a variable rate, which
      // leaves the field alone. The stored value is in bytes per second: 10000 becomes 500000.
      if (params.bitRate != 0x3FFFF) video->bitRate = params.bitRate * 400 / 8;
      return true;
    }
    case kFormatMpeg4: {
      int code = SkipToNextStartCode(ds);
      while (code && !(code >= 0x100 && code <= 0x11F)) code = SkipToNextStartCode(ds);
      while (code && !(code >= 0x120 && code <= 0x12F)) code = SkipToNextStartCode(ds);
      if (!code) return false;
      int start = m_accessUnitFill;
      int n = ReadNalUnit(ds);
      if (n < 4) return false;
      ParseMpeg4Vol(&params, m_accessUnit + start + 4, unsigned(n - 4));
      int increments[3], planes = 0;
      // Runs only while the headers have given no frame rate, and collects the time increments of
      // up to three pictures.
      while (params.frameRate == 0 && planes < 3) {
        code = NextStartCode(ds);
        if (!code) return false;
        start = m_accessUnitFill;
        n = ReadNalUnit(ds);
        if (n <= 0) return false;
        if (code == 0x1B6 && n > 4) {
          ParseMpeg4Vop(&params, m_accessUnit + start + 4, unsigned(n - 4));
          increments[planes++] = params.unitsPerTick;
        }
      }
      int rate = params.frameRate;
      if (rate == 0 && planes == 3) {
        // Pictures may be stored out of display order, so the three increments are sorted and the
        // smaller gap is taken as the frame distance. Increments 0, 3, 1 sort to 0, 1, 3 with gaps
        // 1 and 2, so d = 1. Equal neighbours give d = 0 and the rate stays unknown.
        int lo = increments[0], mid = increments[1], hi = increments[2];
        if (lo > mid) std::swap(lo, mid);
        if (mid > hi) std::swap(mid, hi);
        if (lo > mid) std::swap(lo, mid);
        const int d = std::min(hi - mid, mid - lo);
        if (d > 0) rate = FrameRateFromTiming(DWORD(params.timeScale), DWORD(d));
      }
      video->format = kFormatMpeg4;
      setRate(rate);
      return true;
    }
    default:
      return true;
  }
}
