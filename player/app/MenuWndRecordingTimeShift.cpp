// Time-shift: live television paused while the source filter keeps writing
// the broadcast into a ring file, and back to live at the toggle's second press.
#include "MenuWndRecording.h"

#include "TempFolder.h"
#include "VolumeMapping.h"

namespace {

constexpr UINT kBroadcastClockMs = 1000;
constexpr int kPlayButtonExplicit = 1;

}  // namespace

// The layer's temporary folder is the user's own (made 0700, refused when it
// is another's or a link), so no other user can name or link the ring first.
// Every player of the user shares it, whatever its runtime folder: each names
// its ring by its process, and the source filter keeps it locked while open.
CString CMenuWndRecording::TimeShiftPath() {
  WCHAR* temp = GetTempFolder(u"C:\\");
  CString path;
  path.Format(u"%sPelko-%u.tmp", temp != nullptr ? temp : u"C:\\", GetCurrentProcessId());
  delete[] temp;
  return path;
}

void CMenuWndRecording::ToggleTimeShift() {
  CPlaybackPlayer* player = Player();
  if (player == nullptr || !player->IsLive() || player->IsRecording() != 0) return;
  // The player's source changes: a handler served meanwhile must not end the player.
  const PlaybackChange change(*this);
  if (player->IsTimeShifting() == 0) {
    const CString path = TimeShiftPath();
    if (!path.IsEmpty() && player->StartTimeShift(path, m_nTimeshiftDuration) != 0) {
      player->SetVolume(kSoundSilent);
      RestoreScreenSaver();
      StartSignBlink();
      DisarmTimer(kTimerBroadcastClock);
      UpdatePlayButton(kPlayButtonExplicit, 0);
      EnableRecordButton(FALSE);
      if (player->HasVideo() == 0) SetNoPictureTexts(CString(), CString());
    }
  } else {
    player->StopTimeShift();
    SetVolumeLevel(0, 0, 1);
    UpdateRecordingStatus(1, 1);
    UpdatePlayButton(kPlayButtonExplicit, 0);
    ArmTimer(kTimerBroadcastClock, kBroadcastClockMs);
    ShowTimeShiftOff();
    EnableRecordButton(TRUE);
    if (player->HasVideo() == 0) {
      ShowNoPictureText();
      SetNoPictureTexts(CString(), CString());
    } else {
      SuspendScreenSaver();
    }
  }
  TakeFocus();
}
