/*
 * Generates the sample broadcast on the first call, writes it to a file and splits the same bytes
 * into video access units. Later calls return that result as long as it holds units, whatever name
 * they pass.
 */
#include "GeneratedVideo.h"

#include "jst_time.h"
#include "parser_fetch_support.h"
#include "sample_stations.h"
#include "stream_generator.h"

namespace decoder_bench {

const VideoStream& GeneratedVideo(const char* fileName) {
  static VideoStream s;
  if (!s.units.empty()) return s;
  broadcast::StreamOptions o;
  o.durationSeconds = kStreamSeconds;
  o.startTime = broadcast::ParseJst("2025-04-01T20:00:00");
  broadcast::GeneratedStream g = broadcast::GenerateStream(broadcast::SampleStation(0, o.startTime), 0, o);
  ByteVector bytes(g.bytes.begin(), g.bytes.end());
  s.path = TempPath(fileName);
  WriteBytes(s.path, bytes);
  ParserRun run(bytes);
  run.FetchAll();
  for (const FetchedPacket& p : run.OfKind(kPacketVideo)) s.units.push_back(p.data);
  return s;
}

}  // namespace decoder_bench
