// Opening an audio file (the probe for MPEG audio, WAV and FLAC), cutting it
// into packets, and seeking in it.
#include "parse/audio_file_demux.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <list>
#include <string>

#include "parse/parser_base.h"
#include "parse/splitter_trace.h"

namespace {

// The cap counts window positions tried, and a skipped ID3v2 tag costs just one of them whatever
// its size.
const int kProbeSteps = 30000;
const int kFramesToConfirm = 5;
const int kMpegSamplesPerFrame = 1152;
const int kDtsProbeBytes = 16384;
const int kFlacPacketBytes = 65535;
// A WAV packet is one second of sound, but no larger than this.
const LONGLONG kMaxWavPacketBytes = 1 << 22;
const int kId3v1Bytes = 128;

// A run of adjoining frames seen by the probe. AddCandidate moves next along as the run grows
// while position stays at the first frame; DemuxAudioOpen uses position as the start of the audio
// and next as the fallback when it can't seek there.
struct MpegCandidate {
  LONGLONG position;  // of its first frame
  LONGLONG next;      // where the next frame is expected
  int layer;
  int channels;
  int sampleRate;
  int bitRate;
  int frames;
};

// Each byte is widened to DWORD before the shift, so a top byte of 0x80 or more can't run into the
// sign bit of an int. The bytes 44 AC 00 00 give 0xAC44 = 44100.
DWORD ReadLe32(const BYTE* b) { return DWORD(b[0]) | DWORD(b[1]) << 8 | DWORD(b[2]) << 16 | DWORD(b[3]) << 24; }
WORD ReadLe16(const BYTE* b) { return WORD(b[0] | b[1] << 8); }

// Counts a frame at `start` against the candidates; true with *confirmed
// filled when a stream of five adjoining frames is found.
bool AddCandidate(std::list<MpegCandidate>* candidates, LONGLONG start, int frameLength,
                  const Mpeg1WaveFormat& frame, MpegCandidate* confirmed) {
  auto it = candidates->begin();
  bool counted = false;
  while (it != candidates->end()) {
    // A candidate that expects its next frame further on ends the walk. The ones met before it
    // have reached their expected position, so they either take this frame or are erased.
    if (it->next > start) break;
    // When two runs expect a frame at the same place, the first match takes it and the other is
    // erased. Only the channel count and sample rate have to agree; the bit rate may change from
    // frame to frame.
    if (!counted && it->next == start && it->channels == frame.wfx.nChannels &&
        it->sampleRate == int(frame.wfx.nSamplesPerSec)) {
      counted = true;
      it->frames += 1;
      it->next = start + frameLength;
      // With frames of 417 bytes starting at 0, the later ones are expected at 417, 834, 1251 and
      // 1668. The one at 1668 raises the count to 5 and confirms the run, with position 0 and next
      // 2085.
      if (it->frames >= kFramesToConfirm) {
        *confirmed = *it;
        return true;
      }
      ++it;
      continue;
    }
    it = candidates->erase(it);
  }
  // A frame that continues no run begins one of its own with a count of 1, entered where the walk
  // stopped.
  if (!counted)
    candidates->insert(it, {start, start + frameLength, frame.fwHeadLayer, frame.wfx.nChannels,
                            int(frame.wfx.nSamplesPerSec), int(frame.dwHeadBitrate), 1});
  return false;
}

// Slides a four-byte window over the input until a format is recognised. The reader is left behind
// "fmt " for WAV, as OpenWav needs it, on the marker for FLAC, and behind the confirming header
// for MPEG audio, which DemuxAudioOpen puts right by seeking. The two output structures are filled
// for MPEG audio only.
AudioFileFormat Probe(CSplitterParserBase* parser, MpegCandidate* candidate, Mpeg1WaveFormat* frameFormat) {
  BYTE window[4];
  if (parser->ByteRead(window, 4) != S_OK) return kAudioFileNone;
  std::list<MpegCandidate> candidates;
  for (int steps = 0; steps < kProbeSteps && !parser->IsEnd() && !parser->CacheRefillFailed(); ++steps) {
    // The window has already been read, so its first byte lies four bytes behind the reader.
    const LONGLONG st = parser->GetPos() - 4;
    int step = 1;
    if (std::memcmp(window, "RIFF", 4) == 0) {
      BYTE form[4];
      // Passes over the RIFF length to reach the form type. If that isn't "WAVE", the reader goes
      // back the eight bytes so that the search continues one byte after the window's start.
      parser->Skip(4);
      if (parser->ByteRead(form, 4) != S_OK) return kAudioFileNone;
      if (std::memcmp(form, "WAVE", 4) == 0)
        step = 4;
      else
        parser->Seek(parser->GetPos() - 8);
    } else if (std::memcmp(window, "ID3", 3) == 0 && window[3] >= 2) {
      BYTE size[4];
      // The window already holds the tag's major version, so the revision and flag bytes are what
      // remains before the size.
      parser->Skip(2);
      if (parser->ByteRead(size, 4) != S_OK) return kAudioFileNone;
      // The tag size has seven bits in each byte: 00 00 02 01 means 2 * 128 + 1 = 257 bytes to
      // skip.
      parser->Skip(LONGLONG(size[0] & 0x7F) << 21 | (size[1] & 0x7F) << 14 | (size[2] & 0x7F) << 7 | (size[3] & 0x7F));
      step = 4;
    } else if (std::memcmp(window, "fmt ", 4) == 0) {
      return kAudioFileWav;
    } else {
      Mpeg1WaveFormat frame;
      const int frameLength = DecodeMpegAudioHeader(window, &frame);
      if (frameLength > 0) {
        if (AddCandidate(&candidates, st, frameLength, frame, candidate)) {
          // The format comes from the frame that confirmed the run, not from its first frame.
          DecodeMpegAudioHeader(window, frameFormat);
          return kAudioFileMpeg;
        }
      } else if (std::memcmp(window, "fLaC", 4) == 0) {
        // OpenFlac takes the reader's position as the start of the audio, and the marker belongs
        // to it.
        parser->Seek(parser->GetPos() - 4);
        return kAudioFileFlac;
      }
    }
    // After a RIFF header or a tag the old window is of no more use and four new bytes are read.
    // Otherwise it moves by one byte, so a header is found at any offset.
    if (step == 4) {
      if (parser->ByteRead(window, 4) != S_OK) return kAudioFileNone;
    } else {
      std::memmove(window, window + 1, 3);
      if (parser->ByteRead(window + 3, 1) != S_OK) return kAudioFileNone;
    }
  }
  return kAudioFileNone;
}

// Fields have a fixed width and may fill it without a terminator, so the text is built with an
// explicit length, then cut at the first NUL and stripped of trailing spaces.
std::string TagField(const BYTE* bytes, int length) {
  std::string text(reinterpret_cast<const char*>(bytes), size_t(length));
  text = text.substr(0, text.find('\0'));
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// Sets endPosition, and adds the tag's fields to the demuxer's info when there is a tag. The
// reader is left near the end of the input, so the caller has to seek back before reading audio.
void ReadId3v1(CSplitterParserBase* parser, Demuxer* demuxer) {
  const LONGLONG length = parser->GetLength();
  // Set first, so that an input which is too short, unreadable or untagged keeps its whole length
  // as audio.
  demuxer->endPosition = length;
  if (length < kId3v1Bytes) return;
  BYTE tag[kId3v1Bytes];
  parser->Seek(length - kId3v1Bytes);
  if (parser->ByteRead(tag, kId3v1Bytes) != S_OK || std::memcmp(tag, "TAG", 3) != 0) return;
  // The tag's 128 bytes are taken off the end so that they aren't read as audio.
  demuxer->endPosition = length - kId3v1Bytes;
  DemuxInfoAdd(demuxer, "Title", TagField(tag + 3, 30).c_str());
  DemuxInfoAdd(demuxer, "Artist", TagField(tag + 33, 30).c_str());
  DemuxInfoAdd(demuxer, "Album", TagField(tag + 63, 30).c_str());
  DemuxInfoAdd(demuxer, "Year", TagField(tag + 93, 4).c_str());
  DemuxInfoAdd(demuxer, "Comment", TagField(tag + 97, 30).c_str());
  // A zero byte followed by a nonzero one at the end of the comment field holds a track number.
  // TagField has cut the comment at that zero, so the number doesn't show up in its text.
  if (tag[97 + 28] == 0 && tag[97 + 29] != 0) {
    char track[8];
    std::snprintf(track, sizeof(track), "%d", tag[97 + 29]);
    DemuxInfoAdd(demuxer, "Track", track);
  }
  DemuxInfoAdd(demuxer, "Genre", Id3GenreName(tag[127]));
}

// Looks for a DTS sync pattern at the start of the PCM data. On a match only header->format
// changes; the WAVEFORMATEX keeps its PCM tag. The reader moves on, and OpenWav seeks back
// afterwards.
void FindDtsInPcm(CSplitterParserBase* parser, StreamHeader* header) {
  BYTE buffer[kDtsProbeBytes];
  const LONGLONG available = std::min<LONGLONG>(kDtsProbeBytes, parser->GetLength() - parser->GetPos());
  if (available < 6 || parser->ByteRead(buffer, available) != S_OK) return;
  // Steps by two because the patterns are made of 16-bit words, and stops while six bytes remain
  // since the 14-bit tests look at b[5].
  for (int i = 0; i + 6 <= available; i += 2) {
    const BYTE* b = buffer + i;
    const char* kind = nullptr;
    if (b[0] == 0xFF && b[1] == 0x1F && b[2] == 0x00 && b[3] == 0xE8 && (b[4] & 0xFE) == 0xF0 && b[5] == 0x07)
      kind = "[demux_audio] DTS audio in wav, 14 bit, LE\n";
    else if (b[0] == 0x1F && b[1] == 0xFF && b[2] == 0xE8 && b[3] == 0x00 && b[4] == 0x07 && (b[5] & 0xFE) == 0xF0)
      kind = "[demux_audio] DTS audio in wav, 14 bit, BE\n";
    else if (b[0] == 0x7F && b[1] == 0xFE && b[2] == 0x80 && b[3] == 0x01)
      kind = "[demux_audio] DTS audio in wav, 16 bit, BE\n";
    else if (b[0] == 0xFE && b[1] == 0x7F && b[2] == 0x01 && b[3] == 0x80)
      kind = "[demux_audio] DTS audio in wav, 16 bit, LE\n";
    if (kind) {
      header->format = 0x2001;
      SplitterTrace("%s", kind);
      SplitterTrace("[demux_audio] DTS sync offset = %u\n", unsigned(i));
      return;
    }
  }
}

// The "fmt " chunk (the reader stands behind its identifier) and the walk to
// the "data" chunk. False when the header is unusable or no data chunk
// comes before the end of the input.
bool OpenWav(CSplitterParserBase* parser, Demuxer* demuxer, StreamHeader* header) {
  BYTE word[4];
  if (parser->ByteRead(word, 4) != S_OK) return false;
  const DWORD chunkLength = ReadLe32(word);
  // The sixteen bytes of the basic format are read unconditionally below, so a shorter chunk can't
  // be used.
  if (chunkLength < 16) {
    SplitterTrace("[demux_audio] Bad wav header length: too short (%d)!!!\n", int(chunkLength));
    return false;
  }
  BYTE fields[16];
  if (parser->ByteRead(fields, 16) != S_OK) return false;
  // Counts what is left of the chunk. With a length of 40, 24 bytes remain, then 22 after the size
  // field; extra data of 22 bytes brings it to 0, and anything still left is skipped.
  LONGLONG remaining = LONGLONG(chunkLength) - 16;
  WORD extra = 0;
  BYTE extraBytes[65535 + 2];
  if (remaining >= 2) {
    BYTE cb[2];
    if (parser->ByteRead(cb, 2) != S_OK) return false;
    remaining -= 2;
    extra = ReadLe16(cb);
    // Extra data may not reach beyond its chunk, or the walk to "data" would start in the wrong
    // place. The clamped value is also what cbSize gets below.
    if (extra > remaining) {
      SplitterTrace("[demux_audio] truncated extradata (%d < %d)\n", int(remaining), int(extra));
      extra = WORD(remaining);
    }
    if (extra > 0 && parser->ByteRead(extraBytes, extra) != S_OK) return false;
    remaining -= extra;
  }
  parser->Skip(remaining);

  // The extra data follows the structure directly, in the same allocation, as cbSize promises to
  // whoever reads it.
  WAVEFORMATEX* wf = static_cast<WAVEFORMATEX*>(std::calloc(1, sizeof(WAVEFORMATEX) + extra));
  if (!wf) return false;
  wf->wFormatTag = ReadLe16(fields);
  wf->nChannels = ReadLe16(fields + 2);
  wf->nSamplesPerSec = ReadLe32(fields + 4);
  wf->nAvgBytesPerSec = ReadLe32(fields + 8);
  wf->nBlockAlign = ReadLe16(fields + 12);
  wf->wBitsPerSample = ReadLe16(fields + 14);
  wf->cbSize = extra;
  std::memcpy(wf + 1, extraBytes, extra);
  std::free(header->waveFormat);
  // From here the header owns the block, so the later failure returns don't free it; the caller's
  // cleanup does.
  header->waveFormat = wf;
  header->format = wf->wFormatTag;
  header->channels = wf->nChannels;
  header->sampleRate = int(wf->nSamplesPerSec);
  // Clamped so that a huge unsigned rate can't turn into a negative int.
  header->bytesPerSecond = int(std::min<DWORD>(wf->nAvgBytesPerSec, 0x7FFFFFFF));
  header->sampleSize = wf->wBitsPerSample;
  // Packets are a second long and time stamps count bytes by this rate.
  if (header->bytesPerSecond <= 0) {
    SplitterTrace("[demux_audio] Bad wav header: no byte rate\n");
    return false;
  }

  // Chunks up to "data"; the input's end ends the walk.
  while (true) {
    BYTE chunk[8];
    if (parser->IsEnd() || parser->ByteRead(chunk, 8) != S_OK) return false;
    if (std::memcmp(chunk, "data", 4) == 0) break;
    const LONGLONG before = parser->GetPos();
    parser->Skip(ReadLe32(chunk + 4));
    // A chunk with a length must move the reader forward, or a skip that fails would leave the
    // loop standing still. An empty chunk may pass because its eight header bytes were consumed.
    if (parser->GetPos() <= before && ReadLe32(chunk + 4) != 0) return false;
  }
  demuxer->startPosition = parser->GetPos();
  demuxer->endPosition = parser->GetLength();
  if (wf->wFormatTag == WAVE_FORMAT_PCM && wf->nChannels == 2 && wf->nSamplesPerSec == 44100)
    FindDtsInPcm(parser, header);
  // The DTS search may have read up to 16384 bytes of the audio, which must still be delivered.
  parser->Seek(demuxer->startPosition);
  return true;
}

// FLAC: the stream information block gives the sample rate and, with the
// total sample count, an average byte rate for the packets' time stamps.
void OpenFlac(CSplitterParserBase* parser, Demuxer* demuxer, StreamHeader* header, AudioDemuxState* state) {
  header->format = 0x43614C66;  // 'fLaC'
  demuxer->startPosition = parser->GetPos();
  demuxer->endPosition = parser->GetLength();
  // Marker, block header and the 34 bytes of stream information.
  BYTE block[4 + 4 + 34];
  // The top bit of the type byte only marks the last metadata block, so it is masked off. If the
  // block is anything else, the header fields stay as they were and bytesPerSecond stays 0.
  if (parser->ByteRead(block, sizeof(block)) == S_OK && (block[4] & 0x7F) == 0) {
    const BYTE* info = block + 8;
    // The rate has 20 bits, the channel count less one 3 bits and the sample size less one 5 bits.
    // The bytes 0A C4 42 F0 give 0xAC44 = 44100 Hz, 1 + 1 = 2 channels and 15 + 1 = 16 bits.
    const int sampleRate = info[10] << 12 | info[11] << 4 | info[12] >> 4;
    const int channels = ((info[12] >> 1) & 7) + 1;
    const int bits = ((info[12] & 1) << 4 | info[13] >> 4) + 1;
    const ULONGLONG samples = ULONGLONG(info[13] & 0x0F) << 32 | ULONGLONG(info[14]) << 24 | info[15] << 16 |
                              info[16] << 8 | info[17];
    header->sampleRate = sampleRate;
    header->channels = channels;
    header->sampleSize = bits;
    // Bytes divided by playing time: 10,000,000 bytes with 4,410,000 samples at 44100 Hz last 100
    // seconds and give 100,000 bytes per second. Without a sample count there is no playing time
    // to divide by.
    if (sampleRate > 0 && samples > 0)
      state->bytesPerSecond = double(demuxer->endPosition - demuxer->startPosition) * sampleRate / double(samples);
  }
  parser->Seek(demuxer->startPosition);
}

}  // namespace

int DemuxAudioOpen(CSplitterParserBase* parser, Demuxer* demuxer) {
  MpegCandidate candidate = {};
  Mpeg1WaveFormat frame = {};
  AudioFileFormat format;
  // A live input isn't probed but taken as layer 2 stereo at 160000 bit/s. At 48000 Hz such a
  // frame is 144 * 160000 / 48000 = 480 bytes, the value used for next and nBlockAlign.
  if (parser->IsLiveMode()) {
    const int rate = parser->BitRate() > 0 ? int(parser->BitRate()) : 48000;
    candidate = {0, 480, 2, 2, rate, 160000, 0};
    frame.wfx.wFormatTag = WAVE_FORMAT_MPEG;
    frame.wfx.nChannels = 2;
    frame.wfx.nSamplesPerSec = DWORD(rate);
    frame.wfx.nBlockAlign = 480;
    frame.wfx.cbSize = 22;
    frame.fwHeadLayer = 2;
    frame.dwHeadBitrate = 160000;
    frame.fwHeadMode = 2;
    frame.fwHeadModeExt = 16;
    frame.wHeadEmphasis = 1;
    frame.fwHeadFlags = 22;
    format = kAudioFileMpeg;
  } else {
    format = Probe(parser, &candidate, &frame);
  }
  if (format == kAudioFileNone) return 0;

  StreamHeader* header = NewAudioHeader(demuxer, 0);
  AudioDemuxState* state = static_cast<AudioDemuxState*>(std::calloc(1, sizeof(AudioDemuxState)));
  // Undoes the two allocations and clears the header's slot in the demuxer, so nothing is left
  // pointing at freed memory. It may only run before the state is handed to demuxer->priv.
  auto fail = [&]() {
    std::free(state);
    if (header) {
      std::free(header->waveFormat);
      std::free(header);
      demuxer->audioHeaders[0] = nullptr;
    }
    return 0;
  };
  if (!header || !state) return fail();
  state->format = format;
  // Being negative, this tells DemuxAudioFillBuffer that no packet has been stamped yet.
  state->lastPts = -1.0f;

  switch (format) {
    case kAudioFileFlac:
      OpenFlac(parser, demuxer, header, state);
      break;
    case kAudioFileWav:
      if (!OpenWav(parser, demuxer, header)) return fail();
      break;
    default: {
      header->format = frame.wfx.wFormatTag;
      header->samplesPerFrame = kMpegSamplesPerFrame;
      header->rate = candidate.sampleRate;
      header->sampleRate = candidate.sampleRate;
      header->channels = candidate.channels;
      WAVEFORMATEX* wf = static_cast<WAVEFORMATEX*>(std::malloc(sizeof(Mpeg1WaveFormat)));
      if (!wf) return fail();
      std::memcpy(wf, &frame, sizeof(Mpeg1WaveFormat));
      std::free(header->waveFormat);
      header->waveFormat = wf;
      demuxer->startPosition = candidate.position;
      if (!parser->IsLive())
        ReadId3v1(parser, demuxer);
      else
        demuxer->endPosition = parser->GetLength();
      break;
    }
  }

  demuxer->priv = state;
  demuxer->audio->id = 0;
  demuxer->audio->header = header;
  header->ds = demuxer->audio;
  // Probing and reading the ID3v1 tag leave the reader elsewhere, so it is brought to the first
  // byte of audio here.
  if (parser->GetPos() != demuxer->startPosition) {
    SplitterTrace("demux_audio: seeking from 0x%X to start pos 0x%X\n", unsigned(parser->GetPos()),
                  unsigned(demuxer->startPosition));
    parser->Seek(demuxer->startPosition);
    if (parser->GetPos() != demuxer->startPosition) {
      SplitterTrace("demux_audio: seeking failed, now at 0x%X!\n", unsigned(parser->GetPos()));
      // MPEG audio can be picked up at a later frame, so a failed seek tries the frame after the
      // confirmed run. The other formats carry on from where the reader stands, and opening still
      // succeeds.
      if (format == kAudioFileMpeg) {
        SplitterTrace("demux_audio: seeking to 0x%X instead\n", unsigned(candidate.next));
        parser->Seek(candidate.next);
      }
    }
  }
  SplitterTrace("demux_audio: audio data 0x%X - 0x%X  \n", unsigned(demuxer->startPosition),
                unsigned(demuxer->endPosition));
  return 1;
}

// Queues one packet per call: a whole frame for MPEG audio, a block of bytes for WAV and FLAC. A
// packet belongs to this function until DemuxStreamAddPacket takes it, so each failed read frees
// it first.
int DemuxAudioFillBuffer(CSplitterParserBase* parser, DemuxStream* ds) {
  Demuxer* demuxer = ds->demuxer;
  AudioDemuxState* state = static_cast<AudioDemuxState*>(demuxer->priv);
  StreamHeader* header = ds->header;
  if (!state || !header || parser->IsEnd()) return 0;
  // An endPosition of 0 counts as not set, and the input's length stands in for it.
  const LONGLONG end = demuxer->endPosition > 0 ? demuxer->endPosition : parser->GetLength();
  if (demuxer->endPosition > 0 && parser->GetPos() >= demuxer->endPosition) return 0;

  DemuxPacket* packet = nullptr;
  double increment = 0;
  switch (state->format) {
    case kAudioFileMpeg: {
      BYTE h[4];
      int frameLength = -1;
      while (true) {
        if (parser->ByteRead(h, 4) != S_OK) return 0;
        frameLength = DecodeMpegAudioHeader(h, nullptr);
        if (frameLength > 0) break;
        if (parser->GetPos() - 3 >= end) return 0;
        // Going back three of the four bytes tries the next offset. This finds the next frame
        // after damaged data or after a seek that landed inside a frame.
        parser->Seek(parser->GetPos() - 3);
      }
      packet = NewDemuxPacket(frameLength);
      if (!packet) return 0;
      // The header was consumed while looking for the frame, so it is copied in and only the rest
      // is read.
      std::memcpy(packet->buffer, h, 4);
      if (frameLength > 4 && parser->ByteRead(packet->buffer + 4, frameLength - 4) != S_OK) {
        FreeDemuxPacket(packet);
        return 0;
      }
      // At 48000 Hz a frame moves the time on by 1152 / 48000 = 0.024 seconds.
      if (header->sampleRate > 0) increment = double(kMpegSamplesPerFrame) / header->sampleRate;
      break;
    }
    case kAudioFileWav:
    case kAudioFileFlac: {
      const LONGLONG wanted = state->format == kAudioFileWav
                                  ? std::min<LONGLONG>(header->bytesPerSecond, kMaxWavPacketBytes)
                                  : kFlacPacketBytes;
      // The last packet shrinks to what is left before the end, which keeps a trailer behind
      // endPosition out of it.
      const int n = int(std::min(wanted, end - parser->GetPos()));
      if (n <= 0) return 0;
      packet = NewDemuxPacket(n);
      if (!packet) return 0;
      if (parser->ByteRead(packet->buffer, n) != S_OK) {
        FreeDemuxPacket(packet);
        return 0;
      }
      // FLAC carries no byte rate of its own: the estimate from its stream
      // information, or no advance when the file gives none.
      const double rate = state->format == kAudioFileWav ? double(header->bytesPerSecond) : state->bytesPerSecond;
      if (rate > 0) increment = n / rate;
      break;
    }
    default:
      std::printf("Audio demuxer : unknown format %d\n", state->format);
      return 0;
  }
  // The first packet gets time 0 whatever its increment; later ones build on the stamp stored by
  // the call before.
  const float pts = state->lastPts < 0 ? 0.0f : float(state->lastPts + increment);
  packet->pts = pts;
  packet->flags = 1;
  ds->pts = pts;
  state->lastPts = pts;
  DemuxStreamAddPacket(ds, packet);
  return 1;
}

LONGLONG DemuxAudioSeek(CSplitterParserBase* parser, LONGLONG time, int) {
  Demuxer* demuxer = parser->m_demuxer;
  AudioDemuxState* state = demuxer ? static_cast<AudioDemuxState*>(demuxer->priv) : nullptr;
  if (!state) return 0;
  state->lastPts = 0.0f;
  // Without a known duration there is nothing to scale by, so any request goes to the start and
  // the result 0 says so.
  if (time <= 0 || state->timeLength <= 0) {
    parser->Seek(demuxer->startPosition);
    return 0;
  }
  // Takes bytes as spread evenly over time: a quarter of timeLength lands a quarter of the way
  // from startPosition to endPosition. The target need not be a frame boundary.
  const double share = double(time) / double(state->timeLength);
  parser->Seek(demuxer->startPosition + LONGLONG(share * double(demuxer->endPosition - demuxer->startPosition)));
  return time;
}

void DemuxAudioClose(Demuxer* demuxer) {
  std::free(demuxer->priv);
  // Clearing the pointer makes a second close harmless and lets the fill and seek functions see
  // that there is no state.
  demuxer->priv = nullptr;
}
