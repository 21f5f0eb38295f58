/*
 * Generates the sample stations' streams in parallel, then writes each stream and its truth file
 * in station order and lists them all in the channel map. The map is written last, once every
 * stream file it names exists.
 */
#include "sample_broadcast.h"

#include <filesystem>
#include <fstream>
#include <future>
#include <stdexcept>

#include "channel_map.h"
#include "sample_stations.h"
#include "stream_generator.h"

namespace broadcast {

void WriteFile(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // A failed open or write leaves the stream in a failed state, so this one check after flushing
  // covers all three steps.
  if (!out.flush()) throw std::runtime_error("cannot write " + path);
}

void WriteFile(const std::string& path, const std::string& text) {
  WriteFile(path, Bytes(text.begin(), text.end()));
}

void WriteSampleBroadcast(const std::string& folder, const StreamOptions& options) {
  std::filesystem::create_directories(folder);
  // Each station encodes on its own thread; every encoder is single-threaded, so the bytes
  // do not depend on the scheduling.
  std::vector<std::future<GeneratedStream>> streams;
  // Capturing `options` by reference is sound because futures from std::async wait for their
  // thread when destroyed, even if an exception ends this function early.
  for (int i = 0; i < SampleStationCount(); ++i)
    streams.push_back(std::async(std::launch::async, [i, &options] { return GenerateStream(SampleStation(i, options.startTime), i, options); }));
  std::vector<ChannelMapEntry> entries;
  for (int i = 0; i < SampleStationCount(); ++i) {
    StationInfo station = SampleStation(i, options.startTime);
    // Waits for this station and rethrows whatever its thread threw.
    GeneratedStream stream = streams[static_cast<size_t>(i)].get();
    const std::string name = "uhf" + std::to_string(station.uhfChannel);
    WriteFile(folder + "/" + name + ".ts", stream.bytes);
    WriteFile(folder + "/" + name + ".truth", stream.truth.Serialize());
    entries.push_back({station.uhfChannel, name + ".ts", station.FrequencyKHz(), station.tsName.decoded(), station.signalLevel,
                       station.remoteKey});
  }
  WriteFile(folder + "/channels.ini", FormatChannelMap(kSampleRegionCode, entries));
}

}  // namespace broadcast
