/*
 * Turns the broadcast folder's channels.ini into a list of channels and finds one by frequency.
 * Reading goes line by line with a pointer to the section being filled, while small helpers trim
 * text, cut trailing comments and parse numbers. A file that cannot be opened gives an empty list,
 * since the loop body never runs.
 */
#include "device/channel_map.h"

#include <cstdlib>
#include <fstream>

#include "paths/knownfolders.h"

namespace {

std::string Trim(const std::string& s) {
  const size_t first = s.find_first_not_of(" \t\r");
  if (first == std::string::npos) return {};
  const size_t last = s.find_last_not_of(" \t\r");
  return s.substr(first, last - first + 1);
}

// Values may carry a trailing "; comment".
std::string ValueOf(const std::string& raw) {
  const size_t comment = raw.find(';');
  return Trim(comment == std::string::npos ? raw : raw.substr(0, comment));
}

// Takes the leading number only, so "13x" gives 13; text that starts with no number gives the
// fallback.
int ToInt(const std::string& text, int fallback) {
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  return (end == text.c_str()) ? fallback : static_cast<int>(value);
}

}  // namespace

// The first match in file order wins. The result points into channels, so it dangles once that
// vector changes or the map is replaced.
const PelkoTunerChannel* PelkoTunerChannelMap::Find(int frequencyKHz) const {
  for (const auto& c : channels)
    if (std::abs(c.frequencyKHz - frequencyKHz) <= 1000) return &c;
  return nullptr;
}

std::string PelkoTunerBroadcastFolder() {
  if (const char* dir = std::getenv("PELKO_TUNER_DIR"); dir != nullptr && dir[0] != '\0') return dir;
  return PelkoProgramFolder() + "/../broadcast";
}

PelkoTunerChannelMap PelkoReadTunerChannelMap(const std::string& folder) {
  PelkoTunerChannelMap map;
  map.folder = folder;
  std::ifstream in(folder + "/channels.ini");
  std::string line;
  PelkoTunerChannel* current = nullptr;
  while (std::getline(in, line)) {
    line = Trim(line);
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      current = nullptr;
      const size_t close = line.find(']');
      const std::string section = line.substr(1, close == std::string::npos ? std::string::npos : close - 1);
      if (section.size() > 3 && (section.compare(0, 3, "UHF") == 0 || section.compare(0, 3, "uhf") == 0)) {
        map.channels.emplace_back();
        current = &map.channels.back();
        current->uhfChannel = ToInt(section.substr(3), 0);
        // UHF 13 gives 6000 * 13 + 395143 = 473143 kHz; a frequency_khz key further down the
        // section replaces it.
        current->frequencyKHz = 6000 * current->uhfChannel + 395143;
      }
      continue;
    }
    const size_t eq = line.find('=');
    if (current == nullptr || eq == std::string::npos) continue;
    const std::string key = Trim(line.substr(0, eq));
    const std::string value = ValueOf(line.substr(eq + 1));
    if (key == "file") current->file = value.empty() || value[0] == '/' ? value : folder + "/" + value;
    else if (key == "frequency_khz") current->frequencyKHz = ToInt(value, current->frequencyKHz);
    else if (key == "signal_level") current->signalLevel = ToInt(value, current->signalLevel);
    else if (key == "bit_rate") current->bitRate = ToInt(value, 0);
  }
  // Left until the loop is over, because current points into the vector and a section's file key
  // may stand on any of its lines.
  std::erase_if(map.channels, [](const PelkoTunerChannel& c) { return c.file.empty(); });
  return map;
}
