// Built-in channel tables: the region list of the channel-scan dialog and the
// stations of every region, compiled into the player.
#pragma once

#include "base/wintypes.h"

// Region codes that select no built-in row.
constexpr int kRegionScanned = -1;    // the registry table written by a channel scan
constexpr int kRegionSeparator = -5;  // a separator row of the list; selects nothing

constexpr int kRegionListSize = 101;
constexpr int kRegionCount = 95;
constexpr int kRegionSlots = 12;
constexpr int kRegionNameChars = 20;

// The sixth station of 新潟県:相川 carries no channel the tuner can receive.
constexpr int kNoUhfChannel = 0;

struct RegionListEntry {
  WCHAR name[kRegionNameChars];
  int code;
};

struct RegionStationSlot {
  WCHAR stationName[kRegionNameChars];
  int uhfChannel;
};

extern const RegionListEntry RegionList[kRegionListSize];
// A row's stations run from slot 0 to the first slot with an empty name.
extern const RegionStationSlot RegionStationTable[kRegionCount][kRegionSlots];

// Frequency in kHz of a built-in station's UHF channel.
constexpr int UhfChannelToKHz(int uhfChannel) { return 473143 + 6000 * (uhfChannel - 13); }
