// The transport-stream demultiplexer: probe, open, packet loop, PSI, PES,
// EIT/TOT and MPEG-4 systems descriptors.
#pragma once

#include "parse/demuxer.h"
#include "parse/parser_base.h"
#include "parse/ts_types.h"

typedef CSplitterParserBase TsParser;

// Probe and open (ts_probe.cpp, ts_open.cpp, ts_detect.cpp)
int TsProbePacketSize(const BYTE* bytes, int length);
int TsCheckFile(TsParser* parser, Demuxer* demuxer);
Demuxer* DemuxOpenTs(TsParser* parser, Demuxer* demuxer);
Demuxer* DemuxOpenTsLive(TsParser* parser, Demuxer* demuxer);
void TsCloseDemuxer(Demuxer* demuxer);
LONGLONG TsDetectStreams(TsParser* parser, Demuxer* demuxer, TsDetectParams* params);
LONGLONG TsDetectStreamsLive(TsParser* parser, Demuxer* demuxer, TsDetectParams* params);
void TsResetEsStreams(TsDemuxer* ts);

// Packet loop (ts_packet_loop.cpp, ts_es_packets.cpp)
void TsMoveToPacketGrid(TsParser* parser, TsDemuxer* ts);
int TsSync(TsParser* parser, TsDemuxer* ts);
int TsParse(TsParser* parser, Demuxer* demuxer, TsEsStream* out, BYTE* packet, int probe);

// Sections and PSI (ts_sections.cpp, ts_psi.cpp, ts_pid_lookup.cpp)
int TsCollectSection(TsParser* parser, TsSectionCollector* collector, int start, const BYTE* bytes, int length);
// CRC_32 of the `length` bytes of a section (table id to the end of its CRC
// field): 0 when the section came through whole.
DWORD TsSectionCrc32(const BYTE* section, int length);
int TsParsePat(TsParser* parser, TsDemuxer* ts, int start, const BYTE* bytes, int length);
int TsParseNit(TsParser* parser, TsDemuxer* ts, int start, const BYTE* bytes, int length);
int TsParsePmt(TsParser* parser, TsDemuxer* ts, int programNumber, int pid, int start, const BYTE* bytes,
               int length);
void TsParseProgramDescriptors(TsParser* parser, int length, TsPmt* pmt, const BYTE* bytes, int bytesLength);
int TsParseEsDescriptors(TsPmtStream* stream, const BYTE* bytes, int length);
int TsFindProgram(TsDemuxer* ts, int programNumber);
int TsProgramForPmtPid(TsDemuxer* ts, int pid);
int TsFindPmt(TsDemuxer* ts, int programNumber);
int TsFindPmtStream(TsPmt* pmt, int pid);
int TsProgramForPid(TsDemuxer* ts, int pid, int programNumber);
int TsPmtTypeForPid(TsParser* parser, TsDemuxer* ts, int pid);
const char* TsPmtLanguageForPid(TsParser* parser, TsDemuxer* ts, int pid);
int TsPidMatchesLanguage(TsDemuxer* ts, int pid, const char* language);
// Binds a demux stream to a PID and moves its output pin along.
void TsBindDemuxStream(TsParser* parser, DemuxStream* ds, int pid);

// AC-3 sniffing (ac3_frames.cpp)
int A52FrameSize(const BYTE* bytes);
int A52CountFrames(TsParser* parser, const BYTE* bytes, int length);

// PES and pending packets (ts_pes.cpp, ts_pending.cpp)
int TsParsePes(TsStreamType pmtType, BYTE* payload, int length, TsEsStream* out, TsPmt* pmt, int pid,
               TsParser* parser);
int TsCaptionPesLength(const BYTE* payload, int length);
TsEsStream* TsNewEsStream(TsDemuxer* ts, int pid);
int TsFinishPacket(Demuxer* demuxer, DemuxStream* ds, TsPendingSlot* slot);
// The buffer for a new PES in the slot: its spare, else a new one.
DemuxPacket* TsTakePendingBuffer(TsPendingSlot* slot);
void TsFlushPendingPackets(TsDemuxer* ts);
void TsDropPendingPackets(TsDemuxer* ts, bool audio, bool video, bool caption);
void TsResetForSeek(TsParser* parser);
int TsFillBuffer(TsParser* parser, Demuxer* demuxer);
int TsScanTimes(TsParser* parser, LONGLONG from, LONGLONG to);

// EIT and TOT (ts_eit.cpp, ts_tot.cpp, broadcast_date.cpp)
int TsParseEit(TsParser* parser, TsDemuxer* ts, int start, const BYTE* bytes, int length);
int TsParseTot(TsParser* parser, TsDemuxer* ts, int start, const BYTE* bytes, int length);
int TsFindEitEvent(TsDemuxer* ts, int eventId);
int MjdToDate(const BYTE* mjd, int* year, int* month, int* day);
// Any Modified Julian Day number (days since 1858-11-17) to a civil date.
void MjdDayToDate(long mjd, int* year, int* month, int* day);
int BcdToTime(const BYTE* bcd, int* hour, int* minute, int* second);

// MPEG-4 systems (mp4_descriptors.cpp, mp4_sl_packet.cpp)
WORD Mp4ReadDescriptorLength(const BYTE* bytes, int available, int* used);
int Mp4ParseDescriptors(TsParser* parser, TsPmt* pmt, const BYTE* bytes, int length, Mp4EsDescriptor* context);
void Mp4ParseObjectDescriptor(TsParser* parser, TsPmt* pmt, const BYTE* body, int length, Mp4EsDescriptor* context);
void Mp4ParseInitialObjectDescriptor(TsParser* parser, TsPmt* pmt, const BYTE* body, int length,
                                     Mp4EsDescriptor* context);
int Mp4ParseEsDescriptor(TsParser* parser, TsPmt* pmt, const BYTE* body, int length);
void Mp4ParseDecoderConfig(TsParser* parser, TsPmt* pmt, const BYTE* body, int length, Mp4EsDescriptor* es);
void Mp4ParseDecoderSpecificInfo(TsParser* parser, TsPmt* pmt, const BYTE* body, int length,
                                 Mp4DecoderConfig* decoder);
void Mp4ParseSlConfig(const BYTE* body, int length, Mp4EsDescriptor* es);
TsPmt* TsFindMp4EsConfig(TsParser* parser, TsDemuxer* ts, int pid, Mp4DecoderConfig** out);
int TsParseSlPacket(TsParser* parser, TsPmt* pmt, const BYTE* bytes, int length, int pid, TsEsStream* out);
