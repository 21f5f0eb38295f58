/*
 * Edits a freshly loaded context menu in place so that it matches the player's state. Items are
 * found by their position in the loaded menu, so the order of the edits matters and a second run
 * on the same popup would hit the wrong items. The channel submenu is filled by
 * FillChannelSubmenu, which works by command id instead.
 */
#include "ContextMenu.h"

#include "MainWindowCommands.h"

namespace {

// Positions in the "menu" popup of menu 131.
constexpr UINT kOpenPosition = 0;
constexpr UINT kRecordPosition = 3;
constexpr UINT kTimeShiftPosition = 4;
constexpr int kPlaybackPosition = 8;
constexpr UINT kCaptionPosition = 11;
constexpr UINT kChannelListPosition = 20;
// In the playback submenu: between the two separators before "繰り返し再生".
constexpr UINT kSpeedPosition = 9;
constexpr int kKeyedChannels = 10;

void SetEnabled(HMENU menu, UINT position, bool on) {
  EnableMenuItem(menu, position, MF_BYPOSITION | (on ? MF_ENABLED : MF_GRAYED));
}

}  // namespace

void FillChannelSubmenu(HMENU channels, const ChannelNames& names, bool withKeys) {
  // Must come before the loop: the first channel gets the same id as the placeholder and would be
  // deleted in its stead.
  DeleteMenu(channels, ID_CHANNEL_FIRST, MF_BYCOMMAND);
  for (size_t i = 0; i < names.size(); ++i) {
    // Skipped channels still use up their index, so the command ids keep matching the channel
    // list.
    if (!names[i]) continue;
    CString text = *names[i];
    // Index 0 shows Ctrl+1 and index 9 shows Ctrl+0, as 10 % 10 is 0.
    if (withKeys && (int)i < kKeyedChannels) text.AppendFormat(u"\tCtrl+%d", (int)(i + 1) % kKeyedChannels);
    else if (withKeys) text += u"\t";
    AppendMenuW(channels, MF_STRING | MF_ENABLED, ID_CHANNEL_FIRST + i, text);
  }
}

void PrepareContextMenu(HMENU popup, const ContextMenuState& s, const ChannelNames& channels) {
  HMENU playback = GetSubMenu(popup, kPlaybackPosition);
  InsertMenuW(playback, kSpeedPosition, MF_BYPOSITION | MF_STRING, ID_SPEED_NORMAL, u"標準速度");
  InsertMenuW(playback, kSpeedPosition + 1, MF_BYPOSITION | MF_STRING, ID_SPEED_UP, u"早送り\tCtrl+Up");
  InsertMenuW(playback, kSpeedPosition + 2, MF_BYPOSITION | MF_STRING, ID_SPEED_DOWN, u"遅く\tCtrl+Down");

  if (s.player) SetEnabled(popup, kChannelListPosition, true);

  if (!s.live) {
    SetEnabled(popup, kRecordPosition, false);
    SetEnabled(popup, kTimeShiftPosition, false);
  } else if (s.recording || s.timeShifting) {
    if (s.recording) {
      ModifyMenuW(popup, kRecordPosition, MF_BYPOSITION | MF_STRING, ID_RECORD_STOP, u"録画停止\tCtrl+E");
      SetEnabled(popup, kTimeShiftPosition, false);
    }
    if (s.timeShifting) {
      ModifyMenuW(popup, kTimeShiftPosition, MF_BYPOSITION | MF_STRING, ID_TIMESHIFT, u"タイムシフト停止");
      SetEnabled(popup, kRecordPosition, false);
    }
  } else {
    SetEnabled(popup, kRecordPosition, true);
    SetEnabled(popup, kTimeShiftPosition, true);
  }

  if (s.scanWindow) {
    SetEnabled(popup, kOpenPosition, false);
  } else {
    FillChannelSubmenu(GetSubMenu(GetSubMenu(popup, kOpenPosition), 0), channels, true);
  }
  // Done last, since removing position 11 moves later items, such as the channel list at 20, up by
  // one.
  DeleteMenu(popup, kCaptionPosition, MF_BYPOSITION);
}
