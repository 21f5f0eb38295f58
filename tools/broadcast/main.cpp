// PelkoBroadcast: writes the sample broadcast, or one stream with the faults a test fixture needs.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <map>
#include <string>

extern "C" {
#include <libavutil/log.h>
}

#include "fixture_set.h"
#include "sample_broadcast.h"
#include "sample_stations.h"
#include "stream_generator.h"

namespace {

const char kUsage[] =
    "usage: PelkoBroadcast --sample FOLDER [options]\n"
    "       PelkoBroadcast --fixtures FOLDER [options]   (the standard fixture set, see README.md)\n"
    "       PelkoBroadcast --out FILE.ts [--station 0|1|2] [options]   (writes FILE.truth beside it)\n"
    "options:\n"
    "  --duration SECONDS          length of each stream (default 16)\n"
    "  --start YYYY-MM-DDTHH:MM:SS JST clock at the first packet (default 2025-04-01T20:00:00)\n"
    "  --stereo                    stereo sound instead of mono\n"
    "  --sync-marks SECONDS        a white picture and a 1 kHz burst together every SECONDS\n"
    "  --audio-frames-per-pes N    ADTS frames in one audio PES (default 1)\n"
    "  --captions-from FILE        carry the caption data groups of FILE instead of the sample statements\n"
    "  --caption-interval SECONDS  seconds between the records of that file (default 1)\n"
    "fixture faults (see README.md):\n"
    "  --packet-size 188|192|204  --garbage-prefix BYTES  --without-pat  --pmt-version-change-at S\n"
    "  --second-service  --video-pts-jump-at S  --repeated-video-pts N  --video-pts-ahead-at S\n"
    "  --audio-pts-drop-at S  --packet-loss SHARE\n"
    "  --eit-version-change-at S  --truncated-sections-at S  --transport-error-every N\n"
    "  --four-byte-aud-pictures N  --eit-undefined-duration\n"
    "  --caption-group-b  --caption-with-time  --caption-overlong-loop\n";

// Exits with status 2, which sets a wrong command line apart from the status 1 of a failure caught
// in main. It does not return, so callers need no path after it.
[[noreturn]] void Usage(const std::string& problem) {
  std::fprintf(stderr, "PelkoBroadcast: %s\n%s", problem.c_str(), kUsage);
  std::exit(2);
}

double Number(const std::string& text) {
  char* end = nullptr;
  double v = std::strtod(text.c_str(), &end);
  // The whole text has to be a number: "16x" leaves `end` at the x. Empty text needs its own test,
  // because there `end` already points at the terminator.
  if (text.empty() || *end) Usage("not a number: " + text);
  return v;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace broadcast;
  StreamOptions o;
  // The default is set before the arguments are read, so --start can replace it.
  o.startTime = ParseJst("2025-04-01T20:00:00");
  std::string sampleFolder, fixturesFolder, outFile;
  int station = 0;

  using Handler = std::function<void(const std::string&)>;
  // The handlers capture main's locals by reference and only store values, so the order of options
  // does not matter and the last of a repeated option wins. Where a handler casts to int the
  // fraction is dropped: --duration 16.9 gives 16.
  const std::map<std::string, Handler> withValue = {
      {"--sample", [&](const std::string& v) { sampleFolder = v; }},
      {"--fixtures", [&](const std::string& v) { fixturesFolder = v; }},
      {"--out", [&](const std::string& v) { outFile = v; }},
      {"--station", [&](const std::string& v) { station = static_cast<int>(Number(v)); }},
      {"--duration", [&](const std::string& v) { o.durationSeconds = static_cast<int>(Number(v)); }},
      {"--sync-marks", [&](const std::string& v) { o.syncMarks = Number(v); }},
      {"--start", [&](const std::string& v) { o.startTime = ParseJst(v); }},
      {"--captions-from", [&](const std::string& v) { o.captionsFrom = v; }},
      {"--caption-interval", [&](const std::string& v) { o.captionInterval = Number(v); }},
      {"--packet-size", [&](const std::string& v) { o.packetSize = static_cast<int>(Number(v)); }},
      {"--garbage-prefix", [&](const std::string& v) { o.garbagePrefix = static_cast<size_t>(Number(v)); }},
      {"--pmt-version-change-at", [&](const std::string& v) { o.pmtVersionChangeAt = Number(v); }},
      {"--video-pts-jump-at", [&](const std::string& v) { o.videoPtsJumpAt = Number(v); }},
      {"--repeated-video-pts", [&](const std::string& v) { o.repeatedVideoPts = static_cast<int>(Number(v)); }},
      {"--video-pts-ahead-at", [&](const std::string& v) { o.videoPtsAheadAt = Number(v); }},
      {"--packet-loss", [&](const std::string& v) { o.packetLoss = Number(v); }},
      {"--audio-frames-per-pes", [&](const std::string& v) { o.audioFramesPerPes = static_cast<int>(Number(v)); }},
      {"--audio-pts-drop-at", [&](const std::string& v) { o.audioPtsDropAt = Number(v); }},
      {"--eit-version-change-at", [&](const std::string& v) { o.eitVersionChangeAt = Number(v); }},
      {"--truncated-sections-at", [&](const std::string& v) { o.truncatedSectionsAt = Number(v); }},
      {"--transport-error-every", [&](const std::string& v) { o.transportErrorEvery = static_cast<int>(Number(v)); }},
      {"--four-byte-aud-pictures", [&](const std::string& v) { o.fourByteAudPictures = static_cast<int>(Number(v)); }},
  };
  // These options take no value and can only switch something on. An option belongs in one of the
  // two maps: the loop looks here first and would not reach an entry of the same name in
  // `withValue`.
  const std::map<std::string, std::function<void()>> flags = {
      {"--stereo", [&] { o.audioChannels = 2; }},
      {"--without-pat", [&] { o.withoutPat = true; }},
      {"--second-service", [&] { o.secondService = true; }},
      {"--caption-group-b", [&] { o.captionStyle.groupSet = 1; }},
      {"--caption-with-time", [&] { o.captionStyle.withTime = true; }},
      {"--caption-overlong-loop", [&] { o.captionStyle.overlongLoop = true; }},
      {"--eit-undefined-duration", [&] { o.eitUndefinedDuration = true; }},
  };
  // Set before any encoder is opened, so that libav's messages below error level stay off the
  // console.
  av_log_set_level(AV_LOG_ERROR);
  // Parsing is inside the try block too: a malformed --start throws from ParseJst and ends with
  // status 1 and no usage text, while a malformed number ends with status 2 through Usage.
  try {
    for (int i = 1; i < argc; ++i) {
      const std::string arg = argv[i];
      if (auto f = flags.find(arg); f != flags.end()) {
        f->second();
      } else if (auto h = withValue.find(arg); h != withValue.end()) {
        if (i + 1 >= argc) Usage(arg + " needs a value");
        // Moves `i` onto the value, so the loop does not read it as an option. The next argument
        // is taken whatever it looks like, even if it begins with two dashes.
        h->second(argv[++i]);
      } else {
        Usage("unknown argument " + arg);
      }
    }
    // The three tests add up as 0 or 1 each: --sample together with --out gives 2, no mode at all
    // gives 0, and both are refused. A mode given with an empty value counts as not given.
    if (!sampleFolder.empty() + !fixturesFolder.empty() + !outFile.empty() != 1) Usage("give one of --sample, --fixtures and --out");
    if (!sampleFolder.empty()) {
      // The folder modes do not use `station`; only the single stream below does.
      WriteSampleBroadcast(sampleFolder, o);
      return 0;
    }
    if (!fixturesFolder.empty()) {
      WriteStandardFixtures(fixturesFolder, o);
      return 0;
    }
    // The same station number goes to the description and to the generator so that the two match.
    // The stream is complete in memory before either file is written, so a failed generation
    // leaves existing files as they were.
    GeneratedStream stream = GenerateStream(SampleStation(station, o.startTime), station, o);
    std::string truthFile = outFile;
    // "a.ts" gives "a.truth", and a name with another ending keeps it: "a.m2t" gives
    // "a.m2t.truth". The length test keeps a file called just ".ts" from losing its whole name.
    if (truthFile.size() > 3 && truthFile.ends_with(".ts")) truthFile.resize(truthFile.size() - 3);
    WriteFile(outFile, stream.bytes);
    WriteFile(truthFile + ".truth", stream.truth.Serialize());
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "PelkoBroadcast: %s\n", e.what());
    return 1;
  }
}
