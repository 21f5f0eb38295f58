// Keeps the screen saver and the display's power saving off while a picture
// plays and gives the system back the settings it had before. The settings
// are read once per suspension: suspending again (time-shift pause, resume)
// must not take the player's own "off" for the user's choice.
#pragma once

#include <afx.h>

class CScreenSaverGuard {
 public:
  // useScreenSaver: Settings\general use_screen_saver; without it the screen
  // saver stays as the system has it. hasVideo: the screen saver is held
  // off for pictures only.
  void Suspend(bool useScreenSaver, bool hasVideo);
  // Switches back on what was on before the suspension, and ends it.
  void Restore();
  bool IsSuspended() const { return m_bSuspended; }

 private:
  bool m_bSuspended = false;
  BOOL m_bScreenSaver = FALSE;
  BOOL m_bPowerOff = FALSE;
  BOOL m_bLowPower = FALSE;
};
