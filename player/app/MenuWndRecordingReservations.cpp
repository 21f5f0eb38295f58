// Recording reservations on time: a one-second tick watches the first entry
// of the reservation list, tunes and records at its start and ends the
// recording at its end. Entries come from the channel pages, iEPG files and
// the reservation dialogs.
#include "MenuWndRecording.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "ChannelLookup.h"
#include "IepgFile.h"
#include "ListFileText.h"
#include "MainWindowMessages.h"
#include "ReservationChecks.h"
#include "ShiftJisText.h"

namespace {

constexpr UINT kTickMs = 1000;
constexpr int kBeingRecorded = 0;
constexpr int kNotRecorded = 2;
constexpr const WCHAR* kKindVideo = u"Video";
constexpr const WCHAR* kProgramName = u"Pelko";
constexpr const WCHAR* kEndPassedText = u"録画時間か過ぎました。";
constexpr const WCHAR* kUnknownStationText = u"設定された地域にない放送局です。";
// A browser's iEPG file is a few hundred bytes; its first lines are all that is read of it.
constexpr size_t kLargestIepgFile = 1024 * 1024;

}  // namespace

POSITION CMenuWndRecording::WatchedReservation() {
  for (POSITION pos = m_reservations.GetHeadPosition(); pos != nullptr;) {
    const POSITION at = pos;
    if (m_reservations.GetNext(pos).state != kNotRecorded) return at;
  }
  return nullptr;
}

void CMenuWndRecording::ArmReservationTimer() {
  DisarmTimer(kTimerReservation);
  if (m_reservations.IsEmpty()) return;
  m_tDueStart = m_tDueEnd = 0;
  if (const POSITION watched = WatchedReservation()) {
    m_tDueStart = LocalTimeOf(m_reservations.GetAt(watched).start);
    m_tDueEnd = LocalTimeOf(m_reservations.GetAt(watched).end);
  }
  ArmTimer(kTimerReservation, kTickMs);
}

void CMenuWndRecording::DropFirstReservation() {
  if (const POSITION watched = WatchedReservation()) m_reservations.RemoveAt(watched);
  m_tDueStart = m_tDueEnd = 0;
  const POSITION next = WatchedReservation();
  if (next == nullptr) return;
  m_tDueStart = LocalTimeOf(m_reservations.GetAt(next).start);
  m_tDueEnd = LocalTimeOf(m_reservations.GetAt(next).end);
}

void CMenuWndRecording::DropReservation(const CChannelItem& item) {
  for (POSITION pos = m_reservations.GetHeadPosition(); pos != nullptr;) {
    const POSITION at = pos;
    const CChannelItem& entry = m_reservations.GetNext(pos);
    if (entry.kind == item.kind && entry.channel == item.channel &&
        LocalTimeOf(entry.start) == LocalTimeOf(item.start) && LocalTimeOf(entry.end) == LocalTimeOf(item.end)) {
      m_reservations.RemoveAt(at);
      return;
    }
  }
}

void CMenuWndRecording::DropEndedUnrecorded(__time64_t now) {
  bool dropped = false;
  for (POSITION pos = m_reservations.GetHeadPosition(); pos != nullptr;) {
    const POSITION at = pos;
    const CChannelItem& item = m_reservations.GetNext(pos);
    if (item.state != kNotRecorded || LocalTimeOf(item.end) > now) continue;
    m_reservations.RemoveAt(at);
    dropped = true;
  }
  if (dropped && m_reservations.IsEmpty()) DisarmTimer(kTimerReservation);
}

void CMenuWndRecording::ReservationTick() {
  // Due in a box's loop inside a start or stop of playback: a later tick tunes.
  if (PlaybackChanging()) return;
  const __time64_t now = ReservationClockNow();
  DropEndedUnrecorded(now);
  const POSITION watched = WatchedReservation();
  if (!m_bReservedRecording && watched != nullptr && m_tDueStart <= now && now < m_tDueEnd) {
    if (!FindDueStation(watched)) return;
    CChannelItem& entry = m_reservations.GetAt(watched);
    CPlaybackPlayer* player = Player();
    const bool onEntryChannel = player != nullptr && player->IsLive() && m_strLastChannelType == entry.kind &&
                                m_nLastChannel == entry.channel;
    const bool takeOver = onEntryChannel && player->IsRecording() != 0;
    DisarmTimer(kTimerReservation);
    m_bRenameOnTitle = FALSE;
    if (!onEntryChannel) {
      const CChannelItem due = entry;  // the start's box may take the entry from the list
      if (!PlayChannel(due.kind, due.channel, 0)) {
        // The start's box ran its loop, where the list may have changed: the
        // entry that failed goes, wherever it is now, and no other.
        DropReservation(due);
        ArmReservationTimer();
        return;
      }
      // The start's box ran its loop: a tick served there may have begun this
      // recording, and the list may have lost the entry.
      if (m_bReservedRecording) return;
      if (WatchedReservation() != watched) {
        ArmReservationTimer();
        return;
      }
      m_bRenameOnTitle = TRUE;
    } else if (!takeOver && player->IsTimeShifting() != 0) {
      // Due on the time-shifting channel: back to live, as tuning another channel would.
      ToggleTimeShift();
    }
    entry.state = kBeingRecorded;
    if (!takeOver && !BeginRecording()) {
      // Nothing records, and the user was told why: the entry is kept as not
      // recorded, and the next one is watched (the box may have let the list
      // change meanwhile).
      m_bRecordRequested = FALSE;
      m_bReservedRecording = FALSE;
      const POSITION failed = WatchedReservation();
      if (failed != nullptr && LocalTimeOf(m_reservations.GetAt(failed).start) == m_tDueStart)
        m_reservations.GetAt(failed).state = kNotRecorded;
      ArmReservationTimer();
      return;
    }
    m_bReservedRecording = TRUE;
    ArmTimer(kTimerReservation, kTickMs);
    return;
  }
  if (m_bReservedRecording && (m_tDueEnd <= now || !LiveRecording())) {
    EndRecording(0, 0);
    return;
  }
  // A first entry that ended without being recorded (a suspend, a clock jump) would block all later ones.
  if (!m_bReservedRecording && watched != nullptr && m_tDueEnd <= now) {
    DropFirstReservation();
    ArmReservationTimer();
  }
}

void CMenuWndRecording::RearmFromList() {
  if (m_bReservedRecording) {
    // The running reservation's entry stays first, wherever the dialog sorted it.
    POSITION running = nullptr;
    for (POSITION pos = m_reservations.GetHeadPosition(); pos != nullptr;) {
      const POSITION at = pos;
      const CChannelItem& item = m_reservations.GetNext(pos);
      if (item.state == kBeingRecorded && LocalTimeOf(item.start) == m_tDueStart) {
        running = at;
        break;
      }
    }
    if (running == nullptr) {
      // Its entry was deleted: the recording goes on as the user's own.
      m_bReservedRecording = FALSE;
    } else if (running != m_reservations.GetHeadPosition()) {
      const CChannelItem item = m_reservations.GetAt(running);
      m_reservations.RemoveAt(running);
      m_reservations.AddHead(item);
    }
  }
  ArmReservationTimer();
}

LRESULT CMenuWndRecording::OnReservationsChanged(WPARAM, LPARAM) {
  RearmFromList();
  return 0;
}

LRESULT CMenuWndRecording::OnShowReservations(WPARAM kindText, LPARAM row) {
  const CString kind = kindText != 0 ? CString(reinterpret_cast<const WCHAR*>(kindText)) : CString();
  ShowReservationList(kind, static_cast<int>(row), kind == kKindVideo);
  // However the dialog closed, the entries may have changed.
  RearmFromList();
  return 1;
}

INT_PTR CMenuWndRecording::ShowReservationList(const CString&, int, BOOL) { return IDCANCEL; }

int CMenuWndRecording::ConfirmReservation(CChannelItem& item) {
  const __time64_t end = LocalTimeOf(item.end);
  if (end == -1 || end <= _time64(nullptr)) return 0;
  CTime start(LocalTimeOf(item.start)), finish(end);
  int problem = 0;
  return ValidateReservation(&m_reservations, TRUE, &start, &finish, -1, &problem) ? IDOK : IDCANCEL;
}

void CMenuWndRecording::ShowMessageBox(const CString& text, const CString& caption) {
  ::MessageBoxW(m_hMainWnd, text, caption.IsEmpty() ? nullptr : (const WCHAR*)caption, MB_OK);
}

int CMenuWndRecording::FindStation(const CString& stationWithLineEnd) {
  return FindChannelByStationName(stationWithLineEnd);
}

void CMenuWndRecording::AddConfirmedReservation(CChannelItem& item) {
  const int answer = ConfirmReservation(item);
  if (answer == 0) {
    ShowMessageBox(kEndPassedText, CString());
    return;
  }
  if (answer != IDOK) return;
  item.start.wSecond = 0;
  item.end.wSecond = 0;
  m_reservations.AddTail(item);
  SortReservations(&m_reservations, FALSE);
  RearmFromList();
}

LRESULT CMenuWndRecording::OnAddReservation(WPARAM itemPointer, LPARAM) {
  std::unique_ptr<CChannelItem> item(reinterpret_cast<CChannelItem*>(itemPointer));
  CPlaybackPlayer* player = Player();
  if (player == nullptr || item == nullptr) return 1;
  item->station = player->SourceName();
  item->channel = m_nLastChannel;
  AddConfirmedReservation(*item);
  return 1;
}

LRESULT CMenuWndRecording::OnSetProgramTitle(WPARAM titleText, LPARAM) {
  if (titleText == 0) return 0;
  m_strProgramTitle = reinterpret_cast<const WCHAR*>(titleText);
  if (m_bRenameOnTitle) {
    m_bRenameOnTitle = FALSE;
    m_strFinalPath = MakeRecordingPath(ShownStation(), m_strProgramTitle);
    m_bRenamePending = TRUE;
  }
  return 1;
}

int CMenuWndRecording::ImportIepg(const CString& path) {
  // Read only: a read-only file imports as well.
  std::string bytes;
  const OutsideFileRead read = ReadOutsideFile(path, kLargestIepgFile, bytes);
  if (read != OutsideFileRead::kRead) {
    CString text;
    if (read == OutsideFileRead::kNotAFile)
      text.Format(u"iEPGファイル %s は通常のファイルではないため、読み込みませんでした。", path.GetString());
    else if (read == OutsideFileRead::kTooLarge)
      text.Format(u"iEPGファイル %s は大きすぎるため、読み込みませんでした。", path.GetString());
    else
      text.Format(u"iEPGファイル %s を読み込めませんでした。", path.GetString());
    ShowMessageBox(text, kProgramName);
    return 0;
  }
  CString invalid;
  invalid.Format(u"%s は正しいiEPGファイルではないため、予約できませんでした。", path.GetString());
  const IepgProgramme programme =
      ReadIepgProgramme(reinterpret_cast<const BYTE*>(bytes.data()), std::min(bytes.size(), kIepgMostBytesRead));
  if (!programme.valid) {
    ShowMessageBox(invalid, kProgramName);
    return 1;
  }
  std::unique_ptr<WCHAR[]> converted(ShiftJisToUnicode(
      reinterpret_cast<const BYTE*>(programme.stationBytes.data()), static_cast<int>(programme.stationBytes.size())));
  const CString stationLine = converted != nullptr ? CString(converted.get()) : CString();
  if (stationLine.IsEmpty()) {
    ShowMessageBox(invalid, kProgramName);
    return 1;
  }
  const int channel = FindStation(stationLine);
  if (channel == -1) {
    ShowMessageBox(kUnknownStationText, kProgramName);
    return 1;
  }
  CString station = stationLine;
  station.TrimRight(u"\r\n");
  CChannelItem item;
  if (!MakeIepgReservation(programme, station, channel, &item)) {
    ShowMessageBox(invalid, kProgramName);
    return 1;
  }
  AddConfirmedReservation(item);
  return 1;
}
