/*
 * Turns stream options into files on disk and reads them back through ffprobe. Generate builds a
 * sample station's stream and writes its bytes to a scratch folder shared by the whole run,
 * keeping the stream in the result for direct checks. The returned path can go straight to
 * RunFfprobe, which gathers exit code, error text and parsed JSON.
 */
#include "test_support.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

extern "C" {
#include <libavutil/log.h>
}

#include <cstdio>
#include <fstream>
#include <sstream>

#include "sample_broadcast.h"
#include "sample_stations.h"
#include "scratch_folder.h"

namespace broadcasttest {

namespace {

// The generated streams' files, in a folder of this run's own.
const ScratchFolder& StreamFolder() {
  static const ScratchFolder folder("pelko-broadcast");
  return folder;
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

broadcast::StreamOptions ShortOptions() {
  broadcast::StreamOptions o;
  o.durationSeconds = 4;
  o.startTime = broadcast::ParseJst("2025-04-01T20:00:00");
  return o;
}

Written Generate(const std::string& name, const broadcast::StreamOptions& options, int station) {
  av_log_set_level(AV_LOG_ERROR);  // the encoders' statistics are no test output
  Written w;
  w.stream = broadcast::GenerateStream(broadcast::SampleStation(station, options.startTime), station, options);
  w.path = StreamFolder().Native(name);
  broadcast::WriteFile(w.path, w.stream.bytes);
  return w;
}

Probe RunFfprobe(const std::string& path) {
  // Errors go to a file beside the stream, so they cannot mix with the JSON on the pipe.
  const std::string errors = path + ".ffprobe-errors";
  const std::string command = "ffprobe -v error -count_frames -show_programs -show_streams -show_format -of json '" + path +
                              "' 2>'" + errors + "'";
  Probe probe;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return probe;
  std::string out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
  int status = pclose(pipe);
  // A shell ended by a signal has no exit status and gives -1, the same value as a pipe that never
  // opened.
  probe.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  probe.errors = ReadText(errors);
  probe.json = testjson::Parse(out);
  return probe;
}

std::string SampleBroadcastFolder() { return PELKO_SAMPLE_BROADCAST_DIR; }

std::string FoldFullWidthAscii(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    auto b = [&](size_t k) { return static_cast<unsigned char>(s[i + k]); };
    // U+FF01..U+FF5E are EF BC 81..EF BC BF and EF BD 80..EF BD 9E.
    if (i + 2 < s.size() && b(0) == 0xEF && (b(1) == 0xBC || b(1) == 0xBD)) {
      // Rebuilds the low byte of the code point: EF BD 81 gives 0xFF00 + 0x40 + 0x01 = U+FF41,
      // which becomes 0x41 + 0x20 = 0x61, 'a'.
      unsigned cp = 0xFF00 + ((b(1) & 0x03) << 6) + (b(2) & 0x3F);
      if (cp >= 0xFF01 && cp <= 0xFF5E) {
        out += static_cast<char>(cp - 0xFF00 + 0x20);
        i += 2;
        continue;
      }
    }
    out += s[i];
  }
  return out;
}

}  // namespace broadcasttest
