// The main window's menu update rules as plain functions of its state: which
// command items are enabled, which are checked, and the texts of the seek
// items that carry their step.
#pragma once

#include <afx.h>

enum class PlayerKind { None, Live, File };

// What the rules look at, taken from the window when a popup opens.
struct CommandState {
  PlayerKind player = PlayerKind::None;
  int playerState = 0;  // 0 no graph, 1 stopped, 2 paused, 3 running, 4 building, 5 built
  bool hasVideo = false;
  bool tunerOpen = false;
  bool scanWindow = false;  // the channel-scan dialog is open
  bool recording = false;
  bool timeShifting = false;
  bool muted = false;
  bool captionsOn = false;
  int captionMode = 0;
  bool repeat = false;
  bool keepProportion = false;
  int layoutKind = 3;
  float zoom = 1.0f;
  int screenMode = 0;
  bool alwaysOnTop = false;
  bool onTopWhilePlaying = false;
  bool flipInput = false;
  bool flipOutput = false;
  int ratioMode = 0;     // 0 natural, 1 4:3, 2 16:9
  int dualMonoMode = -1;  // the decoder's, -1 without a player
  bool optionsOpen = false;
  int customSeek = 10;  // seconds
  int middleSeek = 60;
};

// A rule's answer for one command; a part it leaves unset keeps the item as it is.
struct CommandUpdate {
  bool hasRule = false;
  int enabled = -1;  // -1 unchanged, else 0 or 1
  int checked = -1;
  UINT textId = 0;  // a string-table text with %1, replaced by textNumber
  int textNumber = 0;
};

CommandUpdate CommandUpdateFor(UINT id, const CommandState& state);

// A string-table text with its "%1" replaced by the number.
CString FormatStepText(const CString& pattern, int number);
