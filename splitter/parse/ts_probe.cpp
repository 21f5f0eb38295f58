// Is the input a transport stream, and of which packet size?
#include "parse/ts_demux.h"

namespace {
// Sixteen packets of the largest size, 3264 bytes, so one window serves all three spacings; the
// farthest byte tested is 15 * 204 = 3060.
const int kProbeWindow = 16 * 204;
const LONGLONG kMaxSyncSearch = 65535;

bool SyncEvery(const BYTE* bytes, int spacing) {
  for (int i = 0; i < 16; ++i)
    if (bytes[i * spacing] != 0x47) return false;
  return true;
}
}  // namespace

int TsProbePacketSize(const BYTE* bytes, int length) {
  if (length < kProbeWindow) return 0;
  if (SyncEvery(bytes, 188)) return 188;
  if (SyncEvery(bytes, 204)) return 204;
  if (SyncEvery(bytes, 192)) return 192;
  return 0;
}

int TsCheckFile(TsParser* parser, Demuxer*) {
  // Live input is taken as 188 without reading, so no bytes are consumed.
  if (parser->IsLiveMode()) return 188;
  const LONGLONG startPos = parser->GetPos();
  LONGLONG syncPos = 0;
  BYTE window[kProbeWindow];
  while (true) {
    bool found = false;
    for (LONGLONG searched = 0; searched < kMaxSyncSearch; ++searched) {
      BYTE b = 0;
      if (parser->ByteRead(&b, 1) != S_OK) break;
      if (b == 0x47) {
        found = true;
        break;
      }
    }
    if (!found) break;
    syncPos = parser->GetPos() - 1;
    // The search has already read the sync byte, so it is put in by hand and the other 3263 bytes
    // are read behind it.
    window[0] = 0x47;
    if (parser->ByteRead(window + 1, kProbeWindow - 1) != S_OK) break;
    int size = TsProbePacketSize(window, kProbeWindow);
    if (syncPos - startPos >= kMaxSyncSearch) break;
    if (size) {
      // The next read then starts at the first sync byte.
      parser->Seek(syncPos);
      return size;
    }
  }
  parser->Seek(syncPos);
  return 0;
}
