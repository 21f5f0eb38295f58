/*
 * Answers, for one command id and a snapshot of the window's state, how its menu item should look.
 * CommandUpdateFor derives a few shared conditions and then picks a rule by id; small helpers
 * build the answer so that parts a rule does not decide stay unchanged. FormatStepText is the
 * second half of the seek items: it puts the answer's number into the text that the answer names
 * by id.
 */
#include "CmdUpdateRules.h"

#include "MainWindowCommands.h"

namespace {

constexpr UINT kTextSeekBackCustom = 61289;
constexpr UINT kTextSeekForwardCustom = 61290;
constexpr UINT kTextSeekBackMiddle = 61292;
constexpr UINT kTextSeekForwardMiddle = 61293;

// These helpers fill CommandUpdate by position, so a change to the order of its fields must be
// made here too. -1 leaves that side of the item alone.
CommandUpdate Enabled(bool on) { return {true, on ? 1 : 0, -1, 0, 0}; }
CommandUpdate Checked(bool on) { return {true, -1, on ? 1 : 0, 0, 0}; }
CommandUpdate Both(bool enabled, bool checked) { return {true, enabled ? 1 : 0, checked ? 1 : 0, 0, 0}; }
CommandUpdate SeekItem(bool enabled, UINT textId, int seconds) { return {true, enabled ? 1 : 0, -1, textId, seconds}; }

}  // namespace

CommandUpdate CommandUpdateFor(UINT id, const CommandState& s) {
  const bool player = s.player != PlayerKind::None;
  const bool live = s.player == PlayerKind::Live;
  const bool file = s.player == PlayerKind::File;
  // Zoom items can be checked only in this view; in the compact layout or another screen mode
  // neither is, whatever the zoom.
  const bool normalView = s.layoutKind != 0 && s.screenMode == 0;
  switch (id) {
    case ID_PLAY:
      // Without a player, play needs only the tuner and no scan window. With one, states up to 2
      // allow it, so it is off while running, building or built.
      return Enabled(s.tunerOpen && !s.scanWindow && (!player || s.playerState <= 2));
    case ID_PAUSE:
      // Live television can be paused only while time-shifting; a file whenever it runs.
      return Enabled(player && s.playerState == 3 && (!live || s.timeShifting));
    case ID_STOP:
      return Enabled(player && s.playerState <= 3);
    case ID_FILE_CLOSE:
    case ID_CAPTURE:
    case ID_COPY_PICTURE:
    case ID_SEEK_TO_START:
    case ID_SEEK_TO_MIDDLE:
    case ID_SEEK_TO_END:
    case 32816:
    case 32818:
    case 32819:
    case 32877:
      return Enabled(player);
    case ID_CHANNEL_SCAN:
      return Enabled(!s.scanWindow && s.tunerOpen);
    case ID_CHANNEL_LIST:
    case ID_ABOUT:
      return Enabled(!s.scanWindow);
    case ID_REPEAT:
    case ID_REPEAT_BUTTON:
      return Checked(s.repeat);
    case ID_SPEED_UP:
    case ID_SPEED_DOWN:
    case ID_STEP_FRAME:
      return Enabled(file);
    case ID_SEEK_BACK_CUSTOM:
      return SeekItem(file, kTextSeekBackCustom, s.customSeek);
    case ID_SEEK_FORWARD_CUSTOM:
      return SeekItem(file, kTextSeekForwardCustom, s.customSeek);
    case ID_SEEK_BACK_MIDDLE:
      return SeekItem(file, kTextSeekBackMiddle, s.middleSeek);
    case ID_SEEK_FORWARD_MIDDLE:
      return SeekItem(file, kTextSeekForwardMiddle, s.middleSeek);
    case ID_RECORD:
      return Enabled(s.tunerOpen && !s.scanWindow && live && !s.timeShifting);
    case ID_TIMESHIFT:
      // Stays enabled during a time shift, because the same command also stops it.
      return Enabled(live && !s.recording);
    case 32961:
      return Enabled(live && !s.timeShifting);
    case ID_KEEP_SCREEN_MODE:
      return Checked(s.keepProportion);
    case ID_VIEW_NORMAL_SIZE:
      // An exact comparison: a zoom of 1.5 checks neither size item.
      return Both(player, normalView && s.zoom == 1.0f);
    case ID_VIEW_DOUBLE_SIZE:
      return Both(player, normalView && s.zoom == 2.0f);
    case ID_MAXIMIZE:
      return Both(player, s.screenMode == 1);
    case ID_FULL_SCREEN:
      return Both(player && s.hasVideo, s.screenMode == 2);
    case ID_TOGGLE_SKIN_LAYOUT:
      return Both(player && !s.hasVideo, s.layoutKind == 0);
    case ID_ALWAYS_ON_TOP:
      return Checked(s.alwaysOnTop);
    case ID_ON_TOP_WHILE_PLAYING:
      return Checked(s.onTopWhilePlaying);
    case ID_RATIO_NORMAL:
      return Both(player, s.ratioMode == 0);
    case ID_RATIO_4_3:
      return Both(player, s.ratioMode == 1);
    case ID_RATIO_16_9:
      return Both(player, s.ratioMode == 2);
    case ID_FLIP_INPUT:
      return Checked(s.flipInput);
    case ID_FLIP_OUTPUT:
      return Checked(s.flipOutput);
    case ID_OPTIONS:
      return Enabled(!s.optionsOpen && !s.scanWindow);
    case ID_MUTE:
      return Checked(s.muted);
    case ID_VOLUME_UP:
    case ID_VOLUME_DOWN:
      return Enabled(!s.muted);
    case ID_DUAL_MONO_BOTH:
      // Testing the player again keeps a leftover mode from checking an item when no player
      // exists.
      return Both(player, player && s.dualMonoMode == 0);
    case ID_DUAL_MONO_MAIN:
      return Both(player, player && s.dualMonoMode == 1);
    case ID_DUAL_MONO_SUB:
      return Both(player, player && s.dualMonoMode == 2);
    case ID_CAPTION_OVERLAY:
      return Both(s.captionsOn, s.captionsOn && s.captionMode == 1);
    default:
      // hasRule stays false, which tells the caller that this id has no rule here.
      return {};
  }
}

CString FormatStepText(const CString& pattern, int number) {
  CString text = pattern;
  CString digits;
  digits.Format(u"%d", number);
  // Each "%1" in the pattern is replaced: "%1 sec" with 10 gives "10 sec".
  text.Replace(u"%1", digits);
  return text;
}
