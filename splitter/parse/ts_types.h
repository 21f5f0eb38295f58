// Records of the transport-stream demultiplexer: stream type codes, per-PID
// state, the PSI tables and the demultiplexer state itself.
#pragma once

#include <memory>
#include <vector>

#include "base/base.h"

struct DemuxPacket;
struct DemuxStream;

// 32-bit stream type codes, also used as stream-header formats.
typedef int TsStreamType;
const TsStreamType TS_TYPE_NONE = -1;
const TsStreamType TS_VIDEO_MPEG1 = 0x10000001;
const TsStreamType TS_VIDEO_MPEG2 = 0x10000002;
const TsStreamType TS_VIDEO_MPEG4 = 0x10000004;
const TsStreamType TS_VIDEO_H264 = 0x10000005;
const TsStreamType TS_VIDEO_AVC = 0x31637661;  // "avc1"
const TsStreamType TS_AUDIO_MPA = 0x50;
const TsStreamType TS_AUDIO_A52 = 0x2000;
const TsStreamType TS_AUDIO_LPCM = 0x10001;
const TsStreamType TS_AUDIO_AAC = 0x4134504D;  // "MP4A"
const TsStreamType TS_SUB_DVD = 0x3000000;
const TsStreamType TS_SUB_DVB = 0x3000001;
const TsStreamType TS_SUB_CAPTION = 0x3000002;
const TsStreamType TS_DATA_CAROUSEL = 0x3000003;
const TsStreamType TS_PES_PRIVATE1 = 0xBD00000;
const TsStreamType TS_SL_PES = 0xD000000;
const TsStreamType TS_SL_SECTION = 0xD100000;
const TsStreamType TS_MP4_OD = 0xD200000;

bool TsIsVideoType(TsStreamType type);
bool TsIsAudioType(TsStreamType type);

const int TS_PID_COUNT = 8192;
const int TS_NO_PID = 8192;
const int TS_SECTION_BUFFER = 4096 + 256;
const int TS_PACKET_BUFFER = 204;
const int TS_PACKET_LENGTH = 188;  // a transport packet without time code or parity bytes

// Per-PID state; the same record carries the data of one packet out of TsParse.
struct TsEsStream {
  int size;             // out record: payload bytes at start
  BYTE* start;          // out record: first payload byte
  WORD payloadSize;     // bytes of the current PES still to come; 0 = unbounded
  TsStreamType type;
  TsStreamType subtype;
  float pts;
  float lastPts;
  int pid;
  char language[4];
  int continuityCounter;
  int synced;
  BYTE accessUnitStart;
  BYTE accessUnitEnd;
  BYTE lastAccessUnitEnd;
};

struct TsSectionCollector {
  std::unique_ptr<BYTE[]> buffer;  // TS_SECTION_BUFFER bytes, from the first unit start on
  WORD collected = 0;
  WORD skip = 0;  // the section being looked at starts at buffer[skip + 1]
};

struct TsPmtStream {
  WORD pid = 0;
  TsStreamType type = TS_TYPE_NONE;
  WORD esInfoLength = 0;
  char formatIdentifier[5] = {};
  char language[4] = {};
  WORD mp4EsId = 0;
};

struct Mp4SlConfig {
  BYTE predefined;
  BYTE flags;
  bool useAccessUnitStart, useAccessUnitEnd, useRandomAccessPoint, randomAccessUnitsOnly;
  bool usePadding, useTimeStamps, useIdle, durationPresent;
  DWORD timeStampResolution;
  DWORD ocrResolution;
  BYTE timeStampLength, ocrLength, accessUnitLengthLength, instantBitRateLength;
  BYTE degradationPriorityLength, accessUnitSequenceNumberLength, packetSequenceNumberLength;
  DWORD timeScale;
  WORD accessUnitDuration, compositionUnitDuration;
  ULONGLONG ocr, dts, cts;
};

// The decoder part of an ES descriptor (what TsFindMp4EsConfig hands out).
struct Mp4DecoderConfig {
  TsStreamType objectType;
  int streamType;
  BYTE decoderSpecificInfo[4096];
  WORD decoderSpecificInfoLength;
  Mp4SlConfig sl;
};

struct Mp4EsDescriptor {
  WORD esId;
  Mp4DecoderConfig decoder;
};

struct TsPmt {
  WORD programNumber = 0;
  BYTE tableId = 0;
  BYTE sectionSyntax = 0;
  WORD sectionLength = 0;
  BYTE version = 255;
  WORD sectionPid = 0;  // PMT PID of the section last read
  DWORD crc = 0;        // its CRC_32
  BYTE currentNext = 0;
  BYTE sectionNumber = 0;
  BYTE lastSectionNumber = 0;
  WORD pcrPid = 0;
  WORD programInfoLength = 0;
  TsSectionCollector collector;
  std::vector<TsPmtStream> streams;
  std::vector<Mp4EsDescriptor> mp4Descriptors;
};

struct TsProgram {
  WORD programNumber;
  WORD pmtPid;
};

struct TsPendingSlot {
  DemuxStream* ds = nullptr;
  DemuxPacket* packet = nullptr;
  int offset = 0;
  int capacity = 0;
  DemuxPacket* spare = nullptr;  // a finished packet's buffer, kept for the next PES
};

enum { TS_SLOT_AUDIO = 0, TS_SLOT_VIDEO = 1, TS_SLOT_CAPTION = 2 };

struct EitEventEntry {
  WORD eventId;
  BYTE startTime[5];
};

struct TsTableHeader {
  BYTE tableId = 0;
  BYTE sectionSyntax = 0;
  WORD sectionLength = 0;
  WORD id = 0;  // transport stream id, network id or service id
  BYTE version = 0;
  BYTE currentNext = 0;
  BYTE sectionNumber = 0;
  BYTE lastSectionNumber = 0;
};

struct TsDemuxer {
  int packetSize = 188;  // 192 and 204 add a time code before or parity bytes behind each packet
  LONGLONG syncAnchor = -1;  // a sync byte through which the grid of packets runs; -1 none yet
  LONGLONG bytesWithoutSync = 0;  // searched since the last sync byte found
  std::unique_ptr<TsEsStream>* pids = nullptr;  // TS_PID_COUNT entries
  int lastPid = TS_NO_PID;
  TsPendingSlot pending[3];
  TsSectionCollector patCollector;
  TsTableHeader pat;
  std::vector<TsProgram> programs;
  std::vector<std::unique_ptr<TsPmt>> pmts;
  TsSectionCollector nitCollector;
  TsTableHeader nit;
  // EIT
  TsSectionCollector eitCollector;
  TsTableHeader eit;
  BYTE eitVersion = 255;
  BYTE eitSeen[255] = {};
  std::vector<EitEventEntry> eitEvents;
  // TOT
  TsSectionCollector totCollector;
  SYSTEMTIME broadcastTime = {};
  bool newBroadcastTime = false;

  int selectedProgram = 1;
  int keepBroken = 0;
  BYTE packetBuffer[TS_PACKET_BUFFER] = {};

  TsDemuxer();
  ~TsDemuxer();
  TsDemuxer(const TsDemuxer&) = delete;
  TsDemuxer& operator=(const TsDemuxer&) = delete;
};

struct TsDetectParams {
  TsStreamType audioType = TS_TYPE_NONE;
  TsStreamType videoType = TS_TYPE_NONE;
  TsStreamType captionType = TS_TYPE_NONE;
  int audioPid = -1;
  int videoPid = -1;
  int captionPid = -1;
  char subtitleLanguage[4] = {};
  char audioLanguage[4] = {};
  int programNumber = 0;
  LONGLONG probeSize = 4000000;
  bool inputStalled = false;  // the input gave no bytes for the whole patience
};
