// The start-code reader that walks the video demux stream NAL unit by NAL
// unit into the access-unit buffer. A four-byte window holds the start code
// and the NAL header byte between calls.
#include <algorithm>
#include <bit>
#include <cstdint>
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

namespace {

// The first 00 00 01 lying wholly in [from, end), or end. Eight bytes are
// looked at in one step for a pair of zero bytes, which alone can begin a
// code: slice data holds single zeros often but pairs only where emulation
// prevention follows them with 03, so most steps find nothing to check.
const BYTE* FindStartCode(const BYTE* from, const BYTE* end) {
  static_assert(std::endian::native == std::endian::little);
  constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;
  const BYTE* p = from;
  // A pair at byte i needs byte i + 2 for the third byte of the code; the
  // pair that starts at byte 7 is looked at in the next step, seven on.
  while (end - p >= 9) {
    uint64_t word;
    std::memcpy(&word, p, sizeof word);
    // The top bit of every zero byte, exactly: no borrow runs between bytes.
    const uint64_t zeros = ~(((word & kLow7) + kLow7) | word | kLow7);
    for (uint64_t pairs = zeros & (zeros >> 8); pairs != 0; pairs &= pairs - 1) {
      const int i = std::countr_zero(pairs) >> 3;
      if (p[i + 2] == 1) return p + i;
    }
    p += 7;
  }
  for (; end - p >= 3; ++p) {
    if (p[0] == 0 && p[1] == 0 && p[2] == 1) return p;
  }
  return end;
}

}  // namespace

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
    if (stream->bufferPos >= stream->bufferSize && !DemuxStreamFill(stream)) return 0;
    // Whole runs of the demux packet go over at once; the bytes after a start
    // code found in the run stay in the packet, as if read one at a time.
    const int run = std::min(stream->bufferSize - stream->bufferPos, kAccessUnitBufferSize - m_accessUnitFill);
    const BYTE* source = stream->buffer + stream->bufferPos;
    BYTE* appended = m_accessUnit + m_accessUnitFill;
    // The run is scanned where it lies and copied after, only as far as it
    // is taken: reading back bytes just copied would wait for their stores.
    // A code may also begin in the last two bytes appended before.
    int codeAt = run;  // from `appended`; negative for a code begun before it
    const int before = int(std::min<ptrdiff_t>(2, appended - (m_accessUnit + first)));
    for (int back = before; back > 0 && codeAt == run; --back) {
      if (run < 3 - back) continue;
      auto byteAt = [&](int i) { return i < back ? appended[i - back] : source[i - back]; };
      if (byteAt(0) == 0 && byteAt(1) == 0 && byteAt(2) == 1) codeAt = -back;
    }
    if (codeAt == run) codeAt = int(FindStartCode(source, source + run) - source);
    if (codeAt == run) {
      std::memcpy(appended, source, size_t(run));
      stream->bufferPos += run;
      m_accessUnitFill += run;
      continue;
    }
    const int taken = codeAt + 3;
    std::memcpy(appended, source, size_t(taken));
    const BYTE* code = appended + codeAt;
    stream->bufferPos += taken;
    m_accessUnitFill += taken;
    // The next start code goes back into the window. Its zero_byte goes with
    // it only when there is one: the last byte of this unit stays.
    const bool fourByteCode = code - m_accessUnit > first && code[-1] == 0;
    const int codeLength = fourByteCode ? 4 : 3;
    std::memcpy(m_window, m_accessUnit + m_accessUnitFill - codeLength, size_t(codeLength));
    m_windowCount = codeLength;
    m_accessUnitFill -= codeLength;
    break;
  }
  const int length = m_accessUnitFill - m_nalUnitStart;
  m_nalUnitStart = m_nalDataStart = -1;
  return length;
}
