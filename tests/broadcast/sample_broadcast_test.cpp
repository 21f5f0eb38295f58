// The sample broadcast the build writes: its channel map and its loop points.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "test_support.h"
#include "ts_scan.h"

using namespace broadcasttest;

namespace {

int64_t TruthNumber(const broadcast::TruthFile& t, const std::string& key) { return std::stoll(t.Get(key), nullptr, 0); }

using Ini = std::map<std::string, std::map<std::string, std::string>>;

// Reads "key=value" lines into a map per section. The split is at the first '=', so values may
// contain more of them; blanks are kept, a repeated key takes the last value, and a file that
// cannot be opened gives an empty map.
Ini ReadIni(const std::string& path) {
  Ini ini;
  std::ifstream in(path);
  std::string line, section;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      // For "[UHF27]" the bracket is found at 6, so five characters from position 1 give "UHF27".
      section = line.substr(1, line.find(']') - 1);
      continue;
    }
    size_t eq = line.find('=');
    if (eq != std::string::npos) ini[section][line.substr(0, eq)] = line.substr(eq + 1);
  }
  return ini;
}

broadcast::TruthFile ReadTruth(const std::string& path) {
  tsscan::Bytes b = tsscan::ReadFile(path);
  return broadcast::TruthFile::Parse(std::string(b.begin(), b.end()));
}

}  // namespace

TEST(SampleBroadcast, ChannelMapListsStationsOnTheChannelsOfTheTokyoRegion) {
  const std::string folder = SampleBroadcastFolder();
  Ini ini = ReadIni(folder + "/channels.ini");
  // operator[] creates a missing section or key as empty, so a gap in the file shows as a failed
  // comparison rather than an exception.
  EXPECT_EQ(ini["broadcast"]["region"], "31");
  // The UHF channels of the built-in Tokyo row.
  const std::set<int> tokyo{27, 26, 25, 24, 22, 23, 21, 20};
  int stations = 0;
  std::set<int> keys;
  for (const auto& [section, values] : ini) {
    if (section == "broadcast") continue;
    ++stations;
    // Stops here on a foreign section name, because the number is taken from the fourth character
    // on.
    ASSERT_EQ(section.rfind("UHF", 0), 0u) << section;
    const int uhf = std::stoi(section.substr(3));
    EXPECT_TRUE(tokyo.count(uhf)) << uhf;
    // Channel 27, for example, lies at 6000 * 27 + 395143 = 557143 kHz.
    EXPECT_EQ(std::stoi(values.at("frequency_khz")), 6000 * uhf + 395143);
    const std::string file = folder + "/" + values.at("file");
    ASSERT_TRUE(std::filesystem::exists(file)) << file;
    broadcast::TruthFile truth = ReadTruth(file.substr(0, file.size() - 3) + ".truth");
    EXPECT_EQ(values.at("station"), truth.Get("nit.ts_name"));
    EXPECT_EQ(values.at("remote_key"), truth.Get("nit.remote_key"));
    EXPECT_EQ(TruthNumber(truth, "nit.uhf_channel"), uhf);
    const int level = std::stoi(values.at("signal_level"));
    EXPECT_TRUE(level > 0 && level <= 100) << level;
    keys.insert(std::stoi(values.at("remote_key")));
  }
  EXPECT_GE(stations, 3);
  // A set keeps one copy of equal keys, so two stations sharing a key would make it smaller than
  // the station count.
  EXPECT_EQ(keys.size(), static_cast<size_t>(stations)) << "each station has its own remote-control key";
}

TEST(SampleBroadcast, StreamsAreWholeSecondsThatLoopCleanly) {
  for (const auto& entry : std::filesystem::directory_iterator(SampleBroadcastFolder())) {
    if (entry.path().extension() != ".ts") continue;
    SCOPED_TRACE(entry.path().string());
    std::string truthPath = entry.path().string();
    // replace changes truthPath in place and returns it, so ReadTruth gets the name of the
    // matching truth file.
    broadcast::TruthFile t = ReadTruth(truthPath.replace(truthPath.size() - 3, 3, ".truth"));
    const int64_t seconds = TruthNumber(t, "duration_seconds");
    EXPECT_GE(seconds, 120) << "a few minutes";
    EXPECT_EQ(TruthNumber(t, "loops_cleanly"), 1);
    // The size must be an exact number of seconds in 188-byte packets, with no bytes left over at
    // the end.
    EXPECT_EQ(static_cast<int64_t>(std::filesystem::file_size(entry.path())), seconds * TruthNumber(t, "packets_per_second") * 188);
    EXPECT_EQ(TruthNumber(t, "stream.video.frames"), seconds * 15);
    // Holds only when the length is a multiple of 16 s: 128 s give 3000 frames, while 120 s would
    // need 2812.5.
    EXPECT_EQ(TruthNumber(t, "stream.audio.frames") * 1024, seconds * 24000) << "no partial sound frame at the loop point";
    // One IDR picture per second on average, a count that the length alone determines.
    EXPECT_EQ(TruthNumber(t, "stream.video.idr_frames"), seconds);
    EXPECT_GE(TruthNumber(t, "caption.count"), 10);
    EXPECT_GE(TruthNumber(t, "eit.count"), 2);
  }
}
