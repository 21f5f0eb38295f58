// The caption PES data a stream carries, with the time each goes out: either the generator's own
// one-segment statements or data groups read from a caption file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bytes.h"
#include "caption_data.h"

namespace broadcast {

struct CaptionPes {
  double time = 0;  // seconds from the start of the stream
  Bytes pesData;    // data identifier onwards
  bool statement = false;
  // What a receiver should decode from a generated statement (empty for file data).
  std::string text;
  std::string sequence;
  std::vector<std::string> colours;
  std::vector<uint8_t> drcs;
  int waitMs = 0;
  Bytes dataUnits;  // the data-unit loop of a statement
};

// The generator's statements for station `stationIndex`: management data at the start and every
// 10 s, a statement every 3 s from 1 s on, each with colours, a line break, a DRCS glyph and a TIME
// wait. Every second of these is cleared 1.5 s after it by a statement of a CS alone (empty
// `text`), every other such clear with a TIME wait of 1 s.
std::vector<CaptionPes> SampleCaptions(int stationIndex, double durationSeconds, const CaptionStyle& style);

// Caption records of a file in the fixtures' format (data identifier, private stream id, PES data
// header length, one data group each), one every `intervalSeconds` from 0.5 s on while the
// stream lasts. Throws std::runtime_error for a file that does not parse.
std::vector<CaptionPes> ReadCaptionFile(const std::string& path, double intervalSeconds, double durationSeconds);

// The sample DRCS glyph (code 0x21): a 16 x 16 television set.
DrcsGlyph SampleGlyph();

}  // namespace broadcast
