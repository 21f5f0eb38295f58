/*
 * Describes a small fixed set of stations, built on request from a table and three functions that
 * all take the same index. SampleStation checks the index, derives the identifiers from it and
 * lays the programmes out around the given start time.
 */
#include "sample_stations.h"

#include <stdexcept>

namespace broadcast {

namespace {

struct StationSpec {
  int uhf;
  uint8_t key;
  const char* pictureName;
  double toneHz;
  int signalLevel;
};

// The position here is the station index. TsName, NetworkName and Programmes switch on it too, and
// their default branches serve index 2, so a further entry needs new cases there.
const StationSpec kStations[] = {
    {27, 1, "PELKO 1", 440.0, 85},
    {25, 4, "PELKO TV 4", 550.0, 70},
    {21, 8, "PTV TOKYO 8", 660.0, 55},
};

AribText TsName(int index) {
  AribText t;
  switch (index) {
    case 0: return t.Alnum("PELKO").Kanji("総合");
    case 1: return t.Kanji("ペルコテレビ");
    default: return t.Alnum("PTV").Kanji("東京");
  }
}

AribText NetworkName(int index) {
  AribText t;
  switch (index) {
    case 0: return t.Kanji("ペルコ総合放送");
    case 1: return t.Kanji("ペルコテレビ放送網");
    default: return t.Kanji("ＰＴＶ東京放送");
  }
}

std::vector<ProgrammeEvent> Programmes(int index, JstSeconds start) {
  // The present programme began ten minutes before the stream starts; two more follow it.
  struct Slot {
    int minutes;
    AribText title, text;
  };
  std::vector<Slot> slots;
  switch (index) {
    case 0:
      slots = {{60, AribText().Kanji("夜のニュース").DesignatedAlnum("7"), AribText().Kanji("今日の出来事をお伝えします")},
               {30, AribText().Kanji("天気予報"), AribText().Kanji("明日の天気と").Hiragana("おしらせ")},
               {60, AribText().Kanji("ドラマ劇場"), AribText().Kanji("第３話　旅立ちの朝")}};
      break;
    case 1:
      slots = {{30, AribText().Kanji("音楽の時間"), AribText().Kanji("名曲をお届けします")},
               {60, AribText().Kanji("映画").DesignatedAlnum("TV"), AribText().Kanji("海と空の物語")},
               {30, AribText().Kanji("スポーツ"), AribText().Kanji("野球の結果")}};
      break;
    default:
      slots = {{45, AribText().Kanji("東京散歩"), AribText().Kanji("下町を歩きます")},
               {15, AribText().Kanji("交通情報"), AribText().Kanji("道路と鉄道の情報")},
               {60, AribText().Kanji("深夜の討論"), AribText().Hiragana("みなさんの").Kanji("意見を聞きます")}};
  }
  std::vector<ProgrammeEvent> events;
  // With slots of 60 and 30 minutes, the first event runs from 600 s before `start` to 3000 s
  // after it, and the second ends at 4800 s.
  JstSeconds at = start - 600;
  // Leaves 256 event ids for each station: 0x1000, 0x1100, 0x1200.
  uint16_t id = static_cast<uint16_t>(0x1000 + index * 0x100);
  for (Slot& s : slots) {
    ProgrammeEvent e;
    e.eventId = id++;
    e.start = at;
    e.durationSeconds = s.minutes * 60;
    e.title = std::move(s.title);
    e.text = std::move(s.text);
    at += e.durationSeconds;
    events.push_back(std::move(e));
  }
  return events;
}

}  // namespace

int SampleStationCount() { return static_cast<int>(std::size(kStations)); }

StationInfo SampleStation(int index, JstSeconds start) {
  if (index < 0 || index >= SampleStationCount()) throw std::out_of_range("no such sample station");
  const StationSpec& station = kStations[index];
  StationInfo s;
  s.uhfChannel = station.uhf;
  s.remoteKey = station.key;
  s.transportStreamId = static_cast<uint16_t>(0x7FE0 + index);
  s.networkId = s.transportStreamId;
  // The step of 0x40 keeps the low three bits zero (0x0580, 0x05C0, 0x0600), so the default PMT
  // PID 0x1FC8 fits every station.
  s.serviceId = static_cast<uint16_t>(0x0580 + index * 0x40);
  s.networkName = NetworkName(index);
  s.tsName = TsName(index);
  s.pictureName = station.pictureName;
  s.toneHz = station.toneHz;
  s.signalLevel = station.signalLevel;
  s.events = Programmes(index, start);
  return s;
}

}  // namespace broadcast
