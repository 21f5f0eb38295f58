// CVideoTransformFilter: a transform filter for video that drops frames
// which would arrive late, when downstream reports lateness through quality
// messages and the frame is not a key frame.
#pragma once

#include "dshow/transfrm.h"

class PELKO_API CVideoTransformFilter : public CTransformFilter {
 public:
  CVideoTransformFilter(LPCTSTR name, LPUNKNOWN outer, REFCLSID clsid);

  HRESULT Receive(IMediaSample* sample) override;
  HRESULT AlterQuality(Quality q) override;
  HRESULT EndFlush() override;
  HRESULT StartStreaming() override;

 protected:
  // True when the frame should be dropped to catch up.
  virtual BOOL ShouldSkipFrame(IMediaSample* sample);

  REFERENCE_TIME m_itrLate = 0;   // lateness from the last quality message
  int m_nFramesSinceKeyFrame = 0;
  int m_nKeyFramePeriod = 0;
  BOOL m_bSkipping = FALSE;
  BOOL m_bNoSkip = FALSE;         // set by a derived filter that must see every frame
  BOOL m_bQualityMessage = FALSE;
};
