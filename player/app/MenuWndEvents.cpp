/*
 * Turns what the playback graph reports into actions of the main window. OnGraphNotify empties the
 * current player's event queue and hands each listed code to one handler through kActions.
 * Captions and broadcast times take a second path: they are stored here, and OnTimer later
 * releases the captions by video time and moves the clock on each second. Programme events are
 * checked, decoded and sent to the channel window and the title. Handlers may end the player, so
 * m_pPlayer is tested before use. The start-up timer and the opening named on the command line may
 * finish in either order, and m_namedOpening joins the two.
 */
#include "MenuWndEvents.h"

#include <afxwin.h>

#include <cstring>

#include "AribText.h"
#include "Darv_1Seg.h"
#include "GraphEventCodes.h"
#include "ReservationChecks.h"

namespace {

constexpr UINT kBroadcastClockMs = 1000;
constexpr __time64_t kClockBehindLimitSeconds = 7200;
// Two BCD digits that are both 15 read as 15 * 10 + 15 = 165, far above any real hour, so a simple
// less-than test tells the two cases apart.
constexpr BYTE kUndefinedHour = 165;  // the splitter's reading of an undefined BCD time

constexpr UINT kIdsSnapshotToFile = 157;
constexpr UINT kIdsSnapshotToClipboard = 156;
constexpr UINT kIdsSnapshotFailed = 221;
constexpr UINT kIdsSignalLow = 198;
constexpr LONG_PTR kSignalLostLevel = 10000;

constexpr COLORREF kTitleColour = 0xD2D2D2;
constexpr COLORREF kTitleSymbolColour = 0xFF9F5F;
constexpr COLORREF kDescriptionColour = 0x6E6E6E;

// The caption statement's layout: time, byte count, then the data units.
constexpr UINT kCaptionCountOffset = 8;
constexpr UINT kCaptionDataOffset = 10;

// The programme event's layout.
namespace Epg {
constexpr UINT kYear = 2, kMonth = 4, kDay = 5, kHour = 6, kMinute = 7, kSecond = 8;
constexpr UINT kDurationHours = 9, kDurationMinutes = 10, kDurationSeconds = 11;
// One byte separates the name from the text: a name of 10 bytes puts the text at 20 + 10 + 1 = 31.
constexpr UINT kNameLength = 16, kTextLength = 18, kName = 20;
}  // namespace Epg

// Reads the low byte first, one byte at a time, so p may be unaligned: the bytes 0x34 0x12 give
// 0x1234. The caller must have checked that two bytes are there.
WORD Word(const BYTE* p) { return (WORD)(p[0] | (p[1] << 8)); }

CString LoadText(UINT id) {
  WCHAR text[256] = {};
  LoadStringW(nullptr, id, text, (int)std::size(text));
  return CString(text);
}

// These strings carry binary data, so the stored byte length is used instead of a search for a
// terminating zero. A null parameter counts as 0 bytes, which the size tests of the handlers then
// refuse.
UINT BstrBytes(LONG_PTR parameter) { return parameter != 0 ? SysStringByteLen(reinterpret_cast<BSTR>(parameter)) : 0; }

// A file or play list named on the command line (an iEPG file is a
// reservation, not something to play).
bool PlayableNamedAtStart() {
  CWinApp* app = AfxGetApp();
  if (app == nullptr || app->m_lpCmdLine == nullptr) return false;
  // The MFC parser passes over a switch it does not know, so "/iEPG" followed by a file name also
  // comes out as FileOpen. The prefix test on the raw command line tells the two apart.
  CCommandLineInfo named;
  app->ParseCommandLine(named);
  return named.m_nShellCommand == CCommandLineInfo::FileOpen && CString(app->m_lpCmdLine).Left(5) != u"/iEPG";
}

}  // namespace

// Pairs an event code with its handler. The search in OnGraphNotify stops at the first match, so a
// second entry for the same code would not run.
struct CMenuWndEvents::Action {
  long code;
  void (CMenuWndEvents::*run)(LONG_PTR, LONG_PTR);
};

// What each graph event does; codes not listed only have their parameters freed.
const CMenuWndEvents::Action CMenuWndEvents::kActions[] = {
    {EC_COMPLETE, &CMenuWndEvents::OnComplete},
    {EC_PAUSED, &CMenuWndEvents::OnPaused},
    {EC_OLE_EVENT, &CMenuWndEvents::OnCaption},
    {EC_DEVICE_LOST, &CMenuWndEvents::OnDeviceLost},
    {EC_SNAPSHOT_RESULT, &CMenuWndEvents::OnSnapshotResult},
    {EC_VIDEO_SIZE, &CMenuWndEvents::OnVideoSize},
    {EC_CAPTION_WAIT, &CMenuWndEvents::OnCaptionWait},
    {EC_EPG_EVENT, &CMenuWndEvents::OnEpg},
    {EC_TUNER_SIGNAL_LOST, &CMenuWndEvents::OnSignalLost},
    {EC_TIMESHIFT_FULL, &CMenuWndEvents::OnTimeShiftFull},
    {EC_TUNER_SIGNAL_LEVEL, &CMenuWndEvents::OnSignal},
    {EC_DELIVERY_RESTART, &CMenuWndEvents::OnDeliveryRestart},
    {EC_BROADCAST_TIME, &CMenuWndEvents::OnBroadcastTime},
    {EC_RESYNC_SEEK, &CMenuWndEvents::OnResyncSeek},
    {EC_RECORDING_WRITE_FAILED, &CMenuWndEvents::OnWriteFailed},
    {EC_TIMESHIFT_WRITE_FAILED, &CMenuWndEvents::OnRingWriteFailed},
};

// Ten is the number of nodes the list allocates at a time, not a limit on waiting captions. The
// command line is examined here so that the state is known before the start-up timer can ask for
// it.
CMenuWndEvents::CMenuWndEvents()
    : m_captions(10), m_namedOpening(PlayableNamedAtStart() ? NamedOpening::kUnderWay : NamedOpening::kNone) {}
CMenuWndEvents::~CMenuWndEvents() = default;

BOOL CMenuWndEvents::IsTunerOpen() { return DMB_isOpened(0); }

LRESULT CMenuWndEvents::OnGraphNotify(WPARAM, LPARAM events) {
  // A notification of a graph that has since been replaced is not ours to drain.
  if (events == 0 || m_pPlayer == nullptr || reinterpret_cast<IMediaEventEx*>(events) != m_pPlayer->MediaEvents())
    return 0;
  IMediaEventEx* queue = m_pPlayer->MediaEvents();
  long code = 0;
  LONG_PTR param1 = 0, param2 = 0;
  // Completion is only noted during the loop and acted on after it, so several EC_COMPLETE events
  // in one drain lead to a single OnPlaybackComplete.
  m_bCompleted = FALSE;
  // With a timeout of 0 GetEvent fails at once when the queue is empty, which ends the loop
  // without waiting.
  while (SUCCEEDED(queue->GetEvent(&code, &param1, &param2, 0))) {
    for (const Action& action : kActions) {
      if (action.code == code) {
        (this->*action.run)(param1, param2);
        break;
      }
    }
    // The splitter's strings are not the graph's to free.
    if (code == EC_EPG_EVENT || code == EC_BROADCAST_TIME) {
      // The handler reads these strings in place, so they can be freed only after it has returned.
      // SysFreeString accepts null.
      SysFreeString(reinterpret_cast<BSTR>(param1));
      SysFreeString(reinterpret_cast<BSTR>(param2));
    }
    // A handler may have ended the playback and its graph, itself or in a
    // send it served (the layout's to the renderer's window): the queue went
    // with them, and the events of such handlers carry nothing it frees.
    if (m_pPlayer == nullptr || m_pPlayer->MediaEvents() != queue) break;
    if (code != EC_COMPLETE) queue->FreeEventParams(code, param1, param2);
  }
  if (m_bCompleted) {
    m_bCompleted = FALSE;
    OnPlaybackComplete();
  }
  return 1;
}

// No handler runs here, so nothing in the loop replaces the player and the queue pointer stays
// good throughout. Without a player or a queue there is nothing to do.
void CMenuWndEvents::DropGraphEvents() {
  IMediaEventEx* queue = m_pPlayer != nullptr ? m_pPlayer->MediaEvents() : nullptr;
  if (queue == nullptr) return;
  long code = 0;
  LONG_PTR param1 = 0, param2 = 0;
  while (SUCCEEDED(queue->GetEvent(&code, &param1, &param2, 0))) {
    queue->FreeEventParams(code, param1, param2);
    if (code == EC_EPG_EVENT || code == EC_BROADCAST_TIME) {
      SysFreeString(reinterpret_cast<BSTR>(param1));
      SysFreeString(reinterpret_cast<BSTR>(param2));
    }
  }
}

void CMenuWndEvents::OnComplete(LONG_PTR, LONG_PTR) {
  m_bResume = FALSE;
  m_bCompleted = TRUE;
}

void CMenuWndEvents::OnPaused(LONG_PTR, LONG_PTR) {
  if (m_pSurface != nullptr) m_pSurface->UpdateSurface(m_pPlayer, 1);
}

void CMenuWndEvents::OnCaption(LONG_PTR, LONG_PTR param2) {
  QueueCaption(reinterpret_cast<const BYTE*>(param2), BstrBytes(param2));
}

void CMenuWndEvents::OnDeviceLost(LONG_PTR, LONG_PTR) {
  if (m_pPlayer != nullptr) OnFileClose();
}

void CMenuWndEvents::OnSnapshotResult(LONG_PTR param1, LONG_PTR param2) {
  if (m_pPlayer == nullptr) return;
  // A non-zero low byte means success, and the upper half of the low 32 bits tells the target:
  // 0x10001 is a picture saved to a file, 0x00001 one put on the clipboard. On failure param2 is
  // the number shown in the message.
  if ((param1 & 0xFF) != 0) {
    const UINT id = (param1 & 0xFFFF0000) == 0x10000 ? kIdsSnapshotToFile : kIdsSnapshotToClipboard;
    ShowOsdMessage(id, LoadText(id));
    return;
  }
  CString text;
  text.Format(LoadText(kIdsSnapshotFailed), (unsigned)param2);
  ShowOsdMessage(kIdsSnapshotFailed, text);
}

void CMenuWndEvents::OnVideoSize(LONG_PTR param1, LONG_PTR param2) { OnVideoSizeChanged(param1, param2); }

void CMenuWndEvents::OnCaptionWait(LONG_PTR, LONG_PTR param2) {
  // Param2 is the wait in milliseconds. Setting a timer that is already running restarts it, so
  // the latest wait counts.
  if (m_hMainWnd != nullptr) SetTimer(m_hMainWnd, kTimerCaptionClear, (UINT)param2, nullptr);
}

void CMenuWndEvents::OnEpg(LONG_PTR param1, LONG_PTR param2) {
  if (BstrBytes(param1) < sizeof(int) || m_pPlayer == nullptr) return;
  int index = 0;
  // The index arrives as the raw bytes of a string, and copying them out avoids relying on their
  // alignment. The size was tested just above.
  std::memcpy(&index, reinterpret_cast<const void*>(param1), sizeof index);
  OnEpgEvent(index, reinterpret_cast<const BYTE*>(param2), BstrBytes(param2), m_pPlayer->IsFile() ? 1 : 0);
}

void CMenuWndEvents::OnSignalLost(LONG_PTR param1, LONG_PTR) {
  ShowOsdMessage(kIdsSignalLow, LoadText(kIdsSignalLow));
  OnSignalLevel(param1, kSignalLostLevel);
}

void CMenuWndEvents::OnTimeShiftFull(LONG_PTR, LONG_PTR) {
  if (m_pPlayer != nullptr) TogglePlayPause();
}

void CMenuWndEvents::OnSignal(LONG_PTR param1, LONG_PTR param2) { OnSignalLevel(param1, param2); }

void CMenuWndEvents::OnWriteFailed(LONG_PTR, LONG_PTR) { OnRecordingWriteFailed(); }

void CMenuWndEvents::OnRingWriteFailed(LONG_PTR param1, LONG_PTR) { OnTimeShiftWriteFailed(DWORD(param1)); }

void CMenuWndEvents::OnDeliveryRestart(LONG_PTR, LONG_PTR) { m_captions.RemoveAll(); }

void CMenuWndEvents::OnBroadcastTime(LONG_PTR, LONG_PTR param2) {
  if (BstrBytes(param2) >= sizeof(SYSTEMTIME)) SetBroadcastClock(reinterpret_cast<const SYSTEMTIME*>(param2));
}

void CMenuWndEvents::OnResyncSeek(LONG_PTR, LONG_PTR) {
  if (m_pPlayer != nullptr) m_pPlayer->SetPosition(0, 0);
}

void CMenuWndEvents::QueueCaption(const BYTE* blob, UINT byteLength) {
  if (m_pPlayer == nullptr || blob == nullptr || byteLength < kCaptionDataOffset) return;
  LONGLONG time = 0;
  std::memcpy(&time, blob, sizeof time);
  // The count may not claim more than the statement carries.
  UINT count = Word(blob + kCaptionCountOffset);
  // A statement of 30 bytes that claims 50 is cut to 30 - 10 = 20. The length test at the top
  // keeps this subtraction from wrapping below zero.
  if (count > byteLength - kCaptionDataOffset) count = byteLength - kCaptionDataOffset;
  m_captions.AddTail(CDLSItem(time, blob + kCaptionDataOffset, (int)count));
}

void CMenuWndEvents::ShowDueCaption() {
  // Each timer tick looks at the head alone and releases at most one statement, so captions leave
  // in the order they came. A due statement is removed even while captions are switched off, which
  // keeps the queue from growing.
  if (m_captions.IsEmpty()) return;
  if (m_pPlayer == nullptr) {
    if (m_hMainWnd != nullptr) KillTimer(m_hMainWnd, kTimerCaptionRelease);
    m_captions.RemoveAll();
    return;
  }
  const CDLSItem& head = m_captions.GetHead();
  if ((ULONGLONG)m_pPlayer->GetVideoTime() < (ULONGLONG)head.time) return;
  if (m_bShowCaption && m_pSurface != nullptr) {
    // A clear still pending from an earlier caption would otherwise wipe out the one about to be
    // shown.
    if (m_hMainWnd != nullptr) KillTimer(m_hMainWnd, kTimerCaptionClear);
    m_pSurface->SetBinaryCaption(head.data.get(), head.length);
  }
  m_captions.RemoveHead();
}

void CMenuWndEvents::SetBroadcastClock(const SYSTEMTIME* time) {
  if (time == nullptr || m_pPlayer == nullptr || !m_pPlayer->IsLive() || m_pPlayer->IsTimeShiftPaused() ||
      IsTimeShifting())
    return;
  if (time->wMonth > 12 || time->wDay > 31 || time->wHour > 23 || time->wMinute > 59 || time->wSecond > 59) return;
  const __time64_t broadcast = LocalTimeOf(*time);
  // A time three hours behind the computer's clock is refused, one three hours ahead is taken. The
  // value -1 cannot be compared and skips this test.
  if (broadcast != -1 && _time64(nullptr) - broadcast > kClockBehindLimitSeconds) return;
  if (m_hMainWnd != nullptr) KillTimer(m_hMainWnd, kTimerBroadcastClock);
  m_broadcastTime = *time;
  m_clockAcceptedTick = GetTickCount64();
  m_clockAcceptedTime = broadcast;
  // Shows the received time at once and advances it, so m_broadcastTime holds the second to be
  // shown next, while m_clockAcceptedTime keeps the time as received.
  TickBroadcastClock();
  if (m_hMainWnd != nullptr) SetTimer(m_hMainWnd, kTimerBroadcastClock, kBroadcastClockMs, nullptr);
  m_bClockSet = TRUE;
}

// Shows the clock, then moves it on by one second.
void CMenuWndEvents::TickBroadcastClock() {
  ShowBroadcastClock();
  // Each field carries into the next only when it overflows: 31 December 23:59:59 runs through
  // every step and becomes 1 January 00:00:00 of the next year.
  SYSTEMTIME& t = m_broadcastTime;
  if (++t.wSecond < 60) return;
  t.wSecond = 0;
  if (++t.wMinute < 60) return;
  t.wMinute = 0;
  if (++t.wHour < 24) return;
  t.wHour = 0;
  t.wDayOfWeek = (WORD)((t.wDayOfWeek + 1) % 7);
  // The month is tested before DaysInMonth is asked, so that function sees only 1 to 12.
  if (t.wMonth >= 1 && t.wMonth <= 12 && ++t.wDay <= DaysInMonth(t.wYear, t.wMonth)) return;
  t.wDay = 1;
  if (++t.wMonth <= 12) return;
  t.wMonth = 1;
  ++t.wYear;
}

void CMenuWndEvents::OnEpgEvent(int index, const BYTE* e, UINT byteLength, int fileFlag) {
  if (e == nullptr || byteLength < Epg::kName + 1) return;
  // Both texts must lie inside the event: a row that does not fit is dropped.
  const UINT nameLength = Word(e + Epg::kNameLength);
  const UINT textLength = Word(e + Epg::kTextLength);
  // A name of 10 and a text of 30 bytes need 20 + 10 + 1 + 30 = 61 bytes. The sum includes the
  // separating byte, because the text is read from behind it.
  if ((ULONGLONG)Epg::kName + nameLength + 1 + textLength > byteLength) return;

  EpgRow row;
  row.index = index;
  row.fromFile = fileFlag;
  const int year = Word(e + Epg::kYear);
  if (e[Epg::kHour] < kUndefinedHour) {
    row.start.Format(u"%04d/%02d/%02d %02d:%02d:%02d", year, e[Epg::kMonth], e[Epg::kDay], e[Epg::kHour], e[Epg::kMinute],
                     e[Epg::kSecond]);
  } else {
    row.start.Format(u"%04d/%02d/%02d **:**:**", year, e[Epg::kMonth], e[Epg::kDay]);
  }
  if (e[Epg::kDurationHours] < kUndefinedHour) {
    row.duration.Format(u"%02d:%02d:%02d", e[Epg::kDurationHours], e[Epg::kDurationMinutes], e[Epg::kDurationSeconds]);
  } else {
    row.duration = u"**:**:**";
  }
  row.title = DecodeAribText(row.titleMarks, e + Epg::kName, (int)nameLength, kTitleColour, kTitleSymbolColour);
  row.description = DecodeAribText(row.descriptionMarks, e + Epg::kName + nameLength + 1, (int)textLength,
                                   kDescriptionColour, kDescriptionColour);
  SetChannelWindowEpgRow(row);
  if (index == 0 && m_hMainWnd != nullptr) {
    // Sent and not posted, because both pointers lead into the local row, which is gone once this
    // method returns.
    SendMessageW(m_hMainWnd, WM_SET_PROGRAM_TITLE, reinterpret_cast<WPARAM>(row.title.GetString()),
                 reinterpret_cast<LPARAM>(&row.titleMarks));
  }
}

void CMenuWndEvents::StartupStep() {
  // Without channels the user is asked to scan. Otherwise play-at-start either posts the last
  // channel or, while the named opening is still under way, leaves that decision to
  // EndOpeningNamedAtStart.
  if (!IsTunerOpen() || m_hMainWnd == nullptr) return;
  if (m_nChannelCount == 0) {
    PostMessageW(m_hMainWnd, WM_ASK_CHANNEL_SCAN, 0, 0);
  } else if (m_nPlayAtStart != 0) {
    // What the user named wins over the last channel when some of it plays.
    if (m_namedOpening == NamedOpening::kUnderWay)
      m_bLastChannelAwaitsOpening = true;
    else if (m_namedOpening != NamedOpening::kPlayed)
      PostMessageW(m_hMainWnd, WM_COMMAND, ID_PLAY_LAST_CHANNEL, 0);
  }
}

void CMenuWndEvents::EndOpeningNamedAtStart(bool played) {
  // Only the first call counts, since it moves the state away from kUnderWay. If the start-up step
  // has already run, the last channel is posted here when nothing played; if not, StartupStep
  // reads the result later.
  if (m_namedOpening != NamedOpening::kUnderWay) return;
  m_namedOpening = played ? NamedOpening::kPlayed : NamedOpening::kNothingPlayed;
  if (m_bLastChannelAwaitsOpening && !played && m_hMainWnd != nullptr)
    PostMessageW(m_hMainWnd, WM_COMMAND, ID_PLAY_LAST_CHANNEL, 0);
  m_bLastChannelAwaitsOpening = false;
}

void CMenuWndEvents::OnTimer(UINT_PTR id) {
  switch (id) {
    case kTimerHidePointer:
      if (m_hMainWnd != nullptr) KillTimer(m_hMainWnd, id);
      SetCursor(m_hHideCursor);
      break;
    case kTimerStartup:
      // Window timers repeat until killed, so those meant to fire once are stopped before their
      // work is done.
      if (m_hMainWnd != nullptr) KillTimer(m_hMainWnd, id);
      StartupStep();
      break;
    case kTimerCaptionRelease: ShowDueCaption(); break;
    case kTimerCaptionClear:
      if (m_hMainWnd != nullptr) KillTimer(m_hMainWnd, id);
      if (m_pPlayer != nullptr) m_pPlayer->ClearDecoderCaption();
      if (m_pSurface != nullptr) m_pSurface->ClearCaption();
      break;
    // The clock moves on whether it is shown or not: reservations read it.
    case kTimerBroadcastClock: TickBroadcastClock(); break;
    default: break;
  }
  if (m_hMainWnd != nullptr) DefWindowProcW(m_hMainWnd, WM_TIMER, id, 0);
}
