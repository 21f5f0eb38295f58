// The start-code reader that walks the video demux stream NAL unit by NAL
// unit into the access-unit buffer. A four-byte window holds the start code
// and the NAL header byte between calls.
#include <cstring>

#include "parse/parser_base.h"

bool CSplitterParserBase::FillWindowByte(DemuxStream* stream, BYTE* byte) {
  if (stream->bufferPos >= stream->bufferSize && !DemuxStreamFill(stream)) return false;
  *byte = stream->buffer[stream->bufferPos++];
  return true;
}

int CSplitterParserBase::NextStartCode(DemuxStream* stream) {
  while (m_windowCount < 4) {
    if (!FillWindowByte(stream, &m_window[m_windowCount])) return 0;
    ++m_windowCount;
  }
  while (!(m_window[0] == 0 && m_window[1] == 0 && m_window[2] == 1)) {
    BYTE b;
    if (!FillWindowByte(stream, &b)) return 0;
    std::memmove(m_window, m_window + 1, 3);
    m_window[3] = b;
  }
  return 0x100 | m_window[3];
}

int CSplitterParserBase::SkipToNextStartCode(DemuxStream* stream) {
  m_windowCount = 0;
  return NextStartCode(stream);
}

int CSplitterParserBase::ReadNalUnit(DemuxStream* stream) {
  if (!m_accessUnit && !AllocateAccessUnitBuffer()) return 0;
  if (m_windowCount > 0 || m_nalDataStart < 0) {
    m_nalUnitStart = m_accessUnitFill;
    for (int i = 0; i < m_windowCount && m_accessUnitFill < kAccessUnitBufferSize; ++i)
      m_accessUnit[m_accessUnitFill++] = m_window[i];
    m_windowCount = 0;
    m_nalDataStart = m_accessUnitFill;
  }
  // A resumed unit keeps its first data byte, so that a start code split by
  // the end of the input is still found.
  const int first = m_nalDataStart;
  while (m_accessUnitFill < kAccessUnitBufferSize) {
    BYTE b;
    if (!FillWindowByte(stream, &b)) return 0;
    m_accessUnit[m_accessUnitFill++] = b;
    const int n = m_accessUnitFill;
    if (n - first >= 3 && m_accessUnit[n - 3] == 0 && m_accessUnit[n - 2] == 0 && m_accessUnit[n - 1] == 1) {
      // The next start code goes back into the window. Its zero_byte goes
      // with it only when there is one: the last byte of this unit stays.
      const bool fourByteCode = n - first >= 4 && m_accessUnit[n - 4] == 0;
      const int codeLength = fourByteCode ? 4 : 3;
      std::memcpy(m_window, m_accessUnit + n - codeLength, size_t(codeLength));
      m_windowCount = codeLength;
      m_accessUnitFill -= codeLength;
      break;
    }
  }
  const int length = m_accessUnitFill - m_nalUnitStart;
  m_nalUnitStart = m_nalDataStart = -1;
  return length;
}
