/*
 * Derives a set of named streams from one base configuration and writes each with its expected
 * contents. A table pairs every name with a function that edits a copy of the base options; the
 * writer then generates the streams one by one from that list. Options already set in the base
 * therefore reach all fixtures: with a stereo base, "plain" is stereo too.
 */
#include "fixture_set.h"

#include <filesystem>
#include <functional>

#include "sample_broadcast.h"
#include "sample_stations.h"
#include "stream_generator.h"

namespace broadcast {

std::vector<NamedFixture> StandardFixtures(const StreamOptions& base) {
  struct Fault {
    const char* name;
    std::function<void(StreamOptions&)> apply;
    // Rows that leave this out keep true; the rows that disturb time stamps or packets set it to
    // false.
    bool framesIntact = true;
  };
  const Fault faults[] = {
      {"plain", [](StreamOptions&) {}},
      {"stereo", [](StreamOptions& o) { o.audioChannels = 2; }},
      {"packets-192", [](StreamOptions& o) { o.packetSize = 192; }},
      {"packets-204", [](StreamOptions& o) { o.packetSize = 204; }},
      {"garbage-prefix", [](StreamOptions& o) { o.garbagePrefix = 5000; }},
      {"garbage-prefix-too-long", [](StreamOptions& o) { o.garbagePrefix = 65535; }},
      {"without-pat", [](StreamOptions& o) { o.withoutPat = true; }},
      {"pmt-version-change", [](StreamOptions& o) { o.pmtVersionChangeAt = 2; }},
      {"second-service", [](StreamOptions& o) { o.secondService = true; }},
      {"eit-version-change", [](StreamOptions& o) { o.eitVersionChangeAt = 2; }},
      {"eit-undefined-duration", [](StreamOptions& o) { o.eitUndefinedDuration = true; }},
      {"truncated-sections", [](StreamOptions& o) { o.truncatedSectionsAt = 1; }},
      {"repeated-video-pts", [](StreamOptions& o) { o.repeatedVideoPts = 3; }, false},
      {"video-pts-jump", [](StreamOptions& o) { o.videoPtsJumpAt = 2; }, false},
      {"audio-pts-drop", [](StreamOptions& o) { o.audioPtsDropAt = 2; }, false},
      {"transport-errors", [](StreamOptions& o) { o.transportErrorEvery = 97; }, false},
      {"four-byte-aud", [](StreamOptions& o) { o.fourByteAudPictures = 3; }},
      {"caption-group-b", [](StreamOptions& o) { o.captionStyle.groupSet = 1; }},
      {"caption-with-time", [](StreamOptions& o) { o.captionStyle.withTime = true; }},
      {"caption-overlong-loop", [](StreamOptions& o) { o.captionStyle.overlongLoop = true; }},
  };
  std::vector<NamedFixture> out;
  for (const Fault& f : faults) {
    // Each fixture starts from a fresh copy of `base`, so one fault does not carry over into the
    // next.
    NamedFixture fixture{f.name, base, f.framesIntact};
    f.apply(fixture.options);
    out.push_back(std::move(fixture));
  }
  return out;
}

void WriteStandardFixtures(const std::string& folder, const StreamOptions& base) {
  std::filesystem::create_directories(folder);
  std::string index;
  for (const NamedFixture& f : StandardFixtures(base)) {
    // Every fixture uses station 0, so the streams differ only through their options.
    GeneratedStream stream = GenerateStream(SampleStation(0, f.options.startTime), 0, f.options);
    WriteFile(folder + "/" + f.name + ".ts", stream.bytes);
    WriteFile(folder + "/" + f.name + ".truth", stream.truth.Serialize());
    index += f.name + "\n";
  }
  // The index is written last, so it lists the new set only once all its streams and truth files
  // have been written.
  WriteFile(folder + "/fixtures.txt", index);
}

}  // namespace broadcast
