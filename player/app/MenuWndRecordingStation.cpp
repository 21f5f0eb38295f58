// The station a due reservation records: the one the person chose by name,
// found in the channel list as it is now, since a scan or a change of region
// renumbers the list after the entry was made.
#include "MenuWndRecording.h"

#include <vector>

#include "ReservedStation.h"

namespace {

constexpr int kNotRecorded = 2;
constexpr const WCHAR* kProgramName = u"Pelko";
constexpr const WCHAR* kStationGoneText = u"予約した放送局がチャンネルリストにありません。録画できませんでした。\r\n%s %d年%d月%d日 %d時%02d分";

}  // namespace

bool CMenuWndRecording::FindDueStation(POSITION watched) {
  std::vector<CString> names;
  const int count = ChannelCount();
  for (int i = 0; i < count; ++i) {
    int frequency = 0, bitRate = 0;
    CString broadcaster, station;
    LookUpChannel(i, &frequency, &broadcaster, &station, &bitRate);
    names.push_back(station);
  }
  CChannelItem& entry = m_reservations.GetAt(watched);
  const int channel = FindReservedChannel(entry.station, entry.channel, names);
  if (channel >= 0) {
    entry.channel = channel;
    return true;
  }
  // Nothing records from another station. The entry stays in the list as not
  // recorded until its end, as one whose recording could not start; the next
  // one is watched before the box, whose loop runs the timer.
  entry.state = kNotRecorded;
  CString text;
  text.Format(kStationGoneText, entry.station.GetString(), entry.start.wYear, entry.start.wMonth, entry.start.wDay,
              entry.start.wHour, entry.start.wMinute);
  ArmReservationTimer();
  ShowMessageBox(text, kProgramName);
  return false;
}
