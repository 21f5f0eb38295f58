// The converter against libswscale: unscaled 4:2:0 into packed YUV byte for
// byte, into RGB within the bound of its arithmetic against exact BT.601,
// and RGB into luma within rounding of swscale's full-range result.
#include <gtest/gtest.h>

extern "C" {
#include <libswscale/swscale.h>
}

#include <cmath>

#include "TvideoSource.h"
#include "TglobalSettingsVideo.h"
#include "OutputFormat.h"
#include "converter_support.h"
#include "decoded_streams.h"

namespace {

const PictureAdjustCoeffs kNeutral = PictureAdjustCoeffs::neutral();

// Converts with swscale at the same size; planes as tightly as ffmpeg lays them.
std::vector<uint8_t> Swscale(const TestPicture& src, AVPixelFormat from, AVPixelFormat to, int bytesPerPixel,
                             bool fullRangeOut = false) {
  // Accurate rounding keeps swscale off its limited-range shortcut for BGR24 sources.
  const int flags = SWS_POINT | (fullRangeOut ? SWS_ACCURATE_RND : 0);
  SwsContext* c = sws_getContext(src.width, src.height, from, src.width, src.height, to, flags, nullptr, nullptr, nullptr);
  EXPECT_NE(c, nullptr);
  // Both ranges are set to full (1) with BT.601 coefficients; brightness 0 and 1 << 16 for
  // contrast and saturation are neutral in 16.16 fixed point.
  if (fullRangeOut) {
    const int* coeffs = sws_getCoefficients(SWS_CS_ITU601);
    sws_setColorspaceDetails(c, coeffs, 1, coeffs, 1, 0, 1 << 16, 1 << 16);
  }
  // Twice the nominal size leaves room for the chroma planes: 4:2:0 at 320x240 with one byte per
  // pixel fills 115200 of 153600 bytes. Callers must therefore compare only the front part.
  std::vector<uint8_t> out(size_t(src.width) * src.height * size_t(bytesPerPixel) * 2);
  uint8_t* dst[4] = {out.data(), out.data() + size_t(src.width) * src.height, nullptr, nullptr};
  int dstStride[4] = {src.width * bytesPerPixel, 0, 0, 0};
  if (to == AV_PIX_FMT_YUV420P) dstStride[1] = dstStride[2] = src.width / 2;
  // V follows U without a gap, each plane being a quarter of the luma size.
  if (to == AV_PIX_FMT_YUV420P) dst[2] = dst[1] + size_t(src.width / 2) * (src.height / 2);
  const uint8_t* in[4] = {src.ptr(0), src.ptr(1), src.ptr(2), nullptr};
  const int inStride[4] = {int(src.stride[0]), int(src.stride[1]), int(src.stride[2]), 0};
  // swscale returns the number of rows it wrote, so a partial or failed conversion shows here.
  EXPECT_EQ(sws_scale(c, in, inStride, 0, src.height, dst, dstStride), src.height);
  sws_freeContext(c);
  return out;
}

// A decoded picture of the ffmpeg-made stream, copied into a test picture.
TestPicture DecodedPicture(int width, int height) {
  const TestStream& s = FfmpegStream(width, height);
  auto source = TvideoSource::create(nullptr, nullptr, CODEC_ID_H264, makeFourCC('H', '2', '6', '4'), width, height);
  TestPicture p(CSP_420P, width, height);
  int used = 0;
  bool got = false;
  // At most eight access units are decoded; the picture taken is the one lastPicture() holds after
  // them.
  for (size_t i = 0; i < 8 && i < s.units.size(); ++i)
    source->decode(nullptr, s.units[i].data.data(), int(s.units[i].data.size()), &used, &got, nullptr);
  const Tpicture& d = *source->lastPicture();
  // Rows go over one at a time because the decoder's stride and the test picture's may differ. At
  // width 320 a luma row is 320 bytes and a chroma row 160.
  for (int i = 0; i < 3; ++i)
    for (int r = 0; r < p.rows[i]; ++r) Tpicture::copyRows(p.row(i, r), 0, d.data[i] + d.stride[i] * r, 0, size_t(width >> (i ? 1 : 0)), 1);
  return p;
}

std::vector<TestPicture> Pictures() {
  std::vector<TestPicture> out;
  // The fixed seed gives the same noise on each run, so a mismatch can be reproduced.
  std::mt19937 rng(7);
  for (int height : {180, 240}) {
    out.push_back(DecodedPicture(320, height));
    TestPicture noise(CSP_420P, 320, height);
    noise.fillRandom(rng);
    out.push_back(std::move(noise));
  }
  return out;
}

TEST(ConverterOracle, NeutralPackedYuvEqualsSwscale) {
  for (const TestPicture& src : Pictures()) {
    for (auto [csp, format] : {std::pair{uint32_t(CSP_YUY2), AV_PIX_FMT_YUYV422}, {uint32_t(CSP_UYVY), AV_PIX_FMT_UYVY422}}) {
      // The reference is made once per format, outside the loop over kernel sets, which all have
      // to match it.
      const std::vector<uint8_t> theirs = Swscale(src, AV_PIX_FMT_YUV420P, format, 2);
      ForEachKernelSet([&](KernelSet) {
        // Without padding the stride is exactly 320 * 2 = 640 bytes, as in swscale's output, so
        // the whole plane compares in one go.
        TestPicture ours(csp, src.width, src.height, 0);
        Convert(src, ours, kNeutral);
        ASSERT_TRUE(std::equal(ours.planes[0].begin(), ours.planes[0].end(), theirs.begin()))
            << src.width << "x" << src.height << " " << csp;
      });
    }
  }
}

// Clamping comes before the narrowing cast: 255.6 rounds to 256 and becomes 255, where the cast
// alone would wrap it to 0.
uint8_t Clamp255(double v) { return uint8_t(std::clamp(std::lround(v), 0L, 255L)); }

// The largest difference between the converter's integer arithmetic and
// exact BT.601 limited-range conversion over every legal Y, U, V.
int ArithmeticBound() {
  int worst = 0;
  // 220 luma and 225 x 225 chroma values make about 11 million combinations, so the bound is
  // measured exhaustively and not sampled.
  for (int y = 16; y <= 235; ++y)
    for (int u = 16; u <= 240; ++u)
      for (int v = 16; v <= 240; ++v) {
        const colormath::Rgb ours = colormath::yuvToRgb(y, u, v);
        // Limited range is stretched first: Y 16..235 becomes 0..255, and chroma 16..240 becomes
        // -127.5..127.5 around 128.
        const double l = 255.0 / 219.0 * (y - 16), cb = 255.0 / 224.0 * (u - 128), cr = 255.0 / 224.0 * (v - 128);
        const uint8_t r = Clamp255(l + 1.402 * cr);
        const uint8_t g = Clamp255(l - 0.344136 * cb - 0.714136 * cr);
        const uint8_t b = Clamp255(l + 1.772 * cb);
        worst = std::max({worst, std::abs(ours.r - r), std::abs(ours.g - g), std::abs(ours.b - b)});
      }
  return worst;
}

TEST(ConverterOracle, RgbWithinTheArithmeticsBoundOfSwscale) {
  const int bound = ArithmeticBound();
  // Pinning the exact value makes a change in the integer arithmetic fail here, even when the
  // wider tolerance below would still accept it.
  EXPECT_EQ(bound, 3);
  const int allowed = bound + 1;  // swscale's own rounding
  bool saved = false;
  for (const TestPicture& src : Pictures()) {
    // The ffmpeg names give the byte order in memory, so BGRA and BGR24 are the counterparts of
    // CSP_RGB32 and CSP_RGB24, whose bytes run B, G, R.
    for (auto [csp, format, bpp] : {std::tuple{uint32_t(CSP_RGB32), AV_PIX_FMT_BGRA, 4}, {uint32_t(CSP_RGB24), AV_PIX_FMT_BGR24, 3}}) {
      const std::vector<uint8_t> theirs = Swscale(src, AV_PIX_FMT_YUV420P, format, bpp);
      ForEachKernelSet([&](KernelSet) {
        TestPicture ours(csp, src.width, src.height, 0);
        Convert(src, ours, kNeutral);
        // Three bytes per pixel are compared; the fourth byte of RGB32 is left out, as swscale
        // writes alpha there.
        int worst = 0;
        for (int y = 0; y < src.height; ++y)
          for (int x = 0; x < src.width; ++x)
            for (int k = 0; k < 3; ++k)
              worst = std::max(worst, std::abs(ours.row(0, y)[bpp * x + k] - theirs[size_t(bpp) * (size_t(y) * src.width + x) + k]));
        EXPECT_LE(worst, allowed) << src.height << " " << csp;
        // One picture is enough for a look. Its rows are tight (320 * 4 = 1280 bytes, no padding),
        // as SaveRgb32Png needs.
        if (!saved && csp == CSP_RGB32) {
          SaveRgb32Png(ArtifactPath("decoder-converted-rgb32.png"), ours.planes[0].data(), src.width, src.height);
          saved = true;
        }
      });
    }
  }
}

TEST(ConverterOracle, RgbLumaWithinOneOfSwscaleFullRange) {
  std::mt19937 rng(8);
  for (uint32_t csp : {uint32_t(CSP_RGB32), uint32_t(CSP_RGB24)}) {
    TestPicture src(csp, 320, 240, 0);
    src.fillRandom(rng);
    // BGR0 declares the fourth byte as padding, and here it holds random noise that must not
    // count.
    const std::vector<uint8_t> theirs =
        Swscale(src, csp == CSP_RGB32 ? AV_PIX_FMT_BGR0 : AV_PIX_FMT_BGR24, AV_PIX_FMT_YUV420P, 1, true);
    TestPicture ours(CSP_420P, 320, 240, 0);
    Convert(src, ours, kNeutral);
    int worst = 0;
    // Only the luma plane is compared; it lies at the front of swscale's buffer in tight rows of
    // 320 bytes.
    for (int y = 0; y < 240; ++y)
      for (int x = 0; x < 320; ++x) worst = std::max(worst, std::abs(ours.row(0, y)[x] - theirs[size_t(y) * 320 + x]));
    EXPECT_LE(worst, 1) << csp;
  }
}

}  // namespace
