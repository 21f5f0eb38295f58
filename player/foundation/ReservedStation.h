// Which channel a reservation records. An entry keeps both the station's
// name and its index in the channel list; a scan or a change of region
// renumbers the list, so the name the person chose decides, and the index only
// says where the station stood when the entry was last written.
#pragma once

#include <afx.h>
#include <afxtempl.h>

#include <vector>

#include "ChannelItem.h"

// The entry's channel in a list of station names by index: its own index while
// that channel carries its name, else the first channel that does, else -1.
// An entry without a name (a file written by hand) has its index alone.
int FindReservedChannel(const CString& station, int channel, const std::vector<CString>& names);

// The station names of the current channel list (scanned, preset or the region's), by index.
std::vector<CString> ListedStationNames();

// Points every entry whose station moved in names at its new index; an entry
// whose station is in no channel keeps its index.
void FollowReservedStations(CList<CChannelItem>& list, const std::vector<CString>& names);
