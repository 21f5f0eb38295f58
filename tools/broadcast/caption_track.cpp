/*
 * Produces the timed caption PES data of a stream, either from a built-in table of statements or
 * from the records of a file. The sample path steps through the stream by half seconds, builds
 * each statement body, wraps it in data units and keeps the values a receiver should decode beside
 * the bytes. The file path copies each record unchanged and picks out only its data units, so the
 * expected values stay empty there.
 */
#include "caption_track.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "caption_data.h"

namespace broadcast {

DrcsGlyph SampleGlyph() {
  static const char* const kRows[16] = {
      "....#......#....", ".....#....#.....", "......#..#......", ".###############", ".#.............#",
      ".#..#######...##", ".#..#.....#..#.#", ".#..#.....#...##", ".#..#.....#..#.#", ".#..#######...##",
      ".#.............#", ".###############", "...#.......#....", "..###.....###...", "................",
      "................"};
  DrcsGlyph g;
  g.code = 0x21;
  g.width = 16;
  g.height = 16;
  for (const char* row : kRows) {
    unsigned bits = 0;
    // The leftmost pixel ends up in bit 15 and the high byte is stored first. The top row sets x =
    // 4 and x = 11, which gives 0x0810, stored as 0x08 and 0x10.
    for (int x = 0; x < 16; ++x) bits = (bits << 1) | (row[x] == '#');
    g.pattern.push_back(static_cast<uint8_t>(bits >> 8));
    g.pattern.push_back(static_cast<uint8_t>(bits));
  }
  return g;
}

namespace {

constexpr int kClearWaitTenths = 10;

struct SampleLine {
  CaptionColour colour;
  const char* text;
};

// Two lines per statement; the stations take turns through the table from different places.
const SampleLine kLines[][2] = {
    {{CaptionColour::White, "こんにちは　ペルコ放送です"}, {CaptionColour::Yellow, "字幕の試験放送をお送りします"}},
    {{CaptionColour::Cyan, "今日の天気は晴れ"}, {CaptionColour::White, "最高気温は２５度の予想です"}},
    {{CaptionColour::Green, "ニュースの時間です"}, {CaptionColour::Red, "番組表をご覧ください"}},
    {{CaptionColour::Magenta, "音楽の時間"}, {CaptionColour::Blue, "ワンセグ受信機で楽しむ"}},
};

// The statement PES carrying `units`, with what a receiver should decode from `body`.
CaptionPes StatementPes(double time, const CaptionStatementBody& body, const Bytes& units, const CaptionStyle& style) {
  CaptionPes pes;
  pes.time = time;
  pes.pesData = CaptionPesData(StatementDataGroup(units, style));
  pes.statement = true;
  // The expected values come from `body` but the carried bytes from `units`, so a caller has to
  // build `units` from this same body or the two disagree.
  pes.text = body.text();
  pes.sequence = body.sequence();
  pes.colours = body.colours();
  pes.drcs = body.drcsCodes();
  pes.waitMs = body.waitMs();
  pes.dataUnits = units;
  return pes;
}

// `number` picks both the line pair and the wait: number 5 takes pair 5 % 4 = 1 and a wait of 25
// tenths, 2.5 s.
CaptionPes Statement(double time, int number, const CaptionStyle& style) {
  const auto& lines = kLines[number % std::size(kLines)];
  CaptionStatementBody body;
  body.ClearScreen()
      .Colour(lines[0].colour)
      .Text(lines[0].text)
      .LineBreak()
      .Colour(lines[1].colour)
      .Drcs(0x21)
      .Text(lines[1].text)
      .Wait(20 + number % 10);
  // The glyph's unit goes ahead of the statement unit, so code 0x21 is defined before the text
  // uses it.
  Bytes units = DrcsUnit({SampleGlyph()});
  Bytes statement = DataUnit(kStatementUnit, body.bytes());
  units.insert(units.end(), statement.begin(), statement.end());
  return StatementPes(time, body, units, style);
}

// A statement of a CS alone: it takes the caption away. With a TIME wait the
// empty screen stands that long, as receivers count it.
CaptionPes ClearStatement(double time, bool withWait, const CaptionStyle& style) {
  CaptionStatementBody body;
  body.ClearScreen();
  if (withWait) body.Wait(kClearWaitTenths);
  return StatementPes(time, body, DataUnit(kStatementUnit, body.bytes()), style);
}

// The data-unit loop of a statement data group that starts at `group` and whose data ends at `end`.
Bytes StatementDataUnits(const Bytes& data, size_t group, size_t end) {
  size_t at = group + 5;
  if (at >= end) return {};
  unsigned tmd = data[at] >> 6;
  // TMD values 1 and 2 put a five-byte time after the TMD byte, so the loop length sits at group +
  // 6 without it and at group + 11 with it.
  at += 1 + (tmd == 1 || tmd == 2 ? 5 : 0);
  if (at + 3 > end) return {};
  size_t length = (data[at] << 16) | (data[at + 1] << 8) | data[at + 2];
  at += 3;
  // A loop length that runs past the group's data gives an empty result and no error, so such a
  // record is still carried.
  if (at + length > end) return {};
  return Bytes(data.begin() + static_cast<std::ptrdiff_t>(at), data.begin() + static_cast<std::ptrdiff_t>(at + length));
}

}  // namespace

std::vector<CaptionPes> SampleCaptions(int stationIndex, double durationSeconds, const CaptionStyle& style) {
  std::vector<CaptionPes> out;
  int statement = 0;
  for (double t = 0.5; t < durationSeconds; t += 0.5) {
    int half = static_cast<int>(t * 2 + 0.5);
    if (half % 20 == 1) {
      CaptionPes management;
      management.time = t;
      management.pesData = CaptionPesData(ManagementDataGroup(style.groupSet));
      out.push_back(std::move(management));
    }
    if (half % 6 == 2) out.push_back(Statement(t, stationIndex + statement++, style));
    // Every second statement is taken away early, half of those by a clear with a wait.
    const int shown = statement - 1;
    // Counting from 0, statements 0, 2, 4 are cleared, and 0, 4, 8 with the wait. The first clear
    // is due at half 5, after the first statement at half 2, so `shown` is not negative here.
    if (half % 6 == 5 && shown % 2 == 0) out.push_back(ClearStatement(t, shown % 4 == 0, style));
  }
  return out;
}

std::vector<CaptionPes> ReadCaptionFile(const std::string& path, double intervalSeconds, double durationSeconds) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open caption file " + path);
  Bytes data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<CaptionPes> out;
  size_t pos = 0;
  double t = 0.5;
  while (pos < data.size() && t < durationSeconds) {
    if (data.size() - pos < 3 || data[pos] != 0x80 || data[pos + 1] != 0xFF)
      throw std::runtime_error("caption file " + path + ": no caption record at byte " + std::to_string(pos));
    size_t group = pos + 3 + (data[pos + 2] & 0x0F);
    if (group + 5 > data.size()) throw std::runtime_error("caption file " + path + ": truncated record header");
    size_t end = group + 5 + ReadU16(&data[group + 3]) + 2;
    if (end > data.size()) throw std::runtime_error("caption file " + path + ": truncated data group");
    CaptionPes pes;
    pes.time = t;
    pes.pesData.assign(data.begin() + static_cast<std::ptrdiff_t>(pos), data.begin() + static_cast<std::ptrdiff_t>(end));
    // The group id is the upper six bits, and its low four are 0 for management data in either
    // group set: 0x80 holds id 0x20, management, and 0x84 holds id 0x21, a statement.
    pes.statement = ((data[group] >> 2) & 0x0F) != 0;
    if (pes.statement) pes.dataUnits = StatementDataUnits(data, group, end - 2);
    out.push_back(std::move(pes));
    pos = end;
    t += intervalSeconds;
  }
  return out;
}

}  // namespace broadcast
