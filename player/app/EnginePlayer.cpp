/*
 * Creates the engine behind CEnginePlayer and holds the calls that need more than plain
 * forwarding, chiefly the choice between the live and the file graph build.
 */
#include "EnginePlayer.h"

#include "FilePlayer.h"

CEnginePlayer::CEnginePlayer(bool live)
    : CEnginePlayer(live ? std::unique_ptr<CBaseVideoPlayer>(std::make_unique<CDMBPlayer>())
                         : std::unique_ptr<CBaseVideoPlayer>(std::make_unique<CFilePlayer>())) {}

// The cast gives null for an engine that is not a CDMBPlayer, and that null is what marks a file
// player from here on.
CEnginePlayer::CEnginePlayer(std::unique_ptr<CBaseVideoPlayer> engine)
    : m_engine(std::move(engine)), m_live(dynamic_cast<CDMBPlayer*>(m_engine.get())) {}

CEnginePlayer::~CEnginePlayer() = default;

BOOL CEnginePlayer::IsTimeShiftPaused() const {
  return m_live != nullptr && m_live->IsTimeShifting() != 0 && m_engine->m_state == kPlayerPaused;
}

LONGLONG CEnginePlayer::GetVideoTime() {
  // Zero is the answer if the engine writes no time.
  LONGLONG time = 0;
  m_engine->GetVideoTime(&time);
  return time;
}

HRESULT CEnginePlayer::SetPosition(LONGLONG position, int flags) {
  m_engine->SetPosition(position, flags);
  return S_OK;
}

HRESULT CEnginePlayer::Build(const PlaybackBuild& build, const ChannelTuning& tuning) {
  // The main window's value the builds ignore goes as 0.
  if (m_live != nullptr)
    return m_live->BuildGraph_DMB(build.window, 0, 0, build.colorKey, build.reserved, build.captionsOff,
                                  build.overlayWidth, build.overlayHeight, build.useOverlayMixer, 0, tuning.index,
                                  tuning.frequencyKHz, tuning.bitRate);
  // A file build has no use for the tuning, so it is dropped here.
  return m_engine->BuildGraph(build.window, 0, 0, build.colorKey, build.reserved, build.captionsOff,
                              build.overlayWidth, build.overlayHeight, build.useOverlayMixer, 0);
}
