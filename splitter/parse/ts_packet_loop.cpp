// The packet loop: transport packet headers, adaptation fields and the
// routing of payloads to the table parsers and the elementary streams.
#include "parse/splitter_trace.h"
#include "parse/ts_demux.h"
#include "parse/ts_es_packets.h"

namespace {
const int PID_PAT = 0x0000;
const int PID_NIT = 0x0010;
const int PID_EIT = 0x0012;
const int PID_TOT = 0x0014;
const int PID_EIT_1SEG_H = 0x0026;
const int PID_EIT_1SEG_M = 0x0027;
const int PID_NULL = 0x1FFF;
// About five minutes of one-segment broadcast.
const LONGLONG kLongestRunWithoutSync = 16 << 20;

bool IsElementaryPid(Demuxer* d, int pid) {
  return pid == d->video->id || pid == d->audio->id || pid == d->caption->id;
}
}  // namespace

// Packets longer than 188 bytes lie on a grid through the last sync byte
// taken: the read moves to the next point of the grid, passing over time
// codes and parity bytes, which may hold 0x47. 188-byte packets follow each
// other directly.
void TsMoveToPacketGrid(TsParser* parser, TsDemuxer* ts) {
  if (ts->packetSize == TS_PACKET_LENGTH || ts->syncAnchor < 0) return;
  LONGLONG offset = (parser->GetPos() - ts->syncAnchor) % ts->packetSize;
  if (offset < 0) offset += ts->packetSize;
  if (offset != 0) parser->Skip(ts->packetSize - offset);
}

// Reads the sync byte, searching one packet's length for it when the next
// byte is not one (damaged input). A stored input ends after a longer run
// without one: a file preallocated, or cut and padded, holds nothing to play
// behind its last packet, and searching it to its end takes as long as it is large.
int TsSync(TsParser* parser, TsDemuxer* ts) {
  BYTE b = 0;
  if (parser->ByteRead(&b, 1) != S_OK) return 0;
  int searched = 1;
  for (; b != 0x47 && searched <= ts->packetSize; ++searched)
    if (parser->ByteRead(&b, 1) != S_OK) return 0;
  if (b != 0x47) {
    ts->bytesWithoutSync += searched;
    if (!parser->IsLive() && ts->bytesWithoutSync > kLongestRunWithoutSync) parser->Seek(parser->GetLength());
    return 0;
  }
  ts->bytesWithoutSync = 0;
  if (ts->packetSize != TS_PACKET_LENGTH) ts->syncAnchor = parser->GetPos() - 1;
  return 0x47;
}

int TsParse(TsParser* parser, Demuxer* demuxer, TsEsStream* out, BYTE* packet, int probe) {
  TsDemuxer* ts = static_cast<TsDemuxer*>(demuxer->priv);
  while (true) {
    TsMoveToPacketGrid(parser, ts);
    if (parser->IsEnd()) {
      if (probe) return 0;
      TsFlushPendingPackets(ts);
      demuxer->filePosition = parser->GetPos();
      return 0;
    }
    if (!TsSync(parser, ts)) return 0;
    BYTE header[3];
    if (parser->ByteRead(header, 3) != S_OK) return 0;
    int remaining = TS_PACKET_LENGTH - 4;
    const bool transportError = header[0] & 0x80;
    const bool unitStart = header[0] & 0x40;
    const int pid = ((header[0] & 0x1F) << 8) | header[1];

    TsEsStream* es = ts->pids[pid].get();
    if (!es && !(es = TsNewEsStream(ts, pid))) continue;

    // Whole packets are skipped; the next sync search starts at the next packet.
    if ((pid >= 2 && pid <= 15) || pid == PID_NULL) {
      parser->Skip(remaining);
      continue;
    }
    es->continuityCounter = header[2] & 0x0F;
    const int adaptationControl = (header[2] >> 4) & 3;
    int randomAccess = 0;
    if (adaptationControl & 2) {
      BYTE length = 0;
      if (parser->ByteRead(&length, 1) != S_OK) return 0;
      --remaining;
      if (length != 0) {
        BYTE flags = 0;
        if (parser->ByteRead(&flags, 1) != S_OK) return 0;
        --remaining;
        randomAccess = (flags >> 6) & 1;
        int rest = length - 1 < remaining ? length - 1 : remaining;
        parser->Skip(rest);
        remaining -= rest;
      }
      if (remaining <= 0) continue;
    }
    if (!(adaptationControl & 1) || (transportError && !ts->keepBroken)) {
      parser->Skip(remaining);
      continue;
    }

    Mp4DecoderConfig* mp4 = nullptr;
    TsPmt* pmt = TsFindMp4EsConfig(parser, ts, pid, &mp4);
    const int payloadOffset = TS_PACKET_LENGTH - remaining;
    BYTE* payload = packet + payloadOffset;
    auto readPayload = [&]() {
      if (parser->ByteRead(payload, remaining) != S_OK) return false;
      parser->Skip(0);
      return true;
    };

    if (pid == PID_PAT) {
      if (!readPayload()) return 0;
      TsParsePat(parser, ts, unitStart, payload, remaining);
      continue;
    }
    if ((pid == PID_EIT || pid == PID_EIT_1SEG_H || pid == PID_EIT_1SEG_M) && parser->IsInitialised() && !probe) {
      if (!readPayload()) return 0;
      if (pid != PID_EIT_1SEG_M) SplitterTrace("..");
      TsParseEit(parser, ts, unitStart, payload, remaining);
      continue;
    }
    if (pid == PID_TOT && parser->IsLiveMode() && !probe) {
      if (!readPayload()) return 0;
      TsParseTot(parser, ts, unitStart, payload, remaining);
      continue;
    }
    if (pid == PID_NIT) {
      if (!readPayload()) return 0;
      TsParseNit(parser, ts, unitStart, payload, remaining);
      continue;
    }
    if (TsProgramForPmtPid(ts, pid) != -1 && !IsElementaryPid(demuxer, pid)) {
      if (!readPayload()) return 0;
      TsParsePmt(parser, ts, 1, pid, unitStart, payload, remaining);
      continue;
    }

    TsEsPacket p = {es, pid, unitStart, randomAccess, remaining, payloadOffset, pmt};
    int result = TsParseEsPacket(parser, demuxer, ts, &p, out, packet, probe);
    if (result != TS_NEXT_PACKET) return result;
  }
}
