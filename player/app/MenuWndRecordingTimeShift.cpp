// Time-shift: live television paused while the source filter keeps writing
// the broadcast into a ring file, and back to live at the toggle's second press;
// a ring that cannot be taken, or that can no longer be written, is told, with why.
#include "MenuWndRecording.h"

#include "TempFolder.h"
#include "VolumeMapping.h"

namespace {

constexpr UINT kBroadcastClockMs = 1000;
constexpr int kPlayButtonExplicit = 1;
// The ring's path, then why.
constexpr const WCHAR* kCannotTakeRingText =
    u"タイムシフト用のファイルを作成できません。タイムシフトできませんでした。\r\n%s\r\n%s";
constexpr const WCHAR* kCannotWriteRingText =
    u"タイムシフト用のファイルに書き込めません。タイムシフトを終了しました。\r\n%s\r\n%s";
constexpr const WCHAR* kProgramName = u"Pelko";

// Why the ring could not be taken or written, in the words the player's other boxes use.
CString RingFailureCause(DWORD error) {
  CString cause;
  switch (error) {
    case ERROR_LOCK_VIOLATION:
    case ERROR_SHARING_VIOLATION: cause = u"- 共有違反。 他のアプリケーションで使用中なのか確認してください。"; break;
    case ERROR_NOT_SUPPORTED: cause = u"- このフォルダではファイルをロックすることができないです。"; break;
    case ERROR_ACCESS_DENIED: cause = u"- ファイルを作成する権限がないです。"; break;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: cause = u"- 該当の経路にフォルダが存在しないです。"; break;
    case ERROR_DISK_FULL: cause = u"- ディスクの空き容量が足りないです。"; break;
    default: cause.Format(u"- わからない間違い(0x%08x)", (unsigned)error); break;
  }
  return cause;
}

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
  CString refusal;
  {
    // The player's source changes: a handler served meanwhile must not end the player.
    const PlaybackChange change(*this);
    refusal = SwitchTimeShift(player);
  }
  TakeFocus();
  // Told once the change is over: the box's loop serves what comes meanwhile.
  if (!refusal.IsEmpty()) ShowMessageBox(refusal, kProgramName);
}

void CMenuWndRecording::OnTimeShiftWriteFailed(DWORD error) {
  if (!LiveTimeShifting()) return;
  // Ended as the toggle ends it: live television again, paused or not.
  ToggleTimeShift();
  CString text;
  text.Format(kCannotWriteRingText, (const WCHAR*)TimeShiftPath(), (const WCHAR*)RingFailureCause(error));
  ShowMessageBox(text, kProgramName);
}

CString CMenuWndRecording::SwitchTimeShift(CPlaybackPlayer* player) {
  if (player->IsTimeShifting() == 0) {
    const CString path = TimeShiftPath();
    if (player->StartTimeShift(path, m_nTimeshiftDuration) == 0) {
      const DWORD error = GetLastError();
      // Live television goes on as it was.
      player->Run();
      CString text;
      text.Format(kCannotTakeRingText, (const WCHAR*)path, (const WCHAR*)RingFailureCause(error));
      return text;
    }
    player->SetVolume(kSoundSilent);
    RestoreScreenSaver();
    StartSignBlink();
    DisarmTimer(kTimerBroadcastClock);
    UpdatePlayButton(kPlayButtonExplicit, 0);
    EnableRecordButton(FALSE);
    if (player->HasVideo() == 0) SetNoPictureTexts(CString(), CString());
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
  return CString();
}
