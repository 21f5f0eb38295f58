// The audio-file demultiplexer (demuxer type 17): MPEG audio (behind an
// ID3v2 tag, with an ID3v1 tag at the end), WAV (with DTS carried in PCM
// recognised) and FLAC, cut into packets with a running time stamp.
#pragma once

#include "dshow/formats.h"
#include "parse/demuxer.h"

typedef MPEG1WAVEFORMAT Mpeg1WaveFormat;

enum AudioFileFormat { kAudioFileNone = 0, kAudioFileMpeg = 1, kAudioFileWav = 2, kAudioFileFlac = 3 };

// The demuxer's private state while it reads an audio file.
struct AudioDemuxState {
  int format;
  float lastPts;          // -1 until the first packet
  LONGLONG startTime;     // kept for a time-based seek; nothing sets them
  LONGLONG timeLength;
  double bytesPerSecond;  // FLAC: estimated from its stream information, 0 when unknown
};

// Frame length of the MPEG audio frame whose four header bytes are given;
// -1 when they are no valid header. Fills *format when it is not null.
int DecodeMpegAudioHeader(const BYTE* header, Mpeg1WaveFormat* format);

// 1 when the input is one of the three formats (reader at its audio data).
int DemuxAudioOpen(CSplitterParserBase* parser, Demuxer* demuxer);
// 1 when a packet was queued on the stream; 0 at the end.
int DemuxAudioFillBuffer(CSplitterParserBase* parser, DemuxStream* stream);
// Positions the reader for time t; the time seeked to, 0 for the start.
LONGLONG DemuxAudioSeek(CSplitterParserBase* parser, LONGLONG time, int flags);
void DemuxAudioClose(Demuxer* demuxer);

// The ID3v1 genre name of a genre byte.
const char* Id3GenreName(BYTE genre);
