// The context menu (menu 131's "menu" popup) made ready for one showing:
// the speed items, the record and time-shift items as they stand, the TV
// channel submenu filled with the channel list, the caption submenu gone.
#pragma once

#include <afx.h>

#include <optional>
#include <vector>

#include <windows.h>

struct ContextMenuState {
  bool player = false;  // a player exists
  bool live = false;    // it plays live television
  bool recording = false;
  bool timeShifting = false;
  bool scanWindow = false;  // the channel-scan dialog is open
};

// Station names by channel index; a channel whose information could not be
// fetched has none and gets no item.
using ChannelNames = std::vector<std::optional<CString>>;

// Adjusts the "menu" popup of menu 131 as it is loaded.
void PrepareContextMenu(HMENU popup, const ContextMenuState& state, const ChannelNames& channels);

// Replaces the TV channel submenu's placeholder by one item per channel,
// command ID_CHANNEL_FIRST + index; with keys the first ten show Ctrl+1 to
// Ctrl+0 and the others a tab alone, without keys the name stands alone.
void FillChannelSubmenu(HMENU channels, const ChannelNames& names, bool withKeys);
