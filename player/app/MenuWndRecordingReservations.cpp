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
#include "MainWindowMessages.h"
#include "ReservationChecks.h"
#include "ShiftJisText.h"
#include "crt/wstdio.h"

namespace {

constexpr UINT kTickMs = 1000;
constexpr int kBeingRecorded = 0;
constexpr const WCHAR* kKindVideo = u"Video";
constexpr const WCHAR* kProgramName = u"Pelko";
constexpr const WCHAR* kEndPassedText = u"録画時間か過ぎました。";
constexpr const WCHAR* kUnknownStationText = u"設定された地域にない放送局です。";

}  // namespace

void CMenuWndRecording::ArmReservationTimer() {
  DisarmTimer(kTimerReservation);
  if (m_reservations.IsEmpty()) return;
  const CChannelItem& first = m_reservations.GetHead();
  m_tDueStart = LocalTimeOf(first.start);
  m_tDueEnd = LocalTimeOf(first.end);
  ArmTimer(kTimerReservation, kTickMs);
}

void CMenuWndRecording::DropFirstReservation() {
  if (!m_reservations.IsEmpty()) m_reservations.RemoveHead();
  m_tDueStart = m_tDueEnd = 0;
  if (m_reservations.IsEmpty()) return;
  m_tDueStart = LocalTimeOf(m_reservations.GetHead().start);
  m_tDueEnd = LocalTimeOf(m_reservations.GetHead().end);
}

void CMenuWndRecording::ReservationTick() {
  const __time64_t now = ReservationClockNow();
  if (!m_bReservedRecording && m_tDueStart <= now && now < m_tDueEnd) {
    if (m_reservations.IsEmpty()) return;
    CChannelItem& entry = m_reservations.GetHead();
    CPlaybackPlayer* player = Player();
    const bool onEntryChannel = player != nullptr && player->IsLive() && m_strLastChannelType == entry.kind &&
                                m_nLastChannel == entry.channel;
    const bool takeOver = onEntryChannel && player->IsRecording() != 0;
    DisarmTimer(kTimerReservation);
    m_bRenameOnTitle = FALSE;
    if (!onEntryChannel) {
      if (!PlayChannel(entry.kind, entry.channel, 0)) {
        DropFirstReservation();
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
      // Nothing records: the entry goes, or it would hold the scheduler forever.
      m_bRecordRequested = FALSE;
      m_bReservedRecording = FALSE;
      DropFirstReservation();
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
  if (!m_bReservedRecording && !m_reservations.IsEmpty() && m_tDueEnd <= now) {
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
  FILE* file = _wfopen(path, u"rb");
  if (file == nullptr) return 0;
  std::vector<BYTE> bytes(kIepgMostBytesRead);
  bytes.resize(fread(bytes.data(), 1, bytes.size(), file));
  fclose(file);

  const IepgProgramme programme = ReadIepgProgramme(bytes.data(), bytes.size());
  if (!programme.valid) return 1;
  std::unique_ptr<WCHAR[]> converted(ShiftJisToUnicode(
      reinterpret_cast<const BYTE*>(programme.stationBytes.data()), static_cast<int>(programme.stationBytes.size())));
  const CString stationLine = converted != nullptr ? CString(converted.get()) : CString();
  if (stationLine.IsEmpty()) return 1;
  const int channel = FindStation(stationLine);
  if (channel == -1) {
    ShowMessageBox(kUnknownStationText, kProgramName);
    return 1;
  }
  CString station = stationLine;
  station.TrimRight(u"\r\n");
  CChannelItem item;
  if (!MakeIepgReservation(programme, station, channel, &item)) return 1;
  AddConfirmedReservation(item);
  return 1;
}
