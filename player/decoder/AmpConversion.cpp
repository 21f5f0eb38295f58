/*
 * Converts one decoded frame with SSE2, eight samples at a time. AmpFrameBytes decides whether a
 * frame fits the fixed output layout, and AmpConvertFrame relies on that: it takes no sample count
 * and always reads 2048 samples per channel.
 */
#include "AmpConversion.h"

#include <emmintrin.h>

namespace {

constexpr unsigned long kSamplesPerChannel = 2048;
constexpr size_t kOutputBytesPerFrame = kSamplesPerChannel * 2 * sizeof(int16_t);

// Four samples in 32-bit lanes times the gain, clipped to ±32767 and
// truncated toward zero.
__m128i Scale4(__m128i samples, __m128 gain) {
  const __m128 scaled = _mm_mul_ps(_mm_cvtepi32_ps(samples), gain);
  // Clipped while still in floating point: 20000 at gain 2 becomes 32767, and -3 at gain 0.5
  // becomes -1.
  return _mm_cvttps_epi32(_mm_max_ps(_mm_min_ps(scaled, _mm_set1_ps(32767.0f)), _mm_set1_ps(-32767.0f)));
}

// Eight 16-bit samples, the same way.
__m128i Scale8(__m128i samples, __m128 gain) {
  // All ones for a negative sample and zero otherwise; interleaved as the upper half, it
  // sign-extends each sample to 32 bits.
  const __m128i sign = _mm_srai_epi16(samples, 15);
  return _mm_packs_epi32(Scale4(_mm_unpacklo_epi16(samples, sign), gain),
                         Scale4(_mm_unpackhi_epi16(samples, sign), gain));
}

}  // namespace

size_t AmpFrameBytes(unsigned long samples, int channels, unsigned long sampleRate) {
  if (sampleRate != 48000 || (channels != 1 && channels != 2)) return 0;
  // The count covers all channels, so stereo needs 4096 samples and mono 2048. Both fill 2048 * 2
  // * 2 = 8192 bytes.
  return samples == kSamplesPerChannel * static_cast<unsigned long>(channels) ? kOutputBytesPerFrame : 0;
}

void AmpConvertFrame(const int16_t* decoded, int channels, float gain, int channelMode, uint8_t* out) {
  const __m128 g = _mm_set1_ps(gain);
  auto* to = reinterpret_cast<__m128i*>(out);
  if (channels == 1) {
    for (unsigned long i = 0; i < kSamplesPerChannel; i += 8) {
      const __m128i v = Scale8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(decoded + i)), g);
      // Pairing the vector with itself puts each mono sample on both outputs, so eight samples in
      // make sixteen out.
      _mm_storeu_si128(to++, _mm_unpacklo_epi16(v, v));
      _mm_storeu_si128(to++, _mm_unpackhi_epi16(v, v));
    }
    return;
  }
  // Mono has returned above, so the mode matters for two channels only. Any other mode value falls
  // through to the plain stereo loop.
  if (channelMode == kAmpMainChannel || channelMode == kAmpSubChannel) {
    const bool sub = channelMode == kAmpSubChannel;
    for (unsigned long frame = 0; frame < kSamplesPerChannel; frame += 8) {
      // Each vector holds four left and right pairs, so a and b together cover eight frames.
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(decoded + 2 * frame));
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(decoded + 2 * frame + 8));
      // The chosen channel of four frames, sign-extended into 32-bit lanes.
      const __m128i lo = sub ? _mm_srai_epi32(a, 16) : _mm_srai_epi32(_mm_slli_epi32(a, 16), 16);
      const __m128i hi = sub ? _mm_srai_epi32(b, 16) : _mm_srai_epi32(_mm_slli_epi32(b, 16), 16);
      const __m128i v = _mm_packs_epi32(Scale4(lo, g), Scale4(hi, g));
      _mm_storeu_si128(to++, _mm_unpacklo_epi16(v, v));
      _mm_storeu_si128(to++, _mm_unpackhi_epi16(v, v));
    }
    return;
  }
  for (unsigned long i = 0; i < 2 * kSamplesPerChannel; i += 8)
    _mm_storeu_si128(to++, Scale8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(decoded + i)), g));
}
