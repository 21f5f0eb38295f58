/*
 * Keeps the channel index of reservations in step with the current channel list. The names come
 * from ListedStationNames, and FollowReservedStations looks each entry up in them through
 * FindReservedChannel.
 */
#include "ReservedStation.h"

#include "ChannelLookup.h"

int FindReservedChannel(const CString& station, int channel, const std::vector<CString>& names) {
  const int count = static_cast<int>(names.size());
  const bool inList = channel >= 0 && channel < count;
  if (station.IsEmpty()) return inList ? channel : -1;
  // Tested before the search because names may repeat: with A, B, B an entry for B at index 2
  // stays there instead of moving to 1.
  if (inList && names[static_cast<size_t>(channel)] == station) return channel;
  for (int i = 0; i < count; ++i)
    if (names[static_cast<size_t>(i)] == station) return i;
  return -1;
}

std::vector<CString> ListedStationNames() {
  std::vector<CString> names;
  const int count = GetChannelCount();
  for (int i = 0; i < count; ++i) {
    int frequency = 0, bitRate = 0;
    CString broadcaster, station;
    GetChannelInfo(i, &frequency, &broadcaster, &station, &bitRate);
    names.push_back(station);
  }
  return names;
}

void FollowReservedStations(CList<CChannelItem>& list, const std::vector<CString>& names) {
  for (POSITION pos = list.GetHeadPosition(); pos != nullptr;) {
    CChannelItem& item = list.GetNext(pos);
    const int found = FindReservedChannel(item.station, item.channel, names);
    if (found >= 0) item.channel = found;
  }
}
