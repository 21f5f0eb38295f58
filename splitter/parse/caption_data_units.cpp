// The data units of an ARIB STD-B24 caption statement inside the payload of
// an independent PES packet of data.
#include "parse/mpeg_splitter_parser.h"
#include "parse/splitter_trace.h"

namespace {
const BYTE kCaptionDataIdentifier = 0x80;
const BYTE kPrivateStreamId = 0xFF;
const int kGroupHeaderBytes = 5;  // id and version, two link numbers, size
const int kTimeBytes = 5;         // STM and reserved bits when TMD is 1 or 2
}  // namespace

const BYTE* ExtractCaptionDataUnits(const BYTE* payload, int payloadLength, int* length) {
  *length = 0;
  if (!payload || payloadLength < 3) return nullptr;
  if (payload[0] != kCaptionDataIdentifier) {
    SplitterTrace("error: not caption data\n");
    return nullptr;
  }
  if (payload[1] != kPrivateStreamId) return nullptr;
  int at = 3 + (payload[2] & 0x0F);
  if (at + kGroupHeaderBytes + 1 > payloadLength) return nullptr;
  const int groupId = payload[at] >> 2;
  if ((groupId & 0x0F) != 1) return nullptr;  // statement of the first language, group A or B
  const int groupSize = payload[at + 3] << 8 | payload[at + 4];
  at += kGroupHeaderBytes;
  const int tmd = payload[at] >> 6;
  at += 1;
  if (tmd == 1 || tmd == 2) at += kTimeBytes;
  if (at + 3 > payloadLength) return nullptr;
  const int units = payload[at] << 16 | payload[at + 1] << 8 | payload[at + 2];
  at += 3;
  if (units + 4 > groupSize) return nullptr;
  // A loop length beyond the bytes received would read past the payload.
  if (units > payloadLength - at) return nullptr;
  *length = units;
  return payload + at;
}
