// libFuzzer target for the transport-stream parser: the input's first byte
// chooses stored or live input; the rest is the stream, opened and parsed to
// its end through every demux stream, then walked by the header readers.
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz_support.h"
#include "parse/mpeg_headers.h"
#include "parse/ts_demux.h"

namespace {

using fuzz_support::MemoryReader;
using fuzz_support::NullOwner;

// Alternates between emptying the three streams and asking for more data for the video stream. A
// refused fill ends the loop only if the read position has not moved since the round began, so a
// fill that consumed input without completing a packet is tried again. The step limit bounds an
// input that keeps moving without ending.
void Drain(CSplitterParserBase* parser, Demuxer* d) {
  for (int steps = 0; steps < 100000; ++steps) {
    const LONGLONG before = parser->GetPos();
    for (DemuxStream* ds : {d->video, d->audio, d->caption}) {
      int length;
      while (DemuxStreamTakePacket(ds, &length, nullptr)) {
      }
    }
    if (!DemuxerFillBuffer(d, d->video) && parser->GetPos() == before) break;
  }
}

// Reads up to 64 packets from the start of the input, independently of the demultiplexer, and runs
// the header readers on payloads that begin a unit and hold a readable PES header.
void WalkHeaders(CSplitterParserBase* parser) {
  parser->Seek(0);
  for (int i = 0; i < 64 && !parser->IsEnd(); ++i) {
    TsHeader ts;
    const LONGLONG at = parser->GetPos();
    if (!parser->ReadTsHeader(&ts, true)) break;
    if (ts.payloadUnitStart && ts.bytesLeft > 4) {
      BYTE code;
      PesHeader pes;
      const LONGLONG payload = parser->GetPos();
      if (parser->ScanStartCode(&code, 4) && parser->ReadPesHeader(&pes, code)) {
        const LONGLONG data = parser->GetPos();
        MpegVideoHeader v;
        AacHeader a;
        AvcHeader avc;
        MpegAudioHeader m;
        Ac3Header ac3;
        CMediaType mt;
        parser->ReadH264Header(&v, 184, &mt);
        // A reader may leave the position anywhere, so each one starts again at the same payload
        // byte. The limit of 184 is a 188-byte packet less its 4-byte header.
        parser->Seek(data);
        parser->ReadSequenceHeader(&v, 184, &mt);
        parser->Seek(data);
        parser->ReadAvcHeader(&avc, 184, &mt);
        parser->Seek(data);
        parser->ReadAacHeader(&a, 184, &mt);
        parser->Seek(data);
        parser->ReadMpegAudioHeader(&m, 184, true, &mt);
        parser->Seek(data);
        parser->ReadAc3Header(&ac3, 184, &mt);
      }
      (void)payload;
    }
    // Advances at least one packet from this packet's start, wherever the readers stopped: with at
    // = 376 and ts.next = 400 the next read is at 564.
    parser->Seek(at + 188 > ts.next ? at + 188 : ts.next);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const int mode = data[0] & 3;  // 0 stored, 1 live, 2 live with a bit rate, 3 stored with live reader
  ++data;
  --size;
  MemoryReader reader(data, size, mode == 1 || mode == 2 || mode == 3);
  // Reader and owner are declared before the parser, which gets pointers to both, so they are
  // destroyed after it.
  NullOwner owner;
  HRESULT hr = E_FAIL;
  const bool liveMode = mode == 1 || mode == 2;
  CSplitterParserBase parser(&owner, &reader, &hr, 0, mode == 2 ? 416000 : 0, liveMode);
  if (FAILED(hr)) return 0;
  Demuxer* d = NewDemuxer(&parser, DEMUXER_TYPE_TS, -1, -1, -1);
  if (!d) return 0;
  parser.m_demuxer = d;
  if (TsCheckFile(&parser, d) && (liveMode ? DemuxOpenTsLive(&parser, d) : DemuxOpenTs(&parser, d))) {
    if (liveMode) d->audio->id = d->video->id = d->caption->id = -1;
    parser.SetInitialised(true);
    if (d->video->header) parser.ReadVideoProperties(d->video->header);
    if (d->audio->header) parser.AacAdtsToWaveFormat(d->audio->header);
    Drain(&parser, d);
    TsResetForSeek(&parser);
    if (!liveMode) {
      parser.m_firstTime = 0x7FFFFFFFFFFFFFFFLL;
      TsScanTimes(&parser, 0, parser.GetLength());
    }
  }
  // Runs even when the input was not recognised or could not be opened, so the header readers see
  // those inputs too.
  WalkHeaders(&parser);
  return 0;
}
