// CMpegSplitterOutputPin: the concrete filter's output pin. On the audio pin
// (MEDIASUBTYPE_RAW_AAC1) it cuts the ADTS stream into whole frames, one
// sample each; other pins deliver packets as they come.
#pragma once

#include "filter/adts_framer.h"
#include "filter/splitter_output_pin.h"

class CMpegSplitterFilter;

class CMpegSplitterOutputPin : public CSplitterOutputPin {
 public:
  CMpegSplitterOutputPin(const std::vector<CMediaType>& mediaTypes, LPCWSTR name, CMpegSplitterFilter* filter,
                         CCritSec* lock, HRESULT* phr);
  ~CMpegSplitterOutputPin() override;

  HRESULT DeliverEndFlush() override;
  HRESULT DeliverNewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) override;
  HRESULT DeliverPacket(CPacket* packet) override;
  bool CompletesUnit(const CPacket* packet) override;

 private:
  bool IsAacPin();

  CMpegSplitterFilter* m_pMpegSplitter;
  CCritSec m_csPin;  // guards the framer against flushes
  CAdtsFramer m_framer;
};
