// The channel list of the current region (Settings\general "region"): the
// scanned table, a user preset or a built-in region row, in table order, so
// that an entry's index is its channel index.
#pragma once

#include <afxtempl.h>

#include "BroadItem.h"

// Whether the registry table (CHANNEL, PRESET1..3) holds an entry CH<index>.
bool ChannelTableHasEntry(const CString& table, int index);
// Empties the list and fills it for the region stored now.
void FillChannelList(CList<CBroadItem>* channels);
