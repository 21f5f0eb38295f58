/*
 * Entries sit in a vector that is searched from the front, which keeps the order in which keys
 * were first set; Serialize and Parse are inverses as long as no key holds '=' or a line break,
 * since only values are escaped.
 */
#include "truth_file.h"

#include <cstdio>
#include <sstream>

namespace broadcast {

void TruthFile::Set(const std::string& key, const std::string& value) {
  for (auto& entry : entries_)
    if (entry.first == key) {
      entry.second = value;
      return;
    }
  entries_.emplace_back(key, value);
}

void TruthFile::Set(const std::string& key, int64_t value) { Set(key, std::to_string(value)); }

void TruthFile::SetHex(const std::string& key, unsigned value) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%04x", value);
  Set(key, buf);
}

std::string TruthFile::Get(const std::string& key) const {
  for (const auto& entry : entries_)
    if (entry.first == key) return entry.second;
  return {};
}

std::string TruthFile::Serialize() const {
  std::string out;
  for (const auto& [key, value] : entries_) {
    out += key;
    out += '=';
    for (char c : value) {
      // The backslash needs escaping too: C:\new is written as C:\\new, otherwise Parse would turn
      // its \n into a line feed.
      if (c == '\\') out += "\\\\";
      else if (c == '\n') out += "\\n";
      else if (c == '\r') out += "\\r";
      else out += c;
    }
    out += '\n';
  }
  return out;
}

TruthFile TruthFile::Parse(const std::string& text) {
  TruthFile truth;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    // Split at the first '=', so a value may contain more of them.
    size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string value;
    for (size_t i = eq + 1; i < line.size(); ++i) {
      if (line[i] == '\\' && i + 1 < line.size()) {
        char c = line[++i];
        value += c == 'n' ? '\n' : c == 'r' ? '\r' : c;
      } else {
        value += line[i];
      }
    }
    // Appended without a search for the key; of repeated keys, Get and Set reach the first.
    truth.entries_.emplace_back(line.substr(0, eq), value);
  }
  return truth;
}

}  // namespace broadcast
