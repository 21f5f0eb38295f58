/*
 * Suspend remembers which settings were on and switches those off; Restore switches the same ones
 * on again. A setting found off is never written in either direction.
 */
#include "ScreenSaverGuard.h"

namespace {

BOOL ReadFlag(UINT action) {
  BOOL active = FALSE;
  // A failed query counts as off, so that setting is left alone.
  return SystemParametersInfoW(action, 0, &active, 0) ? active : FALSE;
}

// Not written to the user's profile: the change lasts while the session does.
void WriteFlag(UINT action, BOOL on) { SystemParametersInfoW(action, on ? 1 : 0, nullptr, SPIF_SENDCHANGE); }

}  // namespace

void CScreenSaverGuard::Suspend(bool useScreenSaver, bool hasVideo) {
  if (!m_bSuspended) {
    m_bScreenSaver = useScreenSaver ? ReadFlag(SPI_GETSCREENSAVEACTIVE) : FALSE;
    m_bPowerOff = ReadFlag(SPI_GETPOWEROFFACTIVE);
    m_bLowPower = ReadFlag(SPI_GETLOWPOWERACTIVE);
    m_bSuspended = true;
  }
  // The flag is remembered even without video, so a later Suspend with a picture can still turn
  // the screen saver off.
  if (m_bScreenSaver && hasVideo) WriteFlag(SPI_SETSCREENSAVEACTIVE, FALSE);
  if (m_bPowerOff) WriteFlag(SPI_SETPOWEROFFACTIVE, FALSE);
  if (m_bLowPower) WriteFlag(SPI_SETLOWPOWERACTIVE, FALSE);
}

void CScreenSaverGuard::Restore() {
  if (!m_bSuspended) return;
  if (m_bScreenSaver) WriteFlag(SPI_SETSCREENSAVEACTIVE, TRUE);
  if (m_bPowerOff) WriteFlag(SPI_SETPOWEROFFACTIVE, TRUE);
  if (m_bLowPower) WriteFlag(SPI_SETLOWPOWERACTIVE, TRUE);
  m_bSuspended = false;
}
