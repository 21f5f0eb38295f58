// Recording live television: the start names the file and lets the source
// filter write, the stop writes the header into the free area before the
// packets, and the signs blink while it runs.
#include "MenuWndRecording.h"

#include "BaseVideoPlayer.h"
#include "FrameMetrics.h"
#include "OsdText.h"
#include "Paths.h"
#include "RecordingHeader.h"
#include "RecordingPath.h"
#include "RecordingStatus.h"
#include "ReservationChecks.h"
#include "crt/wstdio.h"

namespace {

// One phase of the blink: a sign is lit for a second and dark for the next.
constexpr UINT kBlinkMs = 1000;
constexpr const WCHAR* kKindVideo = u"Video";
constexpr int kScreenModePanel = 2;

// Bitmaps of the frame's and the panel's buttons, and the record button's tips.
enum SignImage : UINT {
  kPlayPaused = 184,
  kTimeShiftNormal = 363,
  kRecordNormal = 365,
  kRecordNormalCompact = 402,
  kTimeShiftNormalCompact = 404,
  kRecordLit = 458,
  kRecordLitCompact = 459,
  kTimeShiftLit = 460,
  kTimeShiftLitCompact = 461,
  kPlayPausedLit = 476,
};
enum SignTip : UINT {
  kTipStopRecording = 160,
  kTipRecord = 61385,
};

constexpr const WCHAR* kWriteFailedText = u"録画ファイルに書き込めません。録画を終了しました。";
constexpr const WCHAR* kCannotCreateText = u"録画ファイルを作成できません。録画できませんでした。\r\n%s";
constexpr const WCHAR* kProgramName = u"Pelko";

}  // namespace

CMenuWndRecording::CMenuWndRecording() = default;
CMenuWndRecording::~CMenuWndRecording() = default;

bool CMenuWndRecording::Compact() const { return m_nLayoutKind == kLayoutCompact; }

bool CMenuWndRecording::LiveRecording() {
  CPlaybackPlayer* player = Player();
  return player != nullptr && player->IsLive() && player->IsRecording() != 0;
}

bool CMenuWndRecording::LiveTimeShifting() {
  CPlaybackPlayer* player = Player();
  return player != nullptr && player->IsLive() && player->IsTimeShifting() != 0;
}

BOOL CMenuWndRecording::IsTimeShifting() { return LiveTimeShifting() ? TRUE : FALSE; }

__time64_t CMenuWndRecording::ReservationClockNow() {
  // An accepted time is carried on by the tick count, so setting the computer's clock does not
  // shift it: time 1000 accepted at tick 5000 reads 1007 at tick 12500. Until one is accepted the
  // computer's clock answers.
  if (m_bClockSet && m_clockAcceptedTime > 0)
    return m_clockAcceptedTime + static_cast<__time64_t>((GetTickCount64() - m_clockAcceptedTick) / 1000);
  return _time64(nullptr);
}

CString CMenuWndRecording::ShownStation() {
  CPlaybackPlayer* player = Player();
  return player != nullptr ? player->SourceName() : CString();
}

void CMenuWndRecording::TakeFocus() {
  if (m_hMainWnd != nullptr) SetFocus(m_hMainWnd);
}

CString CMenuWndRecording::MakeRecordingPath(const CString& station, const CString& /*title*/) {
  CString folder = AfxGetApp()->GetProfileString(u"Settings\\general", u"rec_folder", m_strDataFolder);
  SYSTEMTIME now{};
  GetLocalTime(&now);
  // The callback lets the path builder ask whether a name is already taken on the disk.
  const RecordingPathParts parts = MakeRecordingPathParts(
      folder, station, now, [](const CString& path) { return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES; });
  CreateDirectoryPath(parts.stationFolder + u"\\");
  return parts.path;
}

// Needs live television without a running time shift. It does not test for a recording already
// under way: OnRecord and OnPanelRecord do that before calling.
bool CMenuWndRecording::BeginRecording() {
  CPlaybackPlayer* player = Player();
  if (player == nullptr || !player->IsLive() || player->IsTimeShifting() != 0) return false;
  m_bRecordRequested = TRUE;
  int frequency = 0, bitRate = 0;
  CString broadcaster, station;
  // The station comes from the channel table, not from the player; a failed lookup gives an empty
  // path and so no recording.
  const CString path = LookUpChannel(m_nLastChannel, &frequency, &broadcaster, &station, &bitRate)
                           ? MakeRecordingPath(station, m_strProgramTitle)
                           : CString();
  // A start that records nothing leaves nothing requested, or the reservation tick would wait on it.
  if (path.IsEmpty()) {
    m_bRecordRequested = FALSE;
    return false;
  }
  if (player->StartRecording(path) == 0) {
    // Cleared before the box opens, so that nothing served while the box waits sees a recording
    // still requested.
    m_bRecordRequested = FALSE;
    CString text;
    text.Format(kCannotCreateText, (const WCHAR*)path);
    ShowMessageBox(text, kProgramName);
    return false;
  }
  // Both paths start out equal; they matter separately only when a rename is pending at the end,
  // and EndRecording then moves the file from the first to the second.
  m_strRecordingPath = path;
  m_strFinalPath = path;
  // Two start times are kept: this one dates the recording in the header, the computer's one
  // serves only to measure the duration.
  m_tRecordStart = ReservationClockNow();
  m_tRecordStartComputer = _time64(nullptr);
  // Only the tip is set here; the button's picture comes from the first blink, started below.
  SetRecordButton(0, kTipStopRecording);
  EnableTimeShiftButton(FALSE);
  StartSignBlink();
  return true;
}

void CMenuWndRecording::StartSignBlink() {
  // Starting from the dark phase makes the direct call below light the signs at once instead of a
  // second later.
  m_bBlinkPhase = FALSE;
  RecordingBlink();
  ArmTimer(kTimerRecordingBlink, kBlinkMs);
}

void CMenuWndRecording::ShowTimeShiftOff() {
  // The frame's button has a separate picture for the compact layout; the panel's has the same one
  // in both.
  SetTimeShiftButton(Compact() ? kTimeShiftNormalCompact : kTimeShiftNormal);
  SetPanelTimeShiftButton(kTimeShiftNormal);
}

void CMenuWndRecording::WriteHeader() {
  // The mode opens the existing file without emptying it, so the header overwrites the start and
  // the packets after it stay. A "w" mode would erase the recording.
  FILE* file = _wfopen(m_strRecordingPath, u"r+b");
  if (file == nullptr) return;
  // The duration on one clock, the computer's, whichever clock gave the start.
  const long long duration = static_cast<long long>(_time64(nullptr) - m_tRecordStartComputer);
  const std::vector<BYTE> header =
      BuildRecordingHeader(ShownStation(), m_strProgramTitle, LocalSystemTimeOf(m_tRecordStart), duration);
  fwrite(header.data(), 1, header.size(), file);
  fclose(file);
}

// Ends the recording if one is being written, then settles the reservation in either case. With
// keepTimer 0 the reservation timer is stopped first and armed again at the end if reservations
// remain.
void CMenuWndRecording::EndRecording(int keepTimer, int byUser) {
  if (keepTimer == 0) DisarmTimer(kTimerReservation);
  CPlaybackPlayer* player = Player();
  if (player != nullptr && player->IsLive() && player->IsRecording() != 0) {
    m_bRecordRequested = FALSE;
    // The player must stop writing before the file is moved and reopened for its header.
    player->StopRecording();
    // When the move fails, the recording path keeps the old name, so the header and the play list
    // entry below still refer to the file that exists.
    if (m_bRenamePending && MoveFileW(m_strRecordingPath, m_strFinalPath)) {
      m_bRenamePending = FALSE;
      m_strRecordingPath = m_strFinalPath;
    }
    WriteHeader();
    SetRecordButton(Compact() ? kRecordNormalCompact : kRecordNormal, kTipRecord);
    ShowRecordButton(m_nScreenMode >= kScreenModePanel ? FALSE : TRUE);
    EnableTimeShiftButton(TRUE);
    SetPanelRecordButton(kRecordNormal);
    AddPlaylistPath(m_strRecordingPath);
    RefreshChannelFileList();
    // Runs after the stop, so the state it reads no longer counts this recording.
    UpdateRecordingStatus(0, byUser);
  }
  m_bRecordRequested = FALSE;
  // A reservation's recording ends here whether or not it was still writing.
  if (m_bReservedRecording) {
    m_bReservedRecording = FALSE;
    // Dropped before the list is tested below, so a last reservation that has just ended does not
    // arm the timer again.
    DropFirstReservation();
  }
  if (keepTimer == 0 && !m_reservations.IsEmpty()) ArmReservationTimer();
}

void CMenuWndRecording::OnRecordingWriteFailed() {
  // A report that arrives after the recording has ended does nothing, so the user is not told
  // twice.
  if (!LiveRecording()) return;
  // Ending comes first because it puts its own status line on the picture, which the failure text
  // then replaces.
  EndRecording(0, 0);
  ShowOsdText(1, kWriteFailedText);
  // The on-screen text goes after a few seconds: a box tells it as well,
  // until the user has seen it.
  ShowMessageBox(CString(kWriteFailedText) + u"\r\n" + m_strRecordingPath, kProgramName);
}

void CMenuWndRecording::UpdateRecordingStatus(int mode, int byUser) {
  // Blinking stops here and resumes only if the status text asks for it; without a live player the
  // timer stays off.
  DisarmTimer(kTimerRecordingBlink);
  CPlaybackPlayer* player = Player();
  if (player == nullptr || !player->IsLive()) return;
  const RecordingState state{player->IsRecording() != 0, player->IsTimeShifting() != 0, player->HasVideo() != 0};
  bool keepBlinking = false;
  ShowOsdText(1, RecordingEndStatusText(state, mode, byUser, &keepBlinking));
  if (keepBlinking) ArmTimer(kTimerRecordingBlink, kBlinkMs);
}

void CMenuWndRecording::RecordingBlink() {
  CPlaybackPlayer* player = Player();
  if (player == nullptr || !player->IsLive()) return;
  const RecordingState state{player->IsRecording() != 0, player->IsTimeShifting() != 0, player->HasVideo() != 0};
  const bool running = player->State() == kPlayerRunning;
  // The phase flips on each call: lit shows the text and the lit pictures, dark clears the line
  // and restores the normal ones.
  const bool lit = !m_bBlinkPhase;
  m_bBlinkPhase = lit ? TRUE : FALSE;
  if (lit)
    ShowOsdText(1, RecordingBlinkText(state));
  else
    ShowOsdMessage(0, kOsdClear);
  // In the panel's screen mode the frame's buttons are left alone; the panel's own buttons are
  // updated in every mode, further down.
  if (m_nScreenMode != kScreenModePanel) {
    if (state.recording) {
      SetRecordButton(lit ? (Compact() ? kRecordLitCompact : kRecordLit)
                          : (Compact() ? kRecordNormalCompact : kRecordNormal),
                      0);
    }
    if (state.timeShifting) {
      SetTimeShiftButton(lit ? (Compact() ? kTimeShiftLitCompact : kTimeShiftLit)
                             : (Compact() ? kTimeShiftNormalCompact : kTimeShiftNormal));
      // While the time shift is not running, the play button blinks in step with the other signs.
      if (!running) SetPlayButton(lit ? kPlayPausedLit : kPlayPaused);
    }
  }
  if (state.recording) SetPanelRecordButton(lit ? kRecordLit : kRecordNormal);
  if (state.timeShifting) SetPanelTimeShiftButton(lit ? kTimeShiftLit : kTimeShiftNormal);
}

void CMenuWndRecording::OnRecord() {
  CPlaybackPlayer* player = Player();
  if (player != nullptr && player->IsLive() && player->IsRecording() == 0) BeginRecording();
}

void CMenuWndRecording::OnRecordStop() {
  // The test matters: EndRecording would drop a reserved recording's reservation even with nothing
  // being written.
  if (LiveRecording()) EndRecording(0, 1);
}

void CMenuWndRecording::OnPanelRecord() {
  CPlaybackPlayer* player = Player();
  if (player == nullptr || !player->IsLive()) return;
  if (player->IsRecording() != 0)
    EndRecording(0, 1);
  else
    BeginRecording();
}

void CMenuWndRecording::OnPanelLive() {
  CPlaybackPlayer* player = Player();
  const bool live = player != nullptr && player->IsLive();
  // Choosing the channel again stops the current playback first, which would cut off the
  // recording.
  if (live && player->IsRecording() != 0) return;
  // Outside the compact layout, live video is already what this button leads to; in the compact
  // layout the channel is started again.
  if (!Compact() && m_strLastChannelType == kKindVideo && live) return;
  // The channel's index is added to the first command id: index 3 sends 40703.
  OnChannelCommand(ID_CHANNEL_FIRST + m_nLastChannel);
  TakeFocus();
}

void CMenuWndRecording::OnTimer(UINT_PTR id) {
  switch (id) {
    case kTimerRecordingBlink: RecordingBlink(); return;
    case kTimerReservation: ReservationTick(); return;
    // Timers not handled here, such as the one that hides the OSD line, go on to the playback
    // part.
    default: CMenuWndPlayback::OnTimer(id); return;
  }
}
