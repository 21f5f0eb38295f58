#include "filter/mpeg_splitter_output_pin.h"

#include "filter/mpeg_splitter_filter.h"

CMpegSplitterOutputPin::CMpegSplitterOutputPin(const std::vector<CMediaType>& mediaTypes, LPCWSTR name,
                                               CMpegSplitterFilter* filter, CCritSec* lock, HRESULT* phr)
    : CSplitterOutputPin(mediaTypes, name, filter, lock, phr), m_pMpegSplitter(filter) {}

CMpegSplitterOutputPin::~CMpegSplitterOutputPin() = default;

bool CMpegSplitterOutputPin::IsAacPin() { return m_mt.subtype == MEDIASUBTYPE_RAW_AAC1; }

HRESULT CMpegSplitterOutputPin::DeliverEndFlush() {
  {
    CAutoLock lock(&m_csPin);
    m_framer.Reset();
  }
  return CSplitterOutputPin::DeliverEndFlush();
}

HRESULT CMpegSplitterOutputPin::DeliverNewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) {
  return CSplitterOutputPin::DeliverNewSegment(start, stop, rate);
}

HRESULT CMpegSplitterOutputPin::DeliverPacket(CPacket* packet) {
  CAutoLock lock(&m_csPin);
  if (!IsAacPin()) {
    m_framer.Reset();
    return CSplitterOutputPin::DeliverPacket(packet);
  }
  return m_framer.Push(
      packet, [this](CPacket* frame) { return CSplitterOutputPin::DeliverPacket(frame); },
      [this] { m_pMpegSplitter->ClearPrerollCarry(); });
}

// A PES of one ADTS frame comes in two transport packets: the first, the one
// with the time stamp, holds only the frame's start, and waking the delivery
// thread for it would only make it wait again.
bool CMpegSplitterOutputPin::CompletesUnit(const CPacket* packet) {
  if (packet->m_kind != kPacketAudio || !packet->m_syncPoint || !IsAacPin()) return true;
  return !CAdtsFramer::OpensLongerFrame(packet->m_data, packet->GetDataSize());
}
