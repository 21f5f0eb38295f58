/*
 * Owns the demultiplexer record and the access-unit buffer shared by the stream readers, and
 * releases both on destruction.
 */
#include "parse/parser_base.h"

#include <new>

CSplitterParserBase::CSplitterParserBase(ISplitterParseOwner* owner, IAsyncReader* reader, HRESULT* result,
                                         DWORD channel, DWORD bitRate, bool live)
    : CSplitterHeaderReader(owner, reader, result, kCacheSize), m_liveMode(live), m_channel(channel),
      m_bitRate(bitRate) {}

CSplitterParserBase::~CSplitterParserBase() {
  FreeDemuxer(this, m_demuxer);
  m_demuxer = nullptr;
  delete[] m_accessUnit;
}

bool CSplitterParserBase::AllocateAccessUnitBuffer() {
  // An existing buffer is reused, but its fill state is reset on every call.
  if (!m_accessUnit) m_accessUnit = new (std::nothrow) BYTE[kAccessUnitBufferSize];
  ResetAccessUnit();
  return m_accessUnit != nullptr;
}

// Discards from the front of the queue, taking packets until at most keep remain.
void CSplitterParserBase::DropQueuedPackets(DemuxStream* stream, int keep) {
  while (stream->queuedPackets > keep) {
    int length = 0;
    DemuxStreamTakePacket(stream, &length, nullptr);
  }
}
