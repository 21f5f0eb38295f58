// Helpers of the broadcast tests: streams written to a scratch folder, ffprobe runs, the
// sample broadcast's folder.
#pragma once

#include <string>

#include "json_value.h"
#include "stream_generator.h"

namespace broadcasttest {

struct Written {
  std::string path;
  broadcast::GeneratedStream stream;
};

// Options of a short test stream: 4 s from 2025-04-01 20:00:00 JST.
broadcast::StreamOptions ShortOptions();

// Generates sample station `station` with `options` and writes it to the scratch folder as `name`.
Written Generate(const std::string& name, const broadcast::StreamOptions& options, int station = 0);

struct Probe {
  int exitCode = -1;
  std::string errors;  // what ffprobe wrote to its error stream
  testjson::Value json;
};
// ffprobe -v error -count_frames -show_programs -show_streams -show_format -of json
Probe RunFfprobe(const std::string& path);

// The folder of the sample broadcast that the build wrote.
std::string SampleBroadcastFolder();

// Full-width ASCII forms (U+FF01 to U+FF5E) folded to ASCII.
std::string FoldFullWidthAscii(const std::string& utf8);

}  // namespace broadcasttest
