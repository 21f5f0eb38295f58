// The elementary-stream half of the packet loop.
#pragma once

#include "parse/ts_demux.h"

// One elementary-stream packet as the packet loop hands it on.
struct TsEsPacket {
  TsEsStream* es;
  int pid;
  bool unitStart;
  int randomAccess;
  int remaining;      // payload bytes still in the input
  int payloadOffset;  // where the payload goes in the packet buffer
  TsPmt* pmt;         // the PMT that lists the PID
};

// The packet was passed over: the loop goes on with the next one.
const int TS_NEXT_PACKET = -1;

int TsParseEsPacket(TsParser* parser, Demuxer* demuxer, TsDemuxer* ts, TsEsPacket* p, TsEsStream* out,
                    BYTE* packet, int probe);
