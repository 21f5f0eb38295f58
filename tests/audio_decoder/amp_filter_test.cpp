// The audio decoder filter's transform: what one input sample of ADTS
// frames gives as output sample (bytes, length, times, flags), the gain
// and its limits, and the fades that the worker ramps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>

#include "AmpConversion.h"
#include "CQzAmpFilter.h"
#include "audio_oracles.h"
#include "kernel/clock.h"

namespace {

constexpr long kFrameBytes = 8192;

struct Output {
  HRESULT hr = E_FAIL;
  Pcm pcm;
  long length = -1;
  bool hasTime = false;
  REFERENCE_TIME start = 0, stop = 0;
  bool syncPoint = false, discontinuity = false, preroll = false;
};

class AmpFilter : public ::testing::Test {
 protected:
  void SetUp() override {
    HRESULT hr = S_OK;
    m_filter = new CQzAmpFilter(nullptr, &hr);
    m_filter->NonDelegatingAddRef();
    ASSERT_EQ(hr, S_OK);
    m_frames = SplitAdts(DualToneAdts());
    m_faad = FaadPcm(DualToneAdts());
  }
  void TearDown() override {
    m_filter->NonDelegatingRelease();
    // Restored here because an ASSERT leaves a test early, and the clock speed would otherwise
    // carry over into the next one.
    PelkoSetClockSpeed(1);
  }

  // One input sample through Transform into a 48000-byte buffer that holds stale bytes.
  Output Transform(const Bytes& input, REFERENCE_TIME start = 1000, bool preroll = false,
                   const AM_MEDIA_TYPE* newType = nullptr, bool discontinuity = false) {
    Bytes in = input;
    HRESULT hr = S_OK;
    CMediaSample inSample(u"in", nullptr, &hr, in.data(), long(in.size()));
    inSample.SetActualDataLength(long(in.size()));
    // 426667 units of 100 ns is one frame: 2048 / 48000 s.
    REFERENCE_TIME stop = start + 426667;
    inSample.SetTime(&start, &stop);
    inSample.SetSyncPoint(TRUE);
    inSample.SetPreroll(preroll);
    inSample.SetDiscontinuity(discontinuity);
    if (newType != nullptr) inSample.SetMediaType(const_cast<AM_MEDIA_TYPE*>(newType));
    // Refilled for each call, so zeros in the result were written by Transform and are not left
    // over; the silence check at gain 0 rests on this.
    m_buffer.assign(CQzAmpFilter::kOutputBufferBytes, 0x5A);
    CMediaSample outSample(u"out", nullptr, &hr, m_buffer.data(), long(m_buffer.size()));
    Output o;
    o.hr = m_filter->Transform(&inSample, &outSample);
    o.length = outSample.GetActualDataLength();
    REFERENCE_TIME s = 0, e = 0;
    o.hasTime = outSample.GetTime(&s, &e) == S_OK;
    o.start = s;
    o.stop = e;
    o.syncPoint = outSample.IsSyncPoint() == S_OK;
    o.discontinuity = outSample.IsDiscontinuity() == S_OK;
    o.preroll = outSample.IsPreroll() == S_OK;
    // A preroll sample gives S_OK with length 0, so success alone does not mean there is PCM to
    // read.
    if (o.hr == S_OK && o.length > 0) o.pcm = ToPcm(m_buffer.data(), size_t(o.length));
    return o;
  }
  // faad's PCM of frames [first, first + count) (frame 0 gives none).
  Pcm FaadFrames(size_t first, size_t count) const {
    // faad's PCM starts with frame 1, so frame n begins at word (n - 1) * 4096: FaadFrames(2, 3)
    // is words 4096 to 16383. `first` must be at least 1, or the offset falls before the start.
    return Pcm(m_faad.begin() + long((first - 1) * 4096), m_faad.begin() + long((first - 1 + count) * 4096));
  }

  CQzAmpFilter* m_filter = nullptr;
  std::vector<Bytes> m_frames;
  Pcm m_faad;
  Bytes m_buffer;
};

// One sample as the conversion must scale it: times the gain, truncated
// toward zero, clipped to ±32767.
int16_t Scaled(int16_t sample, float gain) {
  // The limits are tested before the cast, as a float outside int16_t's range has no defined
  // conversion. They are symmetric, so -32768 becomes -32767 even at gain 1.
  const float scaled = static_cast<float>(sample) * gain;
  if (scaled >= 32767.0f) return 32767;
  if (scaled <= -32767.0f) return -32767;
  return static_cast<int16_t>(scaled);
}

}  // namespace

// A mono frame of one sample value: every output word is that sample scaled.
TEST(AmpConvertFrame, TruncatesAndClipsToSixteenBits) {
  struct Row {
    int16_t sample;
    float gain;
    int16_t expected;
    int line;
  };
  // The last two rows sit on either side of the limit: 10923 * 3 = 32769 is clipped, 10922 * 3 =
  // 32766 passes. The rows of 7 and -7 give ±3.5, which tells truncation from rounding.
  const std::vector<Row> rows = {
      {20000, 3.0f, 32767, __LINE__},   {-20000, 3.0f, -32767, __LINE__}, {-32768, 1.0f, -32767, __LINE__},
      {32767, 1.0f, 32767, __LINE__},   {1000, 0.0f, 0, __LINE__},        {5, 0.2f, 1, __LINE__},
      {-5, 0.2f, -1, __LINE__},         {7, 0.5f, 3, __LINE__},           {-7, 0.5f, -3, __LINE__},
      {10923, 3.0f, 32767, __LINE__},   {10922, 3.0f, 32766, __LINE__},
  };
  constexpr size_t kSamples = 2048;
  for (const Row& r : rows) {
    // Checks the helper itself against the hand-worked value, since the next test takes its
    // expectations from it.
    EXPECT_EQ(Scaled(r.sample, r.gain), r.expected) << "row at line " << r.line;
    const std::vector<int16_t> decoded(kSamples, r.sample);
    std::vector<int16_t> out(2 * kSamples);
    AmpConvertFrame(decoded.data(), 1, r.gain, kAmpBothChannels, reinterpret_cast<uint8_t*>(out.data()));
    for (size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], r.expected) << "word " << i << ", row at line " << r.line;
  }
}

// Every sample of a frame lands in its own output word, scaled as above, for each channel layout and choice; the output needs no alignment.
TEST(AmpConvertFrame, ScalesEverySampleIntoItsChannels) {
  struct Row {
    int channels;
    int mode;
    float gain;
    int line;
  };
  constexpr size_t kFrames = 2048;
  std::vector<int16_t> decoded(2 * kFrames);
  // Even and odd words, left and right in stereo, move in opposite directions from opposite ends
  // (-32768, 32730, -32710, 32656), so a swapped or shifted sample shows. Later values pass the
  // 16-bit range and wrap in the cast.
  for (size_t i = 0; i < decoded.size(); ++i)
    decoded[i] = static_cast<int16_t>(i % 2 ? 32767 - 37 * int(i) : -32768 + 29 * int(i));
  const std::vector<Row> rows = {
      {1, kAmpBothChannels, 1.0f, __LINE__}, {1, kAmpMainChannel, 2.0f, __LINE__},
      {2, kAmpBothChannels, 1.0f, __LINE__}, {2, kAmpBothChannels, 0.5f, __LINE__},
      {2, kAmpMainChannel, 3.0f, __LINE__},  {2, kAmpSubChannel, 1.0f, __LINE__},
  };
  for (const Row& r : rows) {
    const size_t bytes = AmpFrameBytes(kFrames * r.channels, r.channels, 48000);
    ASSERT_EQ(bytes, kFrames * 4) << "row at line " << r.line;
    // The spare byte lets the output start one byte in; the words are read back with memcpy
    // because they are not aligned for int16_t.
    std::vector<uint8_t> buffer(bytes + 1);
    AmpConvertFrame(decoded.data(), r.channels, r.gain, r.mode, buffer.data() + 1);
    for (size_t f = 0; f < kFrames; ++f) {
      int16_t left = 0, right = 0;
      std::memcpy(&left, buffer.data() + 1 + 4 * f, 2);
      std::memcpy(&right, buffer.data() + 3 + 4 * f, 2);
      const int16_t inLeft = r.channels == 1 ? decoded[f] : decoded[2 * f];
      const int16_t inRight = r.channels == 1 ? decoded[f] : decoded[2 * f + 1];
      // In stereo the sub channel puts the right sample in both outputs and the main channel the
      // left one; for mono the mode changes nothing.
      const int16_t wantLeft = Scaled(r.channels == 2 && r.mode == kAmpSubChannel ? inRight : inLeft, r.gain);
      const int16_t wantRight = Scaled(r.channels == 2 && r.mode == kAmpMainChannel ? inLeft : inRight, r.gain);
      ASSERT_EQ(left, wantLeft) << "frame " << f << ", row at line " << r.line;
      ASSERT_EQ(right, wantRight) << "frame " << f << ", row at line " << r.line;
    }
  }
}

TEST_F(AmpFilter, SettlesAtTheGainItIsGiven) {
  struct Row {
    UINT level;
    float gain;
    int line;
  };
  // Levels above 3 settle at 3. 0xFFFFFFFF would be -1 if taken as signed, so it shows that the
  // limit works on the unsigned value.
  for (const Row& r : std::vector<Row>{{0, 0.0f, __LINE__}, {1, 1.0f, __LINE__}, {2, 2.0f, __LINE__},
                                       {3, 3.0f, __LINE__}, {7, 3.0f, __LINE__}, {0xFFFFFFFF, 3.0f, __LINE__}}) {
    EXPECT_EQ(m_filter->SetGain(r.level), S_OK);
    EXPECT_EQ(m_filter->CurrentGain(), r.gain) << "row at line " << r.line;
  }
  EXPECT_EQ(m_filter->CurrentGain(), 3.0f);
  int mode = -1;
  EXPECT_EQ(m_filter->GetChannelMode(&mode), S_OK);
  EXPECT_EQ(mode, 1);  // the main channel until told otherwise
  m_filter->SetChannelMode(2);
  m_filter->GetChannelMode(&mode);
  EXPECT_EQ(mode, 2);
}

TEST_F(AmpFilter, ScalesEveryFrameByTheGain) {
  for (UINT level : {1u, 2u, 0u, 3u}) {
    // A fresh filter per level keeps the decoder in step with faad's.
    TearDown();
    SetUp();
    m_filter->SetChannelMode(kAmpBothChannels);
    m_filter->SetGain(level);
    const Output o = Transform(Join(m_frames, 0, 3));
    ASSERT_EQ(o.hr, S_OK) << "level " << level;
    const Pcm expected = FaadFrames(1, 2);
    ASSERT_EQ(o.pcm.size(), expected.size()) << "level " << level;
    int worst = 0;
    for (size_t i = 0; i < expected.size(); ++i) {
      const int want = std::clamp(int(expected[i]) * int(level), -32767, 32767);
      worst = std::max(worst, std::abs(o.pcm[i] - want));
    }
    // The decoder may be one step away from faad and the gain multiplies that step, so level 3
    // allows 3. Level 0 still allows 1 here, but the check below then demands exact silence.
    EXPECT_LE(worst, int(std::max(level, 1u))) << "level " << level;
    if (level == 0) {
      EXPECT_EQ(Rms(Channel(o.pcm, 0)) + Rms(Channel(o.pcm, 1)), 0.0);
    }
  }
}

// What each kind of input sample delivers: whole frames back to back, as
// many as fit, with the input's times and flags; damaged bytes skipped up
// to the next header; nothing at all when no frame decoded.
TEST_F(AmpFilter, DeliversTheGoodFramesOfASample) {
  m_filter->SetGain(1);
  m_filter->SetChannelMode(kAmpBothChannels);
  ASSERT_EQ(Transform(m_frames[0]).hr, S_FALSE);
  size_t next = 1;  // the next frame in stream order
  struct Row {
    const char* what;
    Bytes input;
    HRESULT hr;
    std::vector<size_t> framesOut;  // stream frames expected, in order
    // Counts frames lost or dropped as well as those delivered, since it moves `next` on to where
    // the following row's input begins.
    size_t consumed;                // stream frames the row goes through
    bool exact;                     // frames follow unbroken, so faad's PCM applies
  };
  Bytes garbage;
  // The remainder stays below 0xF0, so no byte is 0xFF and no ADTS sync word can appear by chance.
  for (int i = 0; i < 300; ++i) garbage.push_back(uint8_t(i * 7 % 0xF0));
  auto range = [&](size_t from, size_t count) { return Join(m_frames, from, count); };
  std::vector<Row> rows;
  rows.push_back({"one frame", range(1, 1), S_OK, {1}, 1, true});
  rows.push_back({"three frames", range(2, 3), S_OK, {2, 3, 4}, 3, true});
  // Five frames take 40960 of the 48000 bytes and a sixth would need 49152. Frame 10 still counts
  // as consumed, so the next row goes on with 11.
  rows.push_back({"six frames: the sixth has no room", range(5, 6), S_OK, {5, 6, 7, 8, 9}, 6, true});
  Bytes prefixed = garbage;
  Bytes more = range(11, 2);
  prefixed.insert(prefixed.end(), more.begin(), more.end());
  rows.push_back({"garbage first", prefixed, S_OK, {11, 12}, 2, true});
  Bytes cut = range(13, 2);
  cut.insert(cut.end(), m_frames[15].begin(), m_frames[15].begin() + 40);
  rows.push_back({"last frame cut short", cut, S_OK, {13, 14}, 3, true});
  // Frame 15 never reached the decoder whole, and an AAC frame is overlapped with the one before
  // it, so from here faad's unbroken PCM no longer serves as the measure.
  rows.push_back({"resumes at the next header", range(16, 1), S_OK, {16}, 1, false});
  Bytes damaged = range(17, 2);
  Bytes broken = m_frames[19];
  broken[0] = 0x00;  // its sync word gone
  damaged.insert(damaged.end(), broken.begin(), broken.end());
  more = range(20, 2);
  damaged.insert(damaged.end(), more.begin(), more.end());
  rows.push_back({"damaged frame in the middle", damaged, S_OK, {17, 18, 20, 21}, 5, false});
  rows.push_back({"garbage alone", garbage, S_FALSE, {}, 0, false});
  rows.push_back({"nothing", Bytes(), S_FALSE, {}, 0, false});
  rows.push_back({"a frame cut short alone", Bytes(m_frames[22].begin(), m_frames[22].begin() + 100), S_FALSE, {}, 1,
                  false});

  for (const Row& r : rows) {
    const Output o = Transform(r.input, REFERENCE_TIME(next) * 426667);
    EXPECT_EQ(o.hr, r.hr) << r.what;
    if (r.hr == S_OK) {
      EXPECT_EQ(o.length, long(r.framesOut.size()) * kFrameBytes) << r.what;
      EXPECT_TRUE(o.hasTime) << r.what;
      EXPECT_EQ(o.start, REFERENCE_TIME(next) * 426667) << r.what;
      // The times are the input's own: the stop stays 426667 after the start even where five
      // frames are delivered.
      EXPECT_EQ(o.stop, REFERENCE_TIME(next) * 426667 + 426667) << r.what;
      EXPECT_TRUE(o.syncPoint) << r.what;
      EXPECT_FALSE(o.preroll) << r.what;
      if (r.exact) {
        const Pcm expected = FaadFrames(r.framesOut.front(), r.framesOut.size());
        EXPECT_LE(MaxDifference(o.pcm, expected), 1) << r.what;
      } else {
        EXPECT_GT(Rms(Channel(o.pcm, 0)), 100.0) << r.what;
      }
    }
    next += r.consumed;
  }
}

TEST_F(AmpFilter, MarksTypeChangesAndPlaysNoPreroll) {
  ASSERT_EQ(Transform(m_frames[0]).hr, S_FALSE);
  Output o = Transform(m_frames[1], 5000, true);
  EXPECT_EQ(o.hr, S_OK);
  EXPECT_EQ(o.length, 0);
  CMediaType type(&MEDIATYPE_Audio);
  type.SetSubtype(&MEDIASUBTYPE_RAW_AAC1);
  o = Transform(m_frames[2], 5000, false, &type);
  EXPECT_EQ(o.hr, S_OK);
  EXPECT_TRUE(o.discontinuity);
  o = Transform(m_frames[3], 5000, false, nullptr, true);
  EXPECT_TRUE(o.discontinuity);
  o = Transform(m_frames[4]);
  EXPECT_FALSE(o.discontinuity);
}

// Fades move the gain by 0.2 every 50 ms of the layer's clock, never past
// their end, which they reach exactly.
TEST_F(AmpFilter, FadesRampToTheirEndExactly) {
  PelkoSetClockSpeed(20);
  struct Row {
    UINT level;
    BOOL fadeIn;
    int line;
  };
  for (const Row& r : std::vector<Row>{{2, TRUE, __LINE__}, {3, FALSE, __LINE__}, {3, TRUE, __LINE__},
                                       {1, FALSE, __LINE__}}) {
    m_filter->SetGain(r.level);
    const float end = r.fadeIn ? float(r.level) : 0.0f;
    const uint64_t began = PelkoNow();
    ASSERT_EQ(m_filter->Fade(r.fadeIn), S_OK);
    std::vector<float> seen = {m_filter->CurrentGain()};
    // The 60000 ms run on the layer's clock, so at speed 20 a stuck fade is given up after about 3
    // s.
    while (seen.back() != end && PelkoNow() - began < 60000) {
      const float g = m_filter->CurrentGain();
      // Only changes are kept, and a step may pass unseen between two reads; the checks below
      // therefore ask for whole multiples of 0.2, not for every step.
      if (g != seen.back()) seen.push_back(g);
      std::this_thread::yield();
    }
    const uint64_t took = PelkoNow() - began;
    ASSERT_EQ(seen.back(), end) << "row at line " << r.line;
    for (size_t i = 0; i < seen.size(); ++i) {
      // Distance from the fade's start: going out from 2, a gain of 1.4 is 0.6 away, which is 3
      // steps.
      const float fromStart = r.fadeIn ? seen[i] : float(r.level) - seen[i];
      EXPECT_NEAR(fromStart / 0.2f, std::round(fromStart / 0.2f), 1e-3) << "row at line " << r.line << " step " << i;
      if (i > 0) {
        EXPECT_TRUE(r.fadeIn ? seen[i] > seen[i - 1] : seen[i] < seen[i - 1]) << "row at line " << r.line;
      }
      EXPECT_LE(seen[i], float(r.level)) << "row at line " << r.line;
      EXPECT_GE(seen[i], 0.0f) << "row at line " << r.line;
    }
    // Five steps per unit of gain, 50 ms each.
    EXPECT_GE(took + 60, uint64_t(r.level) * 5 * 50) << "row at line " << r.line;
  }
  // A fade in from silence starts at 0.
  PelkoSetClockSpeed(1);
  // SetGain takes effect at once, so the gain stands at 2 here and Fade itself must drop it to 0.
  m_filter->SetGain(2);
  m_filter->Fade(TRUE);
  // One 50 ms step may already have been made before this read, hence 0.2 and not 0.
  EXPECT_LE(m_filter->CurrentGain(), 0.2f);
}
