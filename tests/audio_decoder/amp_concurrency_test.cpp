// Fades, gain and channel changes on the interface's thread while samples
// stream through the transform: every sample still comes out whole and
// within the largest gain. (Also run by hand under ThreadSanitizer.)
#include <gtest/gtest.h>

#include <thread>

#include "CQzAmpFilter.h"
#include "audio_oracles.h"
#include "kernel/clock.h"

TEST(AmpConcurrency, FadesAndGainChangesDuringStreaming) {
  const std::vector<Bytes> frames = SplitAdts(DualToneAdts());
  const Pcm faad = FaadPcm(DualToneAdts());
  int loudest = 0;
  for (int16_t v : faad) loudest = std::max(loudest, std::abs(int(v)));
  PelkoSetClockSpeed(20);
  HRESULT hr = S_OK;
  auto* amp = new CQzAmpFilter(nullptr, &hr);
  amp->AddRef();
  std::atomic<bool> streaming{true};
  std::thread controls([&] {
    // Gain runs from 0 to 3 and the mode from 0 to 2, while the fade changes direction every
    // round: round 5 sets gain 1, mode 2 and Fade(false).
    for (UINT round = 0; streaming; ++round) {
      amp->SetGain(round % 4);
      amp->SetChannelMode(int(round % 3));
      amp->Fade(round % 2 == 0);
      int mode = 0;
      amp->GetChannelMode(&mode);
    }
  });
  Bytes output(CQzAmpFilter::kOutputBufferBytes);
  for (int pass = 0; pass < 6; ++pass) {
    // Frames go in by pairs, the last of an odd count alone.
    for (size_t i = 0; i < frames.size(); i += 2) {
      Bytes input = Join(frames, i, std::min<size_t>(2, frames.size() - i));
      CMediaSample in(u"in", nullptr, &hr, input.data(), long(input.size()));
      in.SetActualDataLength(long(input.size()));
      CMediaSample out(u"out", nullptr, &hr, output.data(), long(output.size()));
      const HRESULT result = amp->Transform(&in, &out);
      ASSERT_TRUE(result == S_OK || result == S_FALSE);
      if (result != S_OK) continue;
      const long length = out.GetActualDataLength();
      ASSERT_EQ(length % 8192, 0);
      // 3 is the largest gain the other thread sets. A loudest sample of 5000 gives a limit of
      // 15003; 12000 gives 32767, the 16-bit maximum, in place of 36003.
      for (int16_t v : ToPcm(output.data(), size_t(length))) ASSERT_LE(std::abs(int(v)), std::min(3 * loudest + 3, 32767));
    }
  }
  // The flag must fall before join(), or the loop would never end, and join() must come before
  // Release(), because the thread uses `amp` without a reference of its own.
  streaming = false;
  controls.join();
  amp->Release();
  PelkoSetClockSpeed(1);
}
