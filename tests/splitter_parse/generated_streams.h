// Streams of the broadcast generator, made once per set of options, and a
// parser opened over bytes the way the splitter opens its input.
#pragma once

#include <memory>
#include <string>

#include "parse/ts_demux.h"
#include "sample_stations.h"
#include "stream_generator.h"
#include "test_support.h"

struct GeneratedTs {
  ByteVector bytes;
  broadcast::TruthFile truth;
  std::string path;  // the stream written to a file, for ffmpeg and ffprobe
};

// The sample station 0 over `seconds`, with `tweak` applied to the options.
const GeneratedTs& Generated(const std::string& name, int seconds = 8,
                             void (*tweak)(broadcast::StreamOptions&) = nullptr);

struct OpenedParser {
  explicit OpenedParser(ByteVector bytes, bool liveMode = false, bool liveReader = false, DWORD bitRate = 0);
  ~OpenedParser();
  MemoryAsyncReader reader;
  FakeOwner owner;
  HRESULT constructed = E_FAIL;
  std::unique_ptr<CSplitterParserBase> parser;
  Demuxer* demuxer = nullptr;
  int packetSize = 0;
  TsDemuxer* ts() const { return static_cast<TsDemuxer*>(demuxer->priv); }
};

// Runs the packet loop to the end and returns every packet queued on a stream.
struct QueuedPacket {
  float pts;
  ByteVector data;
  bool broadcastTime;
  SYSTEMTIME time;
};
std::vector<QueuedPacket> DrainStream(OpenedParser& p, DemuxStream* ds);
