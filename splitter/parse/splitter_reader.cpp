/*
 * Serves byte and bit reads at a movable position from an upstream IAsyncReader. BitRead and the
 * small integer readers all draw on ByteRead, which answers from a cached window where it can and
 * otherwise reads upstream, moving the window along. Failures are kept in two flags, one for the
 * latest upstream read and one for the latest cache refill, which callers consult because the
 * value readers return plain zeros on failure. The last function stands apart and packs AAC
 * settings into configuration bytes.
 */
#include "parse/splitter_reader.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "kernel/kernel.h"
#include "parse/splitter_trace.h"

namespace {
const LONGLONG kLiveTotal = 0x7FFFFFFFFFFFFFFFLL;
}

// Construction cannot fail by itself, so the caller must check *result before using the reader.
// The upstream reader is referenced until destruction, but the owner pointer is stored without a
// reference. A total of kLiveTotal marks a live input; any other input must be available in full,
// or the result is E_FAIL.
CSplitterReader::CSplitterReader(ISplitterParseOwner* owner, IAsyncReader* reader, HRESULT* result,
                                 int cacheSize)
    : m_reader(reader), m_owner(owner) {
  if (m_reader) m_reader->AddRef();
  HRESULT hr;
  if (!m_reader) {
    hr = E_UNEXPECTED;
  } else {
    LONGLONG total = 0, available = 0;
    HRESULT lengthResult = m_reader->Length(&total, &available);
    m_live = total == kLiveTotal;
    m_length = total;
    if (FAILED(lengthResult) || (!m_live && total != available) || total < 0)
      hr = E_FAIL;
    else
      hr = SetCacheSize(cacheSize) ? S_OK : E_OUTOFMEMORY;
  }
  if (result) *result = hr;
}

CSplitterReader::~CSplitterReader() {
  delete[] m_cache;
  if (m_reader) m_reader->Release();
}

// Reallocates the cache and empties the window. After a failure the capacity stays 0, and ByteRead
// then goes straight upstream.
bool CSplitterReader::SetCacheSize(int size) {
  delete[] m_cache;
  m_cache = nullptr;
  m_cacheCapacity = 0;
  if (size <= 0) return false;
  m_cache = new (std::nothrow) BYTE[size];
  if (!m_cache) return false;
  m_cacheCapacity = size;
  m_windowLength = 0;
  return true;
}

LONGLONG CSplitterReader::GetLength() {
  if (m_live && m_reader) {
    LONGLONG total = 0, available = 0;
    if (SUCCEEDED(m_reader->Length(&total, &available))) m_length = total;
  }
  return m_length;
}

LONGLONG CSplitterReader::GetRemaining() {
  if (m_live && m_reader) {
    LONGLONG total = 0, available = 0;
    if (SUCCEEDED(m_reader->Length(&total, &available))) return available;
  }
  return m_length - GetPos();
}

// On a live input a failed read does not count as the end, since more data may follow; on a file
// it does, until a later upstream read succeeds.
bool CSplitterReader::IsEnd() {
  if (GetPos() >= GetLength()) return true;
  if (m_owner && m_owner->IsStopping()) return true;
  if (m_live) return false;
  return m_lastReadFailed;
}

// Clamps the target into the input and drops buffered bits, so GetPos() equals the new position. A
// target beyond the end gives false although the position has moved to the end. The cached window
// survives, so seeking within it costs no upstream read.
bool CSplitterReader::Seek(LONGLONG pos) {
  m_position = std::clamp<LONGLONG>(pos, 0, std::max<LONGLONG>(GetLength(), 0));
  m_bitBuffer = 0;
  m_bitCount = 0;
  return pos <= m_length;
}

bool CSplitterReader::Skip(LONGLONG n) {
  if (n < 0) SplitterTrace("no backward seek...\n");
  LONGLONG length = std::max<LONGLONG>(GetLength(), 0);
  LONGLONG target = m_position + n;
  m_position = target < 0 ? 0 : (target > length ? length : target);
  m_bitBuffer = 0;
  m_bitCount = 0;
  return n <= m_length;
}

HRESULT CSplitterReader::UpstreamRead(LONGLONG pos, LONGLONG count, BYTE* destination) {
  HRESULT hr = m_reader->SyncRead(pos, LONG(count), destination);
  m_lastReadFailed = FAILED(hr);
  return hr;
}

// Delivers bytes in three stages: what the window holds, then whole cache-sized blocks straight
// into the destination, then the rest through a refilled cache. With a capacity of 1000 and an
// empty window, 2500 bytes take two direct reads and one refill for the last 500.
HRESULT CSplitterReader::ByteRead(BYTE* destination, LONGLONG count) {
  if (!m_reader) return E_NOINTERFACE;
  if (!destination) return E_POINTER;
  if (count <= 0) return S_OK;

  if (m_cacheCapacity == 0 || !m_cache) {
    HRESULT hr = UpstreamRead(m_position, count, destination);
    m_position += count;
    return hr;
  }

  HRESULT last = S_OK;
  const LONGLONG windowEnd = m_windowStart + m_windowLength;
  if (m_position >= m_windowStart && m_position < windowEnd) {
    LONGLONG n = std::min(count, windowEnd - m_position);
    std::memcpy(destination, m_cache + (m_position - m_windowStart), size_t(n));
    m_position += n;
    destination += n;
    count -= n;
  } else if (m_position > 0) {
    // A short forward gap behind the window is read through, so that an
    // upstream reader that serves bytes in order sees no hole.
    LONGLONG gap = m_position - windowEnd;
    // After an empty window m_windowLength is 0 and no gap qualifies. With a window of 1000 bytes
    // ending at 1000 and a position of 1010, the 10 bytes between are read and discarded.
    if (gap > 0 && gap < m_windowLength && gap < m_cacheCapacity) {
      last = UpstreamRead(windowEnd, gap, m_cache);
      m_windowLength = 0;  // the cache now holds the gap, not the window
      if (last != S_OK) return last;
    }
  }

  while (count > m_cacheCapacity) {
    last = UpstreamRead(m_position, m_cacheCapacity, destination);
    if (last != S_OK) return last;
    m_position += m_cacheCapacity;
    destination += m_cacheCapacity;
    count -= m_cacheCapacity;
  }
  if (count <= 0) return last;

  while (count > 0) {
    LONGLONG fill = std::min(GetLength() - m_position, m_cacheCapacity);
    LONGLONG n = std::min(count, fill);
    // Reached at the end of the input, possibly after part of the request was copied: with 10
    // bytes left, a request for 30 delivers 10, advances by 10 and returns S_FALSE.
    if (n <= 0) return S_FALSE;
    HRESULT hr = UpstreamRead(m_position, fill, m_cache);
    if (hr != S_OK) {
      m_cacheRefillFailed = true;
      return hr;
    }
    m_cacheRefillFailed = false;
    m_windowStart = m_position;
    m_windowLength = fill;
    std::memcpy(destination, m_cache, size_t(n));
    m_position += n;
    destination += n;
    count -= n;
  }
  return S_OK;
}

// Bytes are shifted in at the low end and values taken from the top of the unread bits. Reading 3
// bits of 0xB5 loads 8, returns 0xB5 >> 5 = 5 and keeps the low 5 bits for the next call. If a
// byte cannot be read the result is 0.
ULONGLONG CSplitterReader::BitRead(int bits, bool peek) {
  while (m_bitCount < bits) {
    BYTE b = 0;
    if (ByteRead(&b, 1) != S_OK) return 0;
    m_bitBuffer = (m_bitBuffer << 8) | b;
    m_bitCount += 8;
  }
  const int rest = m_bitCount - bits;
  const ULONGLONG mask = bits >= 64 ? ~0ULL : ((1ULL << bits) - 1);
  ULONGLONG value = (rest >= 64 ? 0 : (m_bitBuffer >> rest)) & mask;
  if (!peek) {
    m_bitBuffer &= rest >= 64 ? ~0ULL : ((1ULL << rest) - 1);
    m_bitCount = rest;
  }
  return value;
}

BYTE CSplitterReader::ReadByte() {
  BYTE b = 0;
  if (FAILED(ByteRead(&b, 1))) return 0;
  return b;
}

WORD CSplitterReader::ReadU16LE() {
  // The low byte is read in a statement of its own because C++ does not fix the order in which
  // operands of | are evaluated. Bytes 34 12 give 0x1234.
  WORD low = ReadByte();
  return WORD(low | (WORD(ReadByte()) << 8));
}

DWORD CSplitterReader::ReadU32LE() {
  DWORD value = 0;
  for (int i = 0; i < 4; ++i) value |= DWORD(ReadByte()) << (8 * i);
  return value;
}

// Counts n zero bits up to the first 1, then reads n more bits and adds 2^n - 1. The bits 00101
// give n = 2, then 01, so 1 + 4 - 1 = 4. The limit of 63 keeps the shift defined.
ULONGLONG CSplitterReader::UExpGolombRead() {
  int n = 0;
  while (n < 63 && BitRead(1) == 0) {
    if (IsEnd() && m_bitCount == 0) return 0;
    ++n;
  }
  return BitRead(n) + (1ULL << n) - 1;
}

// Odd codes become positive and even ones negative: 1, 2, 3, 4 map to 1, -1, 2, -2.
LONGLONG CSplitterReader::SExpGolombRead() {
  ULONGLONG k = UExpGolombRead();
  return (k & 1) ? LONGLONG((k + 1) / 2) : -LONGLONG(k / 2);
}

// On a live input this sleeps at most once and does not look again, so a caller that gets S_FALSE
// has to call once more. SUCCEEDED() is true for S_FALSE too.
HRESULT CSplitterReader::WaitAvailable(LONGLONG bytes, DWORD milliseconds) {
  if (m_live) {
    if (GetRemaining() >= bytes) return S_OK;
    if (milliseconds > 0) Sleep(milliseconds);
    return S_FALSE;
  }
  return GetRemaining() <= 0 ? E_FAIL : S_OK;
}

CSplitterHeaderReader::CSplitterHeaderReader(ISplitterParseOwner* owner, IAsyncReader* reader,
                                             HRESULT* result, int cacheSize)
    : CSplitterReader(owner, reader, result, cacheSize) {}

CSplitterHeaderReader::~CSplitterHeaderReader() {
  m_streamTable.clear();
  delete[] m_workBuffer;
}

// For profile 1, 44100 Hz and 2 channels the object type is 2 and the index 4, giving the bytes 12
// 10. Rates are matched by threshold, so slightly odd ones still find an index. A negative profile
// needs room for 5 bytes, and its extension index is taken from twice the rate.
int MakeAacConfig(BYTE* out, int profile, int sampleRate, int channels) {
  static const int kThresholds[11] = {92017, 75132, 55426, 46009, 37566, 27713,
                                      23004, 18783, 13856, 11502, 9391};
  auto indexOf = [](int rate) {
    for (int i = 0; i < 11; ++i)
      if (rate >= kThresholds[i]) return i;
    return 11;
  };
  const int index = indexOf(sampleRate);
  const int objectType = (profile < 0 ? -profile : profile) + 1;
  out[0] = BYTE((objectType << 3 | index >> 1) & 0xFF);
  out[1] = BYTE(((index & 1) << 7 | channels << 3) & 0xFF);
  if (profile >= 0) return 2;
  const int extensionIndex = indexOf(2 * sampleRate);
  out[2] = 0x56;
  out[3] = 0xE5;
  out[4] = BYTE(0x80 | extensionIndex << 3);
  return 5;
}
