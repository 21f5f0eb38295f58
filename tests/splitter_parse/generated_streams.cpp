/*
 * Makes test streams once per name and opens a parser over their bytes. A test passes the cached
 * bytes to the parser object, checks that a packet size was found, then drains its streams one
 * after another.
 */
#include "generated_streams.h"

#include <map>

#include "jst_time.h"

// The name alone is the key: a later call under the same name gets the first stream, whatever its
// seconds or tweak. Map entries don't move, so returned references outlast later insertions.
const GeneratedTs& Generated(const std::string& name, int seconds, void (*tweak)(broadcast::StreamOptions&)) {
  static std::map<std::string, GeneratedTs> cache;
  auto it = cache.find(name);
  if (it != cache.end()) return it->second;
  broadcast::StreamOptions o;
  o.durationSeconds = seconds;
  o.startTime = broadcast::ParseJst("2025-04-01T20:00:00");
  if (tweak) tweak(o);
  broadcast::GeneratedStream g = broadcast::GenerateStream(broadcast::SampleStation(0, o.startTime), 0, o);
  GeneratedTs& t = cache[name];
  t.bytes.assign(g.bytes.begin(), g.bytes.end());
  t.truth = g.truth;
  t.path = TempPath(name + ".ts");
  WriteBytes(t.path, t.bytes);
  return t;
}

OpenedParser::OpenedParser(ByteVector bytes, bool liveMode, bool liveReader, DWORD bitRate)
    : reader(std::move(bytes), liveReader) {
  if (liveReader) reader.Arrive(SIZE_MAX);
  parser = std::make_unique<CSplitterParserBase>(&owner, &reader, &constructed, 1, bitRate, liveMode);
  // Leaves demuxer null and packetSize 0, so callers test packetSize before touching streams.
  if (FAILED(constructed)) return;
  demuxer = NewDemuxer(parser.get(), DEMUXER_TYPE_TS, -1, -1, -1);
  parser->m_demuxer = demuxer;
  packetSize = TsCheckFile(parser.get(), demuxer);
  if (!packetSize) return;
  if (liveMode) {
    DemuxOpenTsLive(parser.get(), demuxer);
    // What the parser's initialisation does last on live input.
    demuxer->audio->id = demuxer->video->id = demuxer->caption->id = -1;
  } else {
    DemuxOpenTs(parser.get(), demuxer);
  }
  parser->SetInitialised(true);
}

// Members die in reverse order: the parser goes before the owner and reader it points to.
OpenedParser::~OpenedParser() = default;

std::vector<QueuedPacket> DrainStream(OpenedParser& p, DemuxStream* ds) {
  std::vector<QueuedPacket> out;
  while (true) {
    // Live input is read on after a packet loop that found no sync byte, as
    // the demux loop does; the input's end is where reading stops moving.
    const LONGLONG before = p.parser->GetPos();
    // The second look at first keeps packets queued by a fill that reported failure.
    if (!ds->first && !DemuxerFillBuffer(p.demuxer, ds) && !ds->first && p.parser->GetPos() == before) break;
    while (ds->first) {
      // Stamps are copied before the take moves the queue on.
      QueuedPacket q{ds->first->pts, {}, ds->first->broadcastTime != nullptr, {}};
      if (ds->first->broadcastTime) q.time = *ds->first->broadcastTime;
      int length = 0;
      BYTE* data = DemuxStreamTakePacket(ds, &length, nullptr);
      q.data.assign(data, data + length);
      out.push_back(std::move(q));
    }
  }
  return out;
}
