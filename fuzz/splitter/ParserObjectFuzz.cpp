// libFuzzer target for the parser object: recognition of the input (a
// transport stream or an audio file), packet fetch to the end of the input,
// the audio-file demultiplexer and the time-stamp probe. The first byte
// chooses stored or live input; the rest is the input.
#include <cstdint>
#include <memory>

#include "fuzz_support.h"
#include "parse/mpeg_splitter_parser.h"
#include "parse/ts_demux.h"

namespace {

void FetchAll(CMpegSplitterParser* parser, bool live) {
  parser->Seek(0);
  TsResetForSeek(parser);
  parser->ResetFetchState();
  REFERENCE_TIME base = live ? 0 : parser->FirstTimeStamp();
  for (int steps = 0, idle = 0; steps < 200000 && idle < 3; ++steps) {
    CPacket packet;
    DWORD track = 0;
    if (parser->FetchPacket(&packet, &track, base) != 0) {
      ++idle;
      continue;
    }
    idle = 0;
    if (base == 0 && packet.m_start != 0 && packet.m_start != CPacket::INVALID_TIME) base = packet.m_start;
  }
}

void DrainAudioFile(CMpegSplitterParser* parser) {
  Demuxer* d = parser->m_demuxer;
  for (int steps = 0; steps < 200000 && DemuxerFillBuffer(d, d->audio); ++steps) {
    int length = 0;
    DemuxStreamTakePacket(d->audio, &length, nullptr);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const bool live = data[0] & 1;
  fuzz_support::MemoryReader reader(data + 1, size - 1, live);
  fuzz_support::NullOwner owner;
  HRESULT hr = S_OK;
  auto parser = std::make_unique<CMpegSplitterParser>(&owner, &reader, &hr, 0, 0, live);
  if (hr != S_OK || !parser->m_demuxer) return 0;
  if (parser->Kind() == kParserAudioFile) {
    DrainAudioFile(parser.get());
    return 0;
  }
  for (int list = 0; list < kStreamListCount; ++list)
    for (const StreamEntry& e : parser->StreamList(list)) {
      parser->Seek(parser->GetLength() / 2);
      parser->NextTimeStamp(e.TrackNumber());
    }
  FetchAll(parser.get(), live);
  return 0;
}
