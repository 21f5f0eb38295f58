// JPEG decoding against djpeg and ffmpeg as independent readers, the snapshot
// writer's files, and the image steps between the decoder and a bitmap.
#include <gtest/gtest.h>
#include <jerror.h>
#include <sys/resource.h>

#include <csignal>
#include <cmath>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

#include "JpegImages.h"
#include "JpegLibrary.h"
#include "RgbImageSteps.h"
#include "runtime_resources.h"
#include "test_support.h"

namespace {

using foundation_test::ReadBytes;
using foundation_test::WinPathOf;
using foundation_test::WriteBytes;

// Appends by length because decoded pictures contain zero bytes. A command that is not installed
// gives empty output, which callers have to check before comparing.
std::string RunCommand(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[65536];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  pclose(pipe);
  return out;
}

// Rows are packed without padding, so a full picture has width * height * 3 bytes. A default one
// stands for a failed decode.
struct Rgb {
  int width = 0;
  int height = 0;
  std::string pixels;  // R G B, rows top down
};

// A picture with edges, gradients and flat areas, so that every kind of block occurs.
Rgb TestPicture(int width, int height) {
  Rgb picture{width, height, std::string(size_t(width) * height * 3, '\0')};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      unsigned char* p = reinterpret_cast<unsigned char*>(&picture.pixels[(size_t(y) * width + x) * 3]);
      // For 83 x 61 the square covers x 21 to 40 and y 16 to 29. Its hard edges cut through both
      // gradients.
      const bool square = x > width / 4 && x < width / 2 && y > height / 4 && y < height / 2;
      p[0] = square ? 230 : static_cast<unsigned char>(x * 255 / width);
      p[1] = square ? 40 : static_cast<unsigned char>(y * 255 / height);
      // Cells of 8 x 8 pixels alternate, starting with 60 at the top left and 200 in the next
      // cell.
      p[2] = static_cast<unsigned char>(((x / 8 + y / 8) % 2) ? 200 : 60);
    }
  return picture;
}

std::string Ppm(const Rgb& picture) {
  return "P6\n" + std::to_string(picture.width) + " " + std::to_string(picture.height) + "\n255\n" + picture.pixels;
}

// A PNM (P5 grey or P6 colour) as RGB.
Rgb FromPnm(const std::string& pnm) {
  Rgb picture;
  int maxValue = 0, consumed = 0;
  // Room for the two characters %2s may store and the terminator.
  char kind[3] = {};
  // %n is not counted in the result, so four values mean a whole header. Empty output from a
  // failed command ends here as an empty picture.
  if (std::sscanf(pnm.c_str(), "%2s %d %d %d%n", kind, &picture.width, &picture.height, &maxValue, &consumed) != 4)
    return {};
  // Exactly one white-space character separates the header from the samples. For "P6", "83 61" and
  // "255" on lines of their own, consumed is 12 and the samples start at 13.
  const std::string body = pnm.substr(size_t(consumed) + 1);
  if (std::string(kind) == "P6") {
    picture.pixels = body;
  } else {
    // The decoder under test gives RGB for grey files too, so each grey sample is repeated three
    // times to compare.
    for (char grey : body) picture.pixels.append(3, grey);
  }
  return picture;
}

// Takes ownership of the new[] array that the decoder returns. On null the pixels stay empty,
// while the sizes are whatever the decoder set.
Rgb Decoded(const std::string& jpeg, int* error = nullptr) {
  Rgb picture;
  std::unique_ptr<BYTE[]> image(DecodeJpegToRgb(reinterpret_cast<const BYTE*>(jpeg.data()),
                                                static_cast<int>(jpeg.size()), &picture.width, &picture.height,
                                                error));
  if (image) picture.pixels.assign(reinterpret_cast<char*>(image.get()), size_t(picture.width) * picture.height * 3);
  return picture;
}

// Indexes b by the length of a, so callers must first make sure that both have the same size and
// are not empty.
double Psnr(const std::string& a, const std::string& b) {
  double squares = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    // Plain char may be signed, in which case 0xFF would count as -1 without the casts.
    const double d = static_cast<unsigned char>(a[i]) - static_cast<unsigned char>(b[i]);
    squares += d * d;
  }
  const double mse = squares / static_cast<double>(a.size());
  return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

class JpegImages : public ::testing::Test {
 protected:
  ScratchFolder m_folder{"pelko-jpeg"};

  // Goes through the writer under test and returns the bytes that reached the disk. The check is
  // an EXPECT because gtest's ASSERT macros cannot be used in a function that returns a value.
  std::string Written(const Rgb& picture, BOOL color, int quality, const std::string& name) {
    EXPECT_TRUE(WriteRgbAsJpeg(WinPathOf(m_folder.Native(name)), reinterpret_cast<const BYTE*>(picture.pixels.data()),
                               picture.width, picture.height, color, quality));
    return ReadBytes(m_folder.Native(name));
  }
};

struct DecodeRow {
  const char* name;
  std::string jpeg;
  int line;
};

TEST_F(JpegImages, DecodesByteForByteAsDjpegIncludingCutShortFiles) {
  // Neither side is a multiple of 8 (83 is 10 * 8 + 3, 61 is 7 * 8 + 5), so the blocks at the
  // right and bottom edges are only partly used.
  const Rgb picture = TestPicture(83, 61);
  WriteBytes(m_folder.Native("in.ppm"), Ppm(picture));
  const std::string colour = Written(picture, TRUE, 85, "colour.jpg");
  const std::string progressive = RunCommand("cjpeg -progressive -quality 70 " + m_folder.Native("in.ppm"));
  const std::string unsampled = RunCommand("cjpeg -sample 1x1 -quality 95 " + m_folder.Native("in.ppm"));
  const std::string restarts = RunCommand("cjpeg -restart 1 -quality 50 " + m_folder.Native("in.ppm"));
  ASSERT_FALSE(progressive.empty()) << "cjpeg (libjpeg-turbo-progs) is needed";
  // The cut rows lose half the file, the two bytes of the end marker, or the last third of a
  // progressive file. The decoder must fill what is lacking just as djpeg does.
  const DecodeRow rows[] = {
      {"colour", colour, __LINE__},
      {"grey", Written(picture, FALSE, 85, "grey.jpg"), __LINE__},
      {"progressive", progressive, __LINE__},
      {"no subsampling", unsampled, __LINE__},
      {"restart markers", restarts, __LINE__},
      {"cut in the scan", colour.substr(0, colour.size() / 2), __LINE__},
      {"cut before the end marker", colour.substr(0, colour.size() - 2), __LINE__},
      {"progressive cut short", progressive.substr(0, progressive.size() * 2 / 3), __LINE__},
  };
  for (const DecodeRow& row : rows) {
    SCOPED_TRACE(testing::Message() << row.name << " (line " << row.line << ")");
    WriteBytes(m_folder.Native("case.jpg"), row.jpeg);
    // djpeg warns about cut files on its error output, which is dropped here as the picture still
    // comes out.
    const Rgb expected = FromPnm(RunCommand("djpeg -pnm " + m_folder.Native("case.jpg") + " 2>/dev/null"));
    // Without this a djpeg that failed to run could pass as an empty picture equal to an empty
    // decode.
    ASSERT_EQ(expected.width, 83);
    const Rgb decoded = Decoded(row.jpeg);
    EXPECT_EQ(decoded.width, expected.width);
    EXPECT_EQ(decoded.height, expected.height);
    // Compared as a plain truth value, so that a mismatch does not print 15189 binary bytes.
    EXPECT_TRUE(decoded.pixels == expected.pixels);
  }
}

// `nullData` tells a null pointer from an empty buffer. `error` is the libjpeg code expected, or 0
// where the refusal is not reported as a library error.
struct RefusedRow {
  const char* name;
  std::string bytes;
  bool nullData;
  int error;
  int line;
};

// A four-component (CMYK) JPEG, which decodes to four components.
std::string CmykJpeg() {
  jpeg_compress_struct cinfo;
  jpeg_error_mgr errors;
  // libjpeg needs its error handler in place before the compressor is created.
  cinfo.err = jpeg_std_error(&errors);
  jpeg_create_compress(&cinfo);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  // The library allocates the output buffer and grows it. It belongs to the caller, who frees it
  // after copying the bytes.
  jpeg_mem_dest(&cinfo, &out, &size);
  cinfo.image_width = 16;
  cinfo.image_height = 16;
  cinfo.input_components = 4;
  cinfo.in_color_space = JCS_CMYK;
  // The defaults depend on the input colour space, so that has to be set first.
  jpeg_set_defaults(&cinfo);
  jpeg_start_compress(&cinfo, TRUE);
  // One line of 16 pixels with four components, written again for each of the 16 rows.
  std::vector<JSAMPLE> line(16 * 4, 100);
  JSAMPROW row = line.data();
  while (cinfo.next_scanline < cinfo.image_height) jpeg_write_scanlines(&cinfo, &row, 1);
  jpeg_finish_compress(&cinfo);
  std::string bytes(reinterpret_cast<char*>(out), size);
  jpeg_destroy_compress(&cinfo);
  free(out);
  return bytes;
}

TEST_F(JpegImages, RefusesWhatItCannotDecodeWithNullAndNoSize) {
  const std::string colour = Written(TestPicture(16, 16), TRUE, 80, "small.jpg");
  std::string hugeHeader = colour;
  // The frame header's height and width (SOF0: FF C0, length, precision, height, width).
  const size_t sof = hugeHeader.find("\xFF\xC0");
  // Two marker bytes, two length bytes and one precision byte come first, hence offset 5. Both
  // sides become 32767, and at three bytes a pixel that is over 3.2 billion bytes, more than a
  // signed 32-bit size can hold.
  hugeHeader.replace(sof + 5, 4, "\x7F\xFF\x7F\xFF");
  const RefusedRow rows[] = {
      {"no data", "", true, 0, __LINE__},
      {"empty data", "", false, JERR_INPUT_EMPTY, __LINE__},
      {"not a JPEG", "GIF89a and more", false, JERR_NO_SOI, __LINE__},
      {"only the start marker", "\xFF\xD8", false, JERR_NO_IMAGE, __LINE__},
      {"four components", CmykJpeg(), false, 0, __LINE__},
      {"larger than the decoder takes", hugeHeader, false, 0, __LINE__},
  };
  for (const RefusedRow& row : rows) {
    SCOPED_TRACE(testing::Message() << row.name << " (line " << row.line << ")");
    // Starting from -1 shows that the zeros checked below were written by the call.
    int width = -1, height = -1, error = -1;
    BYTE* image = DecodeJpegToRgb(row.nullData ? nullptr : reinterpret_cast<const BYTE*>(row.bytes.data()),
                                  static_cast<int>(row.bytes.size()), &width, &height, &error);
    EXPECT_EQ(image, nullptr);
    // Does nothing for the expected null, and frees the picture if a row is decoded after all.
    delete[] image;
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
    EXPECT_EQ(error, row.error);
  }
}

TEST_F(JpegImages, WritesBaselineFilesCloseToThePicture) {
  const Rgb picture = TestPicture(320, 180);
  for (const int quality : {50, 90}) {
    SCOPED_TRACE(quality);
    Written(picture, TRUE, quality, "snap.jpg");
    const std::string probe = RunCommand("ffprobe -v error -select_streams v:0 -show_entries stream=codec_name,profile,width,"
                                  "height -of default=nw=1 " + m_folder.Native("snap.jpg"));
    EXPECT_EQ(probe, "codec_name=mjpeg\nprofile=Baseline\nwidth=320\nheight=180\n");
    const std::string decoded =
        RunCommand("ffmpeg -v error -i " + m_folder.Native("snap.jpg") + " -f rawvideo -pix_fmt rgb24 -");
    // Psnr needs equal sizes, so a failed ffmpeg run has to stop the test here.
    ASSERT_EQ(decoded.size(), picture.pixels.size());
    // The lower quality quantises more coarsely, so its limit is lower.
    EXPECT_GT(Psnr(decoded, picture.pixels), quality == 90 ? 30.0 : 25.0);
  }
}

TEST_F(JpegImages, GreyModeWeighsTheChannelsAndTruncates) {
  Rgb red{8, 8, ""};
  // The explicit length keeps the zero bytes, which would otherwise end the string after 0xFF.
  for (int i = 0; i < 64; ++i) red.pixels += std::string("\xFF\x00\x00", 3);
  const Rgb decoded = Decoded(Written(red, FALSE, 100, "red.jpg"));
  // The loop below would pass on an empty picture, so the size is asserted first.
  ASSERT_EQ(decoded.pixels.size(), 64u * 3);
  // Red weighs 0.299 in the luma: 0.299 * 255 is 76.2, which is stored as 76. A flat picture at
  // quality 100 should bring that back exactly.
  for (char sample : decoded.pixels) ASSERT_EQ(static_cast<unsigned char>(sample), 76);
  EXPECT_EQ(RunCommand("ffprobe -v error -show_entries stream=pix_fmt -of default=nw=1 " + m_folder.Native("red.jpg")),
            "pix_fmt=gray\n");
}

TEST_F(JpegImages, WriteFailuresAnswerFalseAndLeaveNoFile) {
  const Rgb picture = TestPicture(64, 64);
  const BYTE* pixels = reinterpret_cast<const BYTE*>(picture.pixels.data());
  EXPECT_FALSE(WriteRgbAsJpeg(WinPathOf(m_folder.Native("a.jpg")), nullptr, 64, 64, TRUE, 90));
  EXPECT_FALSE(WriteRgbAsJpeg(WinPathOf(m_folder.Native("a.jpg")), pixels, 0, 64, TRUE, 90));
  EXPECT_FALSE(WriteRgbAsJpeg(WinPathOf(m_folder.Native("a.jpg")), pixels, 64, 0, FALSE, 90));
  EXPECT_FALSE(WriteRgbAsJpeg(WinPathOf(m_folder.Native("missing/a.jpg")), pixels, 64, 64, TRUE, 90));
  // JPEG stores each side in 16 bits, so 70000 cannot be written. The buffer holds only 12288
  // bytes, so the refusal must come before a row of that width is read.
  EXPECT_FALSE(WriteRgbAsJpeg(WinPathOf(m_folder.Native("b.jpg")), pixels, 70000, 1, TRUE, 90));

  // A disk that fills up: writes past 300 bytes fail.
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  // The default action of SIGXFSZ ends the process. With the signal ignored, the write past the
  // limit returns an error instead.
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = old;
  // Only the soft limit is lowered, so the process may raise it again afterwards.
  small.rlim_cur = 300;
  setrlimit(RLIMIT_FSIZE, &small);
  // The result is kept and checked after the limit is restored, so that no other output of the
  // test program runs into it.
  const BOOL written = WriteRgbAsJpeg(WinPathOf(m_folder.Native("full.jpg")), pixels, 64, 64, TRUE, 90);
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(written);
  // The part written before the failure must have been removed again.
  EXPECT_EQ(access(m_folder.Native("full.jpg").c_str(), F_OK), -1);
  EXPECT_EQ(access(m_folder.Native("b.jpg").c_str(), F_OK), -1);
}

TEST_F(JpegImages, DecodesAndWritesOnManyThreadsAtOnce) {
  const Rgb picture = TestPicture(96, 64);
  const std::string jpeg = Written(picture, TRUE, 75, "shared.jpg");
  // Decoded on one thread first, as the reference for the others.
  const Rgb expected = Decoded(jpeg);
  std::vector<std::thread> threads;
  // One element for each thread, so that no two threads write to the same one.
  std::vector<int> same(4, 0);
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      // Each thread writes a file of its own, while the source picture and `jpeg` are shared and
      // only read.
      const std::string name = m_folder.Native("t" + std::to_string(t) + ".jpg");
      for (int i = 0; i < 10; ++i) {
        const bool wrote = WriteRgbAsJpeg(WinPathOf(name), reinterpret_cast<const BYTE*>(picture.pixels.data()),
                                          96, 64, TRUE, 75);
        // Adds 1 when the write succeeds, the decode matches and the file equals the first one
        // byte for byte. Ten rounds without a fault leave 10.
        same[t] += wrote && Decoded(jpeg).pixels == expected.pixels && ReadBytes(name) == jpeg;
      }
    });
  // The counts may be read only after every thread has ended.
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(same, std::vector<int>(4, 10));
}

TEST_F(JpegImages, ResourceBecomesABottomUpDeviceBitmap) {
  const Rgb picture = TestPicture(21, 13);
  const std::string jpeg = Written(picture, TRUE, 95, "res.jpg");
  foundation_test::RegisterBinaryResource(61001, jpeg);
  foundation_test::RegisterBinaryResource(61002, "");
  // An empty resource and an id that was not registered here both give null.
  EXPECT_EQ(LoadJpegResource(61002), nullptr);
  EXPECT_EQ(LoadJpegResource(61003), nullptr);
  HBITMAP bitmap = LoadJpegResource(61001);
  ASSERT_NE(bitmap, nullptr);
  BITMAP info{};
  GetObjectW(bitmap, sizeof info, &info);
  EXPECT_EQ(info.bmWidth, 21);
  EXPECT_EQ(info.bmHeight, 13);
  // Read back top down as 24-bit BGR rows of 64 bytes.
  BITMAPINFO header{};
  // The negative height asks for the top row first, whatever order the bitmap itself keeps. A row
  // of 21 * 3 = 63 bytes is padded to 64.
  header.bmiHeader = {sizeof(BITMAPINFOHEADER), 21, -13, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  std::vector<BYTE> rows(64 * 13);
  HDC screen = GetDC(nullptr);
  EXPECT_EQ(GetDIBits(screen, bitmap, 0, 13, rows.data(), &header, DIB_RGB_COLORS), 13);
  ReleaseDC(nullptr, screen);
  DeleteObject(bitmap);
  const Rgb decoded = Decoded(jpeg);
  // The 2 - c turns BGR into RGB order. At x 1, y 1, c 0 the blue byte 67 of `rows` is held
  // against byte 68 of the packed picture.
  for (int y = 0; y < 13; ++y)
    for (int x = 0; x < 21; ++x)
      for (int c = 0; c < 3; ++c)
        ASSERT_EQ(rows[size_t(y) * 64 + x * 3 + c], static_cast<BYTE>(decoded.pixels[(size_t(y) * 21 + x) * 3 + 2 - c]))
            << x << "," << y;
}

TEST(RgbImageSteps, AlignRowsFlipAndSwap) {
  UINT stride = 0;
  const BYTE one[3] = {1, 2, 3};
  // One pixel takes 3 bytes, so the row gets one zero byte to reach a multiple of 4.
  std::unique_ptr<BYTE[]> aligned(MakeDwordAlignedRows(one, 1, 1, &stride));
  EXPECT_EQ(stride, 4u);
  EXPECT_EQ(std::vector<BYTE>(aligned.get(), aligned.get() + 4), (std::vector<BYTE>{1, 2, 3, 0}));
  // Four pixels take 12 bytes, already a multiple of 4, so the stride must not grow.
  const std::vector<BYTE> four(4 * 3 * 2, 7);
  aligned.reset(MakeDwordAlignedRows(four.data(), 4, 2, &stride));
  EXPECT_EQ(stride, 12u);
  EXPECT_EQ(MakeDwordAlignedRows(nullptr, 4, 2, &stride), nullptr);

  // With an odd number of rows the middle one stays where it is.
  std::vector<BYTE> rows = {1, 2, 3, 4, 5};  // five rows of one byte
  FlipRowsVertically(rows.data(), 1, 5);
  EXPECT_EQ(rows, (std::vector<BYTE>{5, 4, 3, 2, 1}));
  FlipRowsVertically(rows.data(), 1, 1);
  EXPECT_EQ(rows, (std::vector<BYTE>{5, 4, 3, 2, 1}));
  EXPECT_FALSE(FlipRowsVertically(nullptr, 1, 1));

  std::vector<BYTE> pixels = {1, 2, 3, 4, 5, 6};
  // The first and third byte of each pixel change places and the green stays.
  SwapRedBlue(pixels.data(), 2, 1);
  EXPECT_EQ(pixels, (std::vector<BYTE>{3, 2, 1, 6, 5, 4}));
}

}  // namespace
