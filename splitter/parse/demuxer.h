// The demultiplexers' working record: three packet queues (audio, video,
// caption), the stream headers and the queued units of elementary-stream data.
#pragma once

#include "base/base.h"
#include "base/bitmapinfo.h"
#include "dshow/formats.h"

class CSplitterParserBase;
struct DemuxStream;

enum DemuxerType {
  DEMUXER_TYPE_AUDIO_FILE = 17,
  DEMUXER_TYPE_TS = 29,
  DEMUXER_TYPE_TS_ALT = 0x30000,  // handled like DEMUXER_TYPE_TS
};

// A unit of elementary-stream data queued on a DemuxStream.
struct DemuxPacket {
  int length;            // bytes of data; while being filled, the capacity
  int expectedLength;    // caption packets: bytes the caption PES must reach
  float pts;             // seconds, 0 = none
  LONGLONG position;     // input position behind the packet that started its PES
  BYTE* buffer;          // data followed by 8 zero bytes
  int flags;
  int refCount;
  SYSTEMTIME* broadcastTime;  // owned copy, or null
  DemuxPacket* master;        // a packet sharing another's buffer releases that one
  DemuxPacket* next;
  int capacity;               // bytes the buffer holds before its 8 zero bytes
};

struct StreamHeader {
  DemuxStream* ds;
  int format;            // TsStreamType or the video format code
  // Audio
  WAVEFORMATEX* waveFormat;  // owned, with its extra bytes behind it
  int channels;
  int sampleRate;
  int sampleSize;
  int samplesPerFrame;       // MPEG audio
  int rate;                  // MPEG audio: the frames' sample rate
  int bytesPerSecond;
  // Video
  int width;
  int height;
  float fps;
  float frameTime;
  float aspect;
  int bitRate;
  BITMAPINFOHEADER* bih;     // owned
};

struct Demuxer;

struct DemuxStream {
  int bufferPos;
  int bufferSize;
  BYTE* buffer;
  float pts;
  int ptsBytes;          // bytes taken since pts was set
  BOOL eof;
  LONGLONG pos;
  LONGLONG dpos;         // bytes taken
  int packs;             // packets taken
  int flags;
  int queuedPackets;
  int queuedBytes;
  DemuxPacket* first;
  DemuxPacket* last;
  DemuxPacket* current;
  int id;                // PID, -1 none yet
  int trackNumber;       // track of the output pin fed by the stream
  Demuxer* demuxer;
  DemuxPacket* fragment;
  StreamHeader* header;
  // Packets taken and released, kept with their buffers for the next ones
  // the demultiplexer queues: a stream in flow allocates nothing per packet.
  DemuxPacket* kept;
  int keptCount;
};

struct Demuxer {
  LONGLONG filePosition;
  LONGLONG startPosition;
  LONGLONG endPosition;
  int type;
  int fileFormat;
  BOOL seekable;
  DemuxStream* audio;
  DemuxStream* video;
  DemuxStream* caption;
  StreamHeader* audioHeaders[256];
  StreamHeader* videoHeaders[256];
  void* priv;            // TsDemuxer of a transport stream
  char** info;           // name, value, ..., null
  CSplitterParserBase* parser;
};

// Queue limits beyond which a refill stops reading.
const int kDemuxMaxPackets = 4096;
const int kDemuxMaxBytes = 8 * 1024 * 1024;

Demuxer* NewDemuxer(CSplitterParserBase* parser, int type, int audioId, int videoId, int captionId);
DemuxStream* NewDemuxStream(Demuxer* demuxer, int id);
StreamHeader* NewAudioHeader(Demuxer* demuxer, int number);
StreamHeader* NewVideoHeader(Demuxer* demuxer, int number);
void FreeDemuxer(CSplitterParserBase* parser, Demuxer* demuxer);
bool DemuxerFillBuffer(Demuxer* demuxer, DemuxStream* stream);
bool DemuxStreamFill(DemuxStream* stream);

// Whole-packet take: the next queued packet's bytes (null and 0 when the
// queue is empty); for audio also its broadcast-time record, which stays
// owned by the packet until the next take.
BYTE* DemuxStreamTakePacket(DemuxStream* stream, int* length, SYSTEMTIME** broadcastTime);

// Packet queue operations (demux_packets.cpp).
DemuxPacket* NewDemuxPacket(int capacity);
void FreeDemuxPacket(DemuxPacket* packet);
// A packet of `length` bytes (data followed by 8 zero bytes) for the stream's
// queue: one it keeps, else a new one. Null when memory runs out.
DemuxPacket* DemuxStreamNewPacket(DemuxStream* stream, int length);
// Releases the packet as FreeDemuxPacket does, keeping its record and buffer
// for DemuxStreamNewPacket when nothing else holds them.
void DemuxStreamReleasePacket(DemuxStream* stream, DemuxPacket* packet);
void DemuxStreamAddPacket(DemuxStream* stream, DemuxPacket* packet);
void DemuxStreamFreePackets(CSplitterParserBase* parser, DemuxStream* stream);
int DemuxStreamGetData(Demuxer* demuxer, DemuxStream* stream, BYTE** out);
int DemuxInfoAdd(Demuxer* demuxer, const char* name, const char* value);
