// Stored streams damaged in ways the broadcast never sends, through the
// splitter into test sinks: each plays or seeks to its end.
#include <algorithm>
#include <random>

#include "splitter_test_support.h"
#include "test_packets.h"
#include "testreaders.h"

namespace {

// The bytes given, then `zeros` zero bytes that take no memory: a sparse
// file's unwritten end. Counts the zero bytes read.
class CZeroTailStream : public CAsyncStream {
 public:
  CZeroTailStream(ByteVector bytes, LONGLONG zeros) : m_bytes(std::move(bytes)), m_zeros(zeros) {}
  HRESULT SetPointer(LONGLONG position) override {
    if (position < 0) return E_INVALIDARG;
    m_position = position;
    return S_OK;
  }
  HRESULT Read(PBYTE buffer, DWORD bytesToRead, BOOL, LPDWORD bytesRead) override {
    CAutoLock lock(&m_lock);
    const LONGLONG size = Size(), data = LONGLONG(m_bytes.size());
    const LONGLONG count = std::max<LONGLONG>(0, std::min<LONGLONG>(bytesToRead, size - m_position));
    for (LONGLONG i = 0; i < count; ++i) {
      const LONGLONG at = m_position + i;
      buffer[i] = at < data ? m_bytes[size_t(at)] : 0;
    }
    m_zerosRead += std::max<LONGLONG>(0, m_position + count - std::max(m_position, data));
    m_position += count;
    *bytesRead = DWORD(count);
    return count == bytesToRead ? S_OK : S_FALSE;
  }
  LONGLONG Size(LONGLONG* available = nullptr) override {
    const LONGLONG size = LONGLONG(m_bytes.size()) + m_zeros;
    if (available != nullptr) *available = size;
    return size;
  }
  DWORD Alignment() override { return 1; }
  void Lock() override { m_lock.Lock(); }
  void Unlock() override { m_lock.Unlock(); }
  LONGLONG ZerosRead() {
    CAutoLock lock(&m_lock);
    return m_zerosRead;
  }

 private:
  CCritSec m_lock;
  ByteVector m_bytes;
  LONGLONG m_zeros;
  LONGLONG m_position = 0;
  LONGLONG m_zerosRead = 0;
};

class CZeroTailSource : public CAsyncReader {
 public:
  CZeroTailSource(ByteVector bytes, LONGLONG zeros, HRESULT* phr)
      : CAsyncReader(u"Zero tail source", nullptr, &m_stream, phr, GUID_NULL), m_stream(std::move(bytes), zeros) {
    m_mt.SetType(&MEDIATYPE_Stream);
    m_mt.SetSubtype(&MEDIASUBTYPE_MPEG2_TRANSPORT);
  }
  CZeroTailStream& Stream() { return m_stream; }

 private:
  CZeroTailStream m_stream;
};

class DamagedStreamTest : public SplitterGraphTest {
 protected:
  void Open(const ByteVector& bytes) {
    HRESULT hr = S_OK;
    auto* source = new CTestFileSource(&hr);
    source->SetData(bytes, MEDIASUBTYPE_MPEG2_TRANSPORT);
    Build(source, false);
  }
};

// One packet of a video PID the stream never listed, starting a PES whose
// H.264 payload runs to the packet's end: a cut recording with a second
// video stream.
ByteVector NewVideoPidPacket() {
  ByteVector pes = {0x00, 0x00, 0x01, 0xE0, 0x00, 0x00, 0x80, 0x80, 0x05, 0x21, 0x00, 0x01, 0x00, 0x01};
  const ByteVector unit = {0x00, 0x00, 0x00, 0x01, 0x09, 0xF0, 0x00, 0x00, 0x00, 0x01, 0x65};
  pes.insert(pes.end(), unit.begin(), unit.end());
  pes.resize(184, 0x55);
  return TsPacket(0x1F0, true, pes);
}

TEST_F(DamagedStreamTest, SeeksInAStreamEndingInsideANewVideoPidsFirstPacketReturn) {
  ByteVector bytes = Generated("short", 2).bytes;
  // Null packets before it, so that a seek's search for the next time stamp
  // runs into the last packet.
  const ByteVector nulls = NullPackets(40), tail = NewVideoPidPacket();
  bytes.insert(bytes.end(), nulls.begin(), nulls.end());
  const LONGLONG nullsAt = LONGLONG(bytes.size() - nulls.size());
  bytes.insert(bytes.end(), tail.begin(), tail.end());
  Open(bytes);
  ASSERT_EQ(control_->Run(), S_OK);
  ASSERT_TRUE(WaitForComplete(kPatienceMs));
  LONGLONG duration = 0;
  ASSERT_EQ(splitter_->GetDuration(&duration), S_OK);
  ASSERT_GT(duration, kSecond);
  // Seeks whose first estimate of the position lies among the null packets,
  // and one at the end.
  const double intoNulls = double(nullsAt) / double(bytes.size());
  const REFERENCE_TIME starts[] = {REFERENCE_TIME(duration * intoNulls) + 1,
                                   REFERENCE_TIME(duration * (intoNulls + 1.0) / 2), duration};
  for (const REFERENCE_TIME s : starts) {
    SCOPED_TRACE(s);
    ASSERT_EQ(control_->Pause(), S_OK);
    completed_ = false;
    LONGLONG start = s;
    ASSERT_EQ(seeking_->SetPositions(&start, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning), S_OK);
    ASSERT_EQ(control_->Run(), S_OK);
    ASSERT_TRUE(WaitForComplete(kPatienceMs));
  }
}

// The stream with the time stamps (PTS and DTS) of every PES that starts in
// [from, to) seconds of its time moved `jump` seconds on.
ByteVector WithTimeStampsMoved(ByteVector bytes, double from, double to, double jump) {
  auto read = [](const BYTE* b) {
    return (int64_t(b[0] & 0x0E) << 29) | (int64_t(b[1]) << 22) | (int64_t(b[2] & 0xFE) << 14) |
           (int64_t(b[3]) << 7) | (b[4] >> 1);
  };
  auto write = [](BYTE* b, int64_t t) {
    b[0] = BYTE((b[0] & 0xF1) | ((t >> 29) & 0x0E));
    b[1] = BYTE(t >> 22);
    b[2] = BYTE((b[2] & 0x01) | ((t >> 14) & 0xFE));
    b[3] = BYTE(t >> 7);
    b[4] = BYTE((b[4] & 0x01) | ((t << 1) & 0xFE));
  };
  int64_t first = -1;
  for (size_t at = 0; at + 188 <= bytes.size(); at += 188) {
    BYTE* p = bytes.data() + at;
    if (p[0] != 0x47 || !(p[1] & 0x40) || !(p[3] & 0x10)) continue;
    const size_t offset = 4 + ((p[3] & 0x20) ? 1 + p[4] : 0);
    BYTE* pes = p + offset;
    if (offset + 19 > 188 || pes[0] != 0 || pes[1] != 0 || pes[2] != 1 || (pes[3] & 0xC0) != 0xC0 || !(pes[7] & 0x80))
      continue;
    const int64_t pts = read(pes + 9);
    if (first < 0) first = pts;
    const double at_s = double(pts - first) / 90000;
    if (at_s < from || at_s >= to) continue;
    const int64_t moved = int64_t(jump * 90000);
    write(pes + 9, (pts + moved) & ((int64_t(1) << 33) - 1));
    if (pes[7] & 0x40) write(pes + 14, (read(pes + 14) + moved) & ((int64_t(1) << 33) - 1));
  }
  return bytes;
}

// Time stamps an hour ahead for a second of the stream, then back: the
// pictures of that second play in their place, and the position never
// passes the end of the content.
TEST_F(DamagedStreamTest, ATimeStampJumpAheadAndBackPlaysOnInTheContentsTime) {
  const GeneratedTs& ts = Generated("gap", 6);
  Open(WithTimeStampsMoved(ts.bytes, 2, 3, 3600));
  LONGLONG duration = 0;
  ASSERT_EQ(splitter_->GetDuration(&duration), S_OK);
  EXPECT_LE(duration, 6 * kSecond);
  ASSERT_EQ(control_->Run(), S_OK);
  ASSERT_TRUE(WaitForComplete(kPatienceMs));
  const std::vector<RecordedSample> video = Payload(videoSink_);
  EXPECT_EQ(video.size(), FfprobeVideo(ts.path).size());
  for (CTestSink* sink : {videoSink_, audioSink_}) {
    REFERENCE_TIME previous = 0;
    for (const RecordedSample& sample : Payload(sink)) {
      if (!sample.hasTime) continue;
      EXPECT_LE(sample.start, duration + kSecond);
      EXPECT_LE(sample.start, previous + kSecond) << "a gap in the pictures or the sound";
      EXPECT_GE(sample.start, previous - kSecond) << "the time line started again";
      previous = std::max(previous, sample.start);
    }
  }
  LONGLONG position = -1;
  ASSERT_EQ(splitter_->GetPositions(&position, nullptr), S_OK);
  EXPECT_LE(position, duration);
}

// One byte in a hundred overwritten, time stamps among them: the length
// shown is the content's, and what plays keeps within it, so that a renderer
// on the clock reaches the end when the content does.
TEST_F(DamagedStreamTest, AStreamWithOneByteInAHundredDamagedPlaysInTheContentsTime) {
  const int seconds = 20;
  const GeneratedTs& ts = Generated("flipped", seconds);
  ByteVector bytes = ts.bytes;
  std::mt19937 random(7);
  std::uniform_int_distribution<size_t> where(0, bytes.size() - 1);
  for (size_t i = 0; i < bytes.size() / 100; ++i) bytes[where(random)] ^= BYTE(1 + random() % 255);
  Open(bytes);
  const REFERENCE_TIME content = seconds * kSecond;
  LONGLONG duration = 0;
  ASSERT_EQ(splitter_->GetDuration(&duration), S_OK);
  EXPECT_LE(duration, content);
  EXPECT_GE(duration, content - kSecond);
  ASSERT_EQ(control_->Run(), S_OK);
  ASSERT_TRUE(WaitForComplete(kPatienceMs));
  for (CTestSink* sink : {videoSink_, audioSink_}) {
    // The time a renderer on the clock plays: the latest sample time of each
    // time line, a new one starting where the times drop by seconds.
    REFERENCE_TIME played = 0, lineStart = 0, latest = 0;
    for (const RecordedSample& sample : Payload(sink)) {
      if (!sample.hasTime) continue;
      EXPECT_LE(sample.start, content + kSecond);
      if (sample.start < latest - 3 * kSecond) {
        played += latest - lineStart;
        lineStart = latest = sample.start;
      }
      latest = std::max(latest, sample.start);
    }
    played += latest - lineStart;
    EXPECT_LE(played, content + kSecond);
  }
  LONGLONG position = -1;
  ASSERT_EQ(splitter_->GetPositions(&position, nullptr), S_OK);
  EXPECT_LE(position, content);
}

// A stream followed by 4 GB of zeros, as a sparse file cut after its data:
// every picture plays, and the end of the stream comes after a bounded run of
// the zeros, not after all of them.
TEST_F(DamagedStreamTest, ARunOfBytesWithoutSyncEndsTheStoredStream) {
  const GeneratedTs& ts = Generated("short", 2);
  HRESULT hr = S_OK;
  auto* source = new CZeroTailSource(ts.bytes, 4LL << 30, &hr);
  source->AddRef();
  Build(source, false);
  ASSERT_EQ(control_->Run(), S_OK);
  ASSERT_TRUE(WaitForComplete(kPatienceMs));
  EXPECT_LE(source->Stream().ZerosRead(), 32LL << 20);
  EXPECT_EQ(Payload(videoSink_).size(), FfprobeVideo(ts.path).size());
  ASSERT_EQ(control_->Stop(), S_OK);
  source->Release();
}

}  // namespace
