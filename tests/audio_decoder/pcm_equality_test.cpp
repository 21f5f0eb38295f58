// The decoder's PCM at gain 1, both channels, beside faad's of the same
// ADTS (sample for sample, within 1 LSB, aligned on the first decoded
// frame) and beside ffmpeg's decoder resampled to 48 kHz (same tone, same
// level, correlated: its resampler is another, so samples differ).
#include <gtest/gtest.h>

#include <cmath>

#include "AmpConversion.h"
#include "audio_oracles.h"

namespace {

struct Stream {
  const char* name;
  const Bytes& (*adts)();
  double leftHz, rightHz;  // 0: not a tone
};

const Stream kStreams[] = {
    {"dual-mono tones", DualToneAdts, 440, 1000},
    {"mono tone", MonoToneAdts, 440, 440},
    {"broadcast sound", BroadcastAdts, 0, 0},
};

Pcm Decoded(const Bytes& adts, int mode = kAmpBothChannels, float gain = 1.0f) {
  std::unique_ptr<CAacSampleDecoder> decoder = CAacSampleDecoder::Create();
  return DecodeFrameByFrame(*decoder, SplitAdts(adts), gain, mode);
}

// Leaves out the encoder's start (priming) and the last frames.
std::vector<double> Steady(const std::vector<double>& x) {
  const size_t skip = 4096;
  return x.size() > 3 * skip ? std::vector<double>(x.begin() + skip, x.end() - skip) : x;
}

}  // namespace

TEST(AacPcm, EqualsFaadWithinOneStep) {
  for (const Stream& s : kStreams) {
    const Bytes& adts = s.adts();
    const Pcm ours = Decoded(adts);
    const Pcm faad = FaadPcm(adts);
    ASSERT_FALSE(ours.empty()) << s.name;
    EXPECT_EQ(ours.size(), (SplitAdts(adts).size() - 1) * 4096) << s.name;
    ASSERT_EQ(ours.size(), faad.size()) << s.name;
    EXPECT_LE(MaxDifference(ours, faad), 1) << s.name;
  }
}

TEST(AacPcm, AgreesWithFfmpegInToneAndLevel) {
  for (const Stream& s : kStreams) {
    const Bytes& adts = s.adts();
    const Pcm ours = Decoded(adts);
    const Pcm ffmpeg = FfmpegPcm48k(adts);
    for (int channel = 0; channel < 2; ++channel) {
      const std::vector<double> a = Steady(Channel(ours, channel));
      const std::vector<double> b = Steady(Channel(ffmpeg, channel));
      ASSERT_GT(Rms(a), 100.0) << s.name << " channel " << channel;
      EXPECT_NEAR(20 * std::log10(Rms(a) / Rms(b)), 0.0, 0.5) << s.name << " channel " << channel;
      // Half a second against ffmpeg's, which runs some 1100 samples ahead
      // (the decoders' delays differ).
      const long middle = long(a.size() / 2);
      ASSERT_GT(long(b.size()), middle + 24000 + 1500) << s.name;
      const std::vector<double> slice(a.begin() + middle, a.begin() + middle + 24000);
      const std::vector<double> window(b.begin() + middle, b.end());
      EXPECT_GE(BestCorrelation(slice, window, 1500), 0.99) << s.name << " channel " << channel;
      const double hz = channel == 0 ? s.leftHz : s.rightHz;
      if (hz > 0) {
        EXPECT_NEAR(ToneHz(a, 48000), hz, 2.0) << s.name << " channel " << channel;
      }
    }
  }
}

// Dual-mono: the main channel is the left, the sub channel the right; a
// mono stream plays on both outputs in every mode.
TEST(AacPcm, ChannelModesPickMainOrSub) {
  const Pcm faad = FaadPcm(DualToneAdts());
  const std::vector<double> left = Channel(faad, 0), right = Channel(faad, 1);
  struct Row {
    int mode;
    const std::vector<double>& expectedLeft;
    const std::vector<double>& expectedRight;
    int line;
  };
  const std::vector<Row> rows = {
      {kAmpBothChannels, left, right, __LINE__}, {kAmpMainChannel, left, left, __LINE__},
      {kAmpSubChannel, right, right, __LINE__},  {7, left, right, __LINE__},  // others act as both
  };
  for (const Row& r : rows) {
    const Pcm ours = Decoded(DualToneAdts(), r.mode);
    const std::vector<double> outLeft = Channel(ours, 0), outRight = Channel(ours, 1);
    ASSERT_EQ(outLeft.size(), left.size()) << "row at line " << r.line;
    double worst = 0;
    for (size_t i = 0; i < outLeft.size(); ++i) {
      worst = std::max({worst, std::abs(outLeft[i] - r.expectedLeft[i]), std::abs(outRight[i] - r.expectedRight[i])});
    }
    EXPECT_LE(worst, 1.0) << "row at line " << r.line;
  }
  for (int mode : {kAmpBothChannels, kAmpMainChannel, kAmpSubChannel}) {
    const Pcm mono = Decoded(MonoToneAdts(), mode);
    EXPECT_EQ(Channel(mono, 0), Channel(mono, 1)) << "mode " << mode;
    EXPECT_GT(Rms(Channel(mono, 0)), 100.0) << "mode " << mode;
  }
}
