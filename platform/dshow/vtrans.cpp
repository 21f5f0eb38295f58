/*
 * Drops late video frames before they reach the transform. AlterQuality records how late
 * downstream is, and Receive asks ShouldSkipFrame about each media sample. Once skipping starts it
 * lasts until a key frame, a flush or a new start of streaming, because the frames between depend
 * on dropped ones.
 */
#include "dshow/vtrans.h"

CVideoTransformFilter::CVideoTransformFilter(LPCTSTR name, LPUNKNOWN outer, REFCLSID clsid)
    : CTransformFilter(name, outer, clsid) {}

HRESULT CVideoTransformFilter::StartStreaming() {
  m_itrLate = 0;
  m_nFramesSinceKeyFrame = 0;
  m_bSkipping = FALSE;
  m_bQualityMessage = FALSE;
  return CTransformFilter::StartStreaming();
}

HRESULT CVideoTransformFilter::EndFlush() {
  m_itrLate = 0;
  m_bSkipping = FALSE;
  return CTransformFilter::EndFlush();
}

HRESULT CVideoTransformFilter::AlterQuality(Quality q) {
  m_itrLate = q.Late;
  m_bQualityMessage = TRUE;
  return S_OK;
}

BOOL CVideoTransformFilter::ShouldSkipFrame(IMediaSample*) {
  AM_SAMPLE2_PROPERTIES* props = m_pInput->SampleProps();
  if (props->dwSampleFlags & AM_SAMPLE_SPLICEPOINT) {
    // The period counts the frames between key frames: a key frame followed by 11 others gives 11.
    m_nKeyFramePeriod = m_nFramesSinceKeyFrame;
    m_nFramesSinceKeyFrame = 0;
    m_bSkipping = FALSE;
    return FALSE;
  }
  ++m_nFramesSinceKeyFrame;
  if (m_bNoSkip || !m_bQualityMessage || (props->dwSampleFlags & AM_SAMPLE_TIMEVALID) == 0) return FALSE;
  if (m_bSkipping) return TRUE;
  // Skip to the next key frame only when we are later than the rest of the
  // frames up to it could make good.
  REFERENCE_TIME frameTime = props->tStop - props->tStart;
  // With a period of 11, 3 frames counted and 40 ms each, 8 × 40 = 320 ms remain; skipping starts
  // only above that lateness.
  if (m_itrLate > 0 && frameTime > 0 && m_nKeyFramePeriod > m_nFramesSinceKeyFrame &&
      m_itrLate > frameTime * (m_nKeyFramePeriod - m_nFramesSinceKeyFrame)) {
    m_bSkipping = TRUE;
    return TRUE;
  }
  return FALSE;
}

HRESULT CVideoTransformFilter::Receive(IMediaSample* sample) {
  AM_SAMPLE2_PROPERTIES* props = m_pInput->SampleProps();
  if (props->dwStreamId != AM_STREAM_MEDIA) return m_pOutput->Deliver(sample);
  if (ShouldSkipFrame(sample)) {
    m_bSampleSkipped = TRUE;
    // The flag keeps a run of dropped frames from sending the event repeatedly.
    if (!m_bQualityChanged) {
      NotifyEvent(EC_QUALITY_CHANGE, 0, 0);
      m_bQualityChanged = TRUE;
    }
    return NOERROR;
  }
  return CTransformFilter::Receive(sample);
}
