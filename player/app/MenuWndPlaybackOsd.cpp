// The one-line OSD over the picture: drawn into the picture by the video
// decoder when draw_on_image is set, else over it by the drawing surface.
#include "MenuWndPlayback.h"

#include "OsdText.h"

namespace {

// The player's positions count ten million units to the second, so one unit is 100 nanoseconds.
constexpr LONGLONG kUnitsPerSecond = 10000000;
constexpr int kModeTimed = 1;

}  // namespace

// A hidden OSD font or a missing player drops the call before any argument is read; that includes
// a clearing call with id 0.
void CMenuWndPlayback::ShowOsdMessage(int mode, UINT stringId, ...) {
  if (!m_bOsdReady || m_osd.fontHide || m_player == nullptr) return;
  va_list args;
  va_start(args, stringId);
  const CString text = FormatOsdTextV(stringId, args);
  va_end(args);
  ShowOsdLine(mode, text);
}

void CMenuWndPlayback::ShowOsdMessage(UINT, const CString& text) {
  if (!m_bOsdReady || m_osd.fontHide || m_player == nullptr) return;
  ShowOsdLine(kModeTimed, FitOsdLine(text));
}

// Unlike the message forms, this one checks neither for a player nor for the hidden font.
void CMenuWndPlayback::ShowOsdText(int mode, const CString& text) {
  if (!m_bOsdReady) return;
  ShowOsdLine(mode, FitOsdLine(text));
}

void CMenuWndPlayback::ShowOsdLine(int mode, const CString& text) {
  // The hide timer of an earlier timed line must go first, or it would take an untimed line such
  // as the pause sign off the picture.
  DisarmTimer(kTimerOsdHide);
  if (m_osd.drawOnImage) {
    if (m_player != nullptr) m_player->SetImageOSD(text);
  } else if (m_surface != nullptr) {
    m_surface->SetOSD(text);
    m_surface->UpdateSurface(m_player.get(), 1);
  }
  if (mode == kModeTimed) ArmTimer(kTimerOsdHide, static_cast<UINT>(m_osd.duration) * 1000);
}

void CMenuWndPlayback::ShowSeekPosition(int seconds) {
  if (m_player == nullptr) return;
  // A position of 37,250,000,000 units is 3725 seconds, shown as 1 hour, 2 minutes (62 % 60) and 5
  // seconds.
  const int position = static_cast<int>(m_player->GetCurrentPosition() / kUnitsPerSecond);
  const int h = position / 3600, m = position / 60 % 60, s = position % 60;
  if (seconds == 0)
    ShowOsdMessage(kModeTimed, kOsdJumpTo, h, m, s);
  else if (seconds > 0)
    ShowOsdMessage(kModeTimed, kOsdSeekForward, seconds, h, m, s);
  else
    ShowOsdMessage(kModeTimed, kOsdSeekBack, -seconds, h, m, s);
}

void CMenuWndPlayback::SeekRelativeAndShow(int seconds) {
  if (m_player == nullptr) return;
  // The seek comes first because the line shows the position read back from the player.
  m_player->SeekRelative(seconds);
  ShowSeekPosition(seconds);
}

void CMenuWndPlayback::ShowPlayState(int state) {
  if (m_player == nullptr) return;
  // Pause is untimed and stays until another line replaces it; an unlisted state is itself taken
  // as the string id.
  switch (state) {
    case 1: ShowOsdMessage(kModeTimed, kOsdStop); break;
    case 2: ShowOsdMessage(0, kOsdPause); break;
    case 3: ShowOsdMessage(kModeTimed, kOsdPlay); break;
    default: ShowOsdMessage(kModeTimed, static_cast<UINT>(state)); break;
  }
}
