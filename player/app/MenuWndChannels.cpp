// Moving between channels: next and previous with wrapping (play-list entries
// while a file plays), and the remembered channel at start-up.
#include "FrameMetrics.h"
#include "MenuWnd.h"

namespace {

constexpr const WCHAR* kKindVideo = u"Video";

}  // namespace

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
