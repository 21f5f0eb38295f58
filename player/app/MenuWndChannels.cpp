// Moving between channels: next and previous with wrapping (play-list entries
// while a file plays), the remembered channel at start-up, and the channel
// scan with its question when the scan found nothing.
#include "FrameMetrics.h"
#include "MenuWnd.h"
#include "RegionTables.h"
#include "SearchChannel.h"

namespace {

constexpr const WCHAR* kKindVideo = u"Video";

}  // namespace

INT_PTR CMenuWnd::RunChannelScanDialog(int* region, int* channelCount) {
  CSearchChannel dialog(this);
  const INT_PTR result = dialog.DoModal();
  *region = dialog.m_nRegion;
  *channelCount = dialog.m_nChannelCount;
  return result;
}

void CMenuWnd::OnChannelScan() {
  if (!IsTunerOpen()) return;
  SaveSettings();
  // A scan of the air that stored nothing asks again until the user declines.
  for (;;) {
    int region = 0, count = 0;
    if (RunChannelScanDialog(&region, &count) != IDOK || region != kRegionScanned || count != 0) break;
    if (::MessageBoxW(m_hWnd, kScanQuestionText, kPlayerCaption, MB_YESNO) == IDNO) break;
  }
  LoadSettings();
  ResetChannelSelection();
}

void CMenuWnd::ResetChannelSelection() {
  m_nLastChannel = 0;
  m_nLastAudioChannel = 0;
  LoadChannelList();
  ReloadChannelWindows();
}

void CMenuWnd::OnPlayLastChannel() {
  if (!IsTunerOpen()) return;
  PlayChannel(m_strLastChannelType, m_strLastChannelType == kKindVideo ? m_nLastChannel : m_nLastAudioChannel, 0);
}

BOOL CMenuWnd::PlayPlaylistNext() {
  CString path;
  if (!GetNextItem(path, m_bRepeat != FALSE) || !PlayFile(path, 0)) return FALSE;
  SetPreviousFile(path);
  return TRUE;
}

BOOL CMenuWnd::PlayPlaylistPrev() {
  CString path;
  if (!GetPreviousItem(path) || !PlayFile(path, 0)) return FALSE;
  SetPreviousFile(path);
  return TRUE;
}

// Whether a channel step goes to the play list instead: a file plays, or
// nothing plays and the window is not laid out for television.
bool CMenuWnd::StepsThroughPlaylist(bool* refused) {
  *refused = false;
  CPlaybackPlayer* player = Player();
  if (player != nullptr && player->IsLive()) {
    // Channels cannot change during a recording.
    *refused = player->IsRecording() != 0;
    return false;
  }
  if (player != nullptr) return true;
  return m_nLayoutKind != kLayoutVideo && m_nLayoutKind != kLayoutAudio;
}

void CMenuWnd::StepChannel(int step) {
  bool refused = false;
  if (StepsThroughPlaylist(&refused)) {
    if (step > 0) PlayPlaylistNext();
    else PlayPlaylistPrev();
    return;
  }
  if (refused || !IsTunerOpen()) return;
  const int count = ChannelCount();
  if (count <= 0) return;
  const int next = step > 0 ? (m_nLastChannel + 1) % count : (m_nLastChannel == 0 ? count - 1 : m_nLastChannel - 1);
  PlayChannel(m_strLastChannelType, next, 0);
}

void CMenuWnd::OnChannelNext() { StepChannel(1); }

void CMenuWnd::OnChannelPrev() { StepChannel(-1); }
