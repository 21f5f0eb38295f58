// What a scan finds and how it lands in the registry channel table
// HKEY_CURRENT_USER\SOFTWARE\Pelko\CHANNEL.
#pragma once

#include <string>
#include <vector>

#include "base/wintypes.h"

struct ChannelEntry {
  int channel = 0;  // physical UHF channel
  std::u16string name;
  int bitRate = -1;
  int frequency = 0;  // kHz
  int key = 0;        // remote-control key id, 0 when the NIT gives none
};

// Remote-control key ascending (as unsigned), then channel ascending; the descending order reverses both.
void SortChannelList(std::vector<ChannelEntry>& list, bool descending);
// Writes CH0.. and MaxCH; entries past MaxCH from an earlier scan stay.
void WriteChannelTable(const std::vector<ChannelEntry>& list);
