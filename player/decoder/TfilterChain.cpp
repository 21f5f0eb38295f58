/*
 * Takes each picture through a fixed order of steps: first-run set-up, a pending list reset, an
 * optional snapshot, the listed filters, then a border clear. The header's setters only raise
 * flags; run() acts on them later and lowers them again.
 */
#include "TfilterChain.h"

#include "DecoderEvents.h"
#include "IQuarn.h"
#include "TffDecoderVideo.h"
#include "TglobalSettingsVideo.h"
#include "TimgFilterGrab.h"
#include "TvideoPreset.h"

TfilterChain::TfilterChain(TffDecoderVideo* filter) : m_filter(filter) {
  if (m_filter) m_filter->getSettings(&m_settings);
}

TfilterChain::~TfilterChain() {
  for (auto& f : m_filters) f->freeBuffers();
}

void TfilterChain::run(Tpicture& picture, TvideoPreset* preset, TglobalSettingsVideo* settings) {
  if (m_firstRun) {
    m_firstRun = false;
    if (m_filter) {
      m_modeFlags = m_filter->paramValue(7);
      m_filter->GetOutputSize(&m_ownTarget.width, &m_ownTarget.height);
    }
    m_ownTarget.targetSet = true;
    m_grab = std::make_unique<TimgFilterGrab>(m_filter, this);
  }
  // The flag starts out true, so the first run passes through here too.
  if (m_resetRequested) {
    if (m_filter) m_filter->Lock(QUARN_LOCK_FILTER_CHAIN);
    m_filters.clear();
    m_resetRequested = false;
    if (m_filter) m_filter->Unlock(QUARN_LOCK_FILTER_CHAIN);
  }
  if (preset && preset->grabNow == 1 && m_grab) {
    const bool saved = m_grab->grab(picture, preset, settings ? settings : m_settings);
    const int mode = settings ? settings->snapshotMode : 0;
    // The event's first value carries the mode from bit 16 up and success in bit 0: mode 1 with a
    // saved picture gives 0x10001.
    if (m_filter)
      m_filter->notifyEvent(EC_SNAPSHOT_RESULT, LONG_PTR((mode << 16) | (saved ? 1 : 0)), LONG_PTR(m_grab->status()));
    if (settings) settings->usePreviousPicture = 0;
  }
  for (auto& f : m_filters) f->process(picture, preset);
  if (m_borderState == kBordersToClear) {
    picture.clearBorders();
    m_borderState = kBordersIdle;
  }
  m_segmentStart = false;
}
