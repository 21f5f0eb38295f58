// Snapshots from the decoded picture: BMP files laid out byte for byte,
// JPEG files, the clipboard, names and numbers, failures with their status
// codes, the events that report them, and no overlay in what is grabbed.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "ColorSpace.h"
#include "DecoderEvents.h"
#include "OutputFormat.h"
#include "TcolorConverter.h"
#include "TimgFilterGrab.h"
#include "decoded_streams.h"
#include "filter_fixture.h"
#include "paths/pathmap.h"
#include "test_support.h"

namespace {

#define ROW __LINE__

constexpr REFERENCE_TIME kFrame = 666666;

// A file that cannot be opened gives an empty vector, not an error, so callers compare the size
// before they look at the bytes.
std::vector<BYTE> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<BYTE>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The converter's picture in a 24-bit layout, top row first.
std::vector<BYTE> ConverterRgb24(const Bytes& yuv, uint32_t csp) {
  std::vector<BYTE> out(320 * 180 * 3);
  const PictureAdjustCoeffs neutral = PictureAdjustCoeffs::neutral();
  TcolorConverter converter(nullptr, 320, 180, &neutral);
  const uint8_t* src[3] = {yuv.data(), yuv.data() + 320 * 180, yuv.data() + 320 * 180 * 5 / 4};
  const ptrdiff_t srcStrides[3] = {320, 160, 160};
  uint8_t* dst[3] = {out.data(), nullptr, nullptr};
  const ptrdiff_t dstStrides[3] = {320 * 3, 0, 0};
  converter.convert(CSP_420P, src, srcStrides, 180, csp, dst, dstStrides);
  return out;
}

// Peak signal-to-noise ratio in dB, from the mean squared difference of the bytes. Equal inputs
// divide by zero in floating point and give infinity, which still passes a lower bound. The loop
// runs over the size of a, so b must be at least as long.
double Psnr(const std::vector<BYTE>& a, const std::vector<BYTE>& b) {
  double sum = 0;
  for (size_t i = 0; i < a.size(); ++i) sum += (double(a[i]) - b[i]) * (double(a[i]) - b[i]);
  return 10 * std::log10(255.0 * 255.0 / (sum / double(a.size())));
}

// The -1 values mean that no event was found; 0 would not do, since a param2 of 0 reports success.
struct SnapshotEvent {
  LONG_PTR param1 = -1, param2 = -1;
};

class Snapshots : public ::testing::Test {
 protected:
  // Each test starts with an empty folder, a running graph and picture 0 already delivered. The
  // folder name does not depend on the test, so what an earlier one left must be removed first for
  // the file count to be right. Messages and events are drained last, so that a test counts those
  // it caused itself. A failed ASSERT here keeps the test body from running.
  void SetUp() override {
    window = MainWindowForSnapshots();
    folderNative = TempPath("snapshots-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    std::filesystem::remove_all(folderNative);
    std::filesystem::create_directories(folderNative);
    folder = PelkoFromNativePath(folderNative);
    graph = std::make_unique<DecoderGraph>(H264Type(320, 192));
    ASSERT_EQ(graph->ConnectInput(), S_OK);
    const CMediaType rgb = VideoType(MEDIASUBTYPE_RGB32, 320, 180, 32);
    ASSERT_EQ(graph->ConnectOutput(&rgb), S_OK);
    ASSERT_EQ(graph->quarn->CreateOverlay(), S_OK);
    ASSERT_EQ(graph->g.control->Run(), S_OK);
    ASSERT_EQ(Send(0), S_OK);
    PendingMessages(window, WM_SNAPSHOT_SAVED);
    graph->g.PendingEvents();
  }
  // The index picks the access unit and also sets its time, so picture n starts at n * kFrame.
  // SetUp has sent 0; tests go on from 1 in order, because later H.264 units may refer to earlier
  // pictures.
  HRESULT Send(size_t index) {
    const AccessUnit& u = GeneratorStream(2).units[index];
    CUnitSource::Unit unit{u.data, true, REFERENCE_TIME(index) * kFrame, REFERENCE_TIME(index + 1) * kFrame, u.idr};
    return graph->source->Send(unit);
  }
  // Empties the event queue without waiting and keeps the last snapshot result. Other events are
  // thrown away, and a second call finds nothing unless a new snapshot was reported in between.
  // Each event taken is freed, as its parameters may own resources.
  SnapshotEvent LastSnapshotEvent() {
    SnapshotEvent found;
    long code;
    LONG_PTR p1, p2;
    while (SUCCEEDED(graph->g.events->GetEvent(&code, &p1, &p2, 0))) {
      if (code == EC_SNAPSHOT_RESULT) found = {p1, p2};
      graph->g.events->FreeEventParams(code, p1, p2);
    }
    return found;
  }
  // Decoded by ffmpeg on first use and then shared by the tests, which gives a reference that does
  // not come from the decoder under test. Picture i belongs to Send(i).
  static const std::vector<Bytes>& Pictures() {
    static const std::vector<Bytes> pictures = FfmpegPictures(GeneratorStream(2));
    return pictures;
  }
  std::string NativeFile(const std::string& name) const { return folderNative + "/" + name; }

  HWND window = nullptr;
  // The same folder in two notations: this one for the test's own file access and for ffmpeg, the
  // other for the paths passed to Snapshot.
  std::string folderNative;
  std::u16string folder;
  std::unique_ptr<DecoderGraph> graph;
};

TEST_F(Snapshots, BmpFileLaidOutByteForByte) {
  ASSERT_EQ(graph->quarn->Snapshot(folder.c_str(), u"cap", SNAPSHOT_GIVEN_NUMBER, SNAPSHOT_BMP, 7, 0, TRUE, 0), S_OK);
  const std::vector<BYTE> file = ReadAll(NativeFile("cap_007.bmp"));
  // 14 bytes of file header and 12 of the old core header, then 172800 bytes of pixels. A row of
  // 960 bytes is already a multiple of 4, so no padding is added.
  ASSERT_EQ(file.size(), 26u + 320 * 180 * 3);
  // Little-endian fields: the file size 172826 is 1A A3 02 00, the pixels start at 26, the info
  // header is 12 long, and 0x40, 0x01 is the width 320.
  const BYTE header[26] = {'B', 'M', BYTE(file.size()), BYTE(file.size() >> 8), BYTE(file.size() >> 16), 0, 0, 0, 0, 0,
                           26,  0,   0, 0, 12, 0, 0, 0, 0x40, 0x01, 180, 0, 1, 0, 24, 0};
  EXPECT_TRUE(std::equal(header, header + 26, file.begin()));
  // Rows bottom first, B, G, R.
  const std::vector<BYTE> bgr = ConverterRgb24(Pictures()[0], CSP_RGB24);
  // Row 0 of the file is picture row 179, found at byte 179 * 960 of the converter's output.
  for (int y = 0; y < 180; ++y)
    ASSERT_TRUE(std::equal(bgr.begin() + (179 - y) * 960, bgr.begin() + (180 - y) * 960, file.begin() + 26 + y * 960))
        << "row " << y;
  // ffmpeg reads the picture the converter made.
  const std::string rgb = RunCommand("ffmpeg -v error -i " + NativeFile("cap_007.bmp") + " -f rawvideo -pix_fmt rgb24 -");
  EXPECT_EQ(std::vector<BYTE>(rgb.begin(), rgb.end()), ConverterRgb24(Pictures()[0], CSP_BGR24));
  const SnapshotEvent e = LastSnapshotEvent();
  // The high word holds the mode; the low word is 1 when the snapshot was made and 0 when it
  // failed.
  EXPECT_EQ(e.param1, (SNAPSHOT_GIVEN_NUMBER << 16) | 1);
  EXPECT_EQ(e.param2, 0);
  EXPECT_EQ(PendingMessages(window, WM_SNAPSHOT_SAVED), 1);
}

TEST_F(Snapshots, JpegFileReadsBackCloseToThePicture) {
  ASSERT_EQ(graph->quarn->Snapshot(folder.c_str(), u"cap", SNAPSHOT_GIVEN_NUMBER, SNAPSHOT_JPEG, 12, 0, TRUE, 0), S_OK);
  const std::string rgb = RunCommand("ffmpeg -v error -i " + NativeFile("cap_012.jpg") + " -f rawvideo -pix_fmt rgb24 -");
  // Must stop the test on a mismatch, since Psnr reads both vectors up to the size of the first.
  ASSERT_EQ(rgb.size(), size_t(320 * 180 * 3));
  const double psnr = Psnr(std::vector<BYTE>(rgb.begin(), rgb.end()), ConverterRgb24(Pictures()[0], CSP_BGR24));
  // JPEG is lossy, so equality cannot be asked for. 30 dB allows a mean squared error of 65025 /
  // 1000, about 65, or roughly 8 steps per byte.
  EXPECT_GE(psnr, 30.0);
  EXPECT_EQ(LastSnapshotEvent().param1, (SNAPSHOT_GIVEN_NUMBER << 16) | 1);
  EXPECT_EQ(PendingMessages(window, WM_SNAPSHOT_SAVED), 1);
}

// The loop uses one graph and picture 0, whose start is 0; in frame number mode the 99 passed in
// is therefore ignored and the file is cap_000. Number range mode takes number 0 of 5 but refuses
// 10 of 2. A param2 starting with 0xB carries a system error code in its low 16 bits, here 123 for
// names that are refused.
TEST_F(Snapshots, NamesNumbersAndFailures) {
  struct Case {
    int line;
    const char16_t* prefix;
    int mode;
    int format;
    int number;
    int count;
    const char* file;      // written, or null
    LONG_PTR param1;
    LONG_PTR param2;
  };
  // The picture's frame number: its start over the decoder's frame time.
  const Case cases[] = {
      {ROW, u"cap", SNAPSHOT_GIVEN_NUMBER, SNAPSHOT_BMP, 7, 0, "cap_007.bmp", 0x10001, 0},
      {ROW, u"StationA", SNAPSHOT_GIVEN_NUMBER, SNAPSHOT_BMP, 1234, 0, "StationA_1234.bmp", 0x10001, 0},
      {ROW, u"cap", SNAPSHOT_FRAME_NUMBER, SNAPSHOT_BMP, 99, 0, "cap_000.bmp", 0x00001, 0},
      {ROW, u"range", SNAPSHOT_NUMBER_RANGE, SNAPSHOT_BMP, 0, 5, "range_000.bmp", 0x20001, 0},
      {ROW, u"range", SNAPSHOT_NUMBER_RANGE, SNAPSHOT_BMP, 10, 2, nullptr, 0x20000, LONG_PTR(0xA0000016)},
      {ROW, u"cap", 5, SNAPSHOT_BMP, 1, 0, nullptr, 0x50000, LONG_PTR(0xA0000010)},
      {ROW, u"cap", SNAPSHOT_GIVEN_NUMBER, 2, 1, 0, nullptr, 0x10000, LONG_PTR(0xA0000011)},
      // Station names come from the broadcast: none may lead out of the folder.
      {ROW, u"..\\outside", SNAPSHOT_GIVEN_NUMBER, SNAPSHOT_BMP, 1, 0, nullptr, 0x10000, LONG_PTR(0xB0000000 | 123)},
      {ROW, u"sub/name", SNAPSHOT_GIVEN_NUMBER, SNAPSHOT_BMP, 1, 0, nullptr, 0x10000, LONG_PTR(0xB0000000 | 123)},
      {ROW, u"C:name", SNAPSHOT_GIVEN_NUMBER, SNAPSHOT_BMP, 1, 0, nullptr, 0x10000, LONG_PTR(0xB0000000 | 123)},
      {ROW, u"a..b", SNAPSHOT_GIVEN_NUMBER, SNAPSHOT_BMP, 1, 0, nullptr, 0x10000, LONG_PTR(0xB0000000 | 123)},
  };
  for (const Case& c : cases) {
    // S_OK also for the rows that fail: the outcome is told by the event alone, and the window
    // message is expected just for a written file.
    ASSERT_EQ(graph->quarn->Snapshot(folder.c_str(), c.prefix, c.mode, c.format, c.number, c.count, TRUE, 0), S_OK);
    const SnapshotEvent e = LastSnapshotEvent();
    EXPECT_EQ(e.param1, c.param1) << "line " << c.line;
    EXPECT_EQ(e.param2, c.param2) << "line " << c.line;
    EXPECT_EQ(PendingMessages(window, WM_SNAPSHOT_SAVED), c.file ? 1 : 0) << "line " << c.line;
    if (c.file) {
      EXPECT_TRUE(std::filesystem::exists(NativeFile(c.file))) << "line " << c.line;
    }
  }
  // Nothing but the files named above was written, inside or beside the folder.
  size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folderNative)) files += entry.is_regular_file();
  // The rows with a file name: cap_007, StationA_1234, cap_000 and range_000.
  EXPECT_EQ(files, 4u);
  EXPECT_FALSE(std::filesystem::exists(folderNative + "/../outside_001.bmp"));
  // A folder that does not exist: the system's error in the status.
  const std::u16string missing = folder + u"\\missing";
  ASSERT_EQ(graph->quarn->Snapshot(missing.c_str(), u"cap", SNAPSHOT_GIVEN_NUMBER, SNAPSHOT_BMP, 1, 0, TRUE, 0), S_OK);
  const SnapshotEvent e = LastSnapshotEvent();
  EXPECT_EQ(e.param1, 0x10000);
  // The exact system error is left open: the upper bits must match, and the low 16 must merely not
  // be 0.
  EXPECT_EQ(e.param2 & ~LONG_PTR(0xFFFF), LONG_PTR(0xB0000000));
  EXPECT_NE(e.param2 & 0xFFFF, 0);
}

// Calls the path function directly, without a graph. The digits are a minimum width, so 1000 with
// 3 digits stays whole, and a folder that already ends in a backslash gets no second one. An empty
// path means that the prefix was refused.
TEST(SnapshotNames, FolderPrefixDigitsAndNumber) {
  struct Case {
    int line;
    const char16_t* folder;
    const char16_t* prefix;
    int digits;
    int number;
    const char16_t* extension;
    const char16_t* path;
  };
  const Case cases[] = {
      {ROW, u"C:\\snap", u"cap", 3, 7, u"bmp", u"C:\\snap\\cap_007.bmp"},
      {ROW, u"C:\\snap\\", u"cap", 3, 7, u"jpg", u"C:\\snap\\cap_007.jpg"},
      {ROW, u"D:\\Cap\\StationA", u"StationA", 3, 1000, u"bmp", u"D:\\Cap\\StationA\\StationA_1000.bmp"},
      {ROW, u"C:\\snap", u"cap", 5, 42, u"bmp", u"C:\\snap\\cap_00042.bmp"},
      {ROW, u"C:\\snap", u"..", 3, 1, u"bmp", u""},
      {ROW, u"C:\\snap", u"x\\..\\..\\y", 3, 1, u"bmp", u""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(std::u16string(snapshotPath(c.folder, c.prefix, c.digits, c.number, c.extension)), c.path)
        << "line " << c.line;
}

TEST_F(Snapshots, ClipboardHoldsThePictureAsABitmap) {
  ASSERT_EQ(graph->quarn->Snapshot(nullptr, nullptr, SNAPSHOT_CLIPBOARD, SNAPSHOT_BMP, 0, 0, TRUE, 0), S_OK);
  EXPECT_EQ(LastSnapshotEvent().param1, (SNAPSHOT_CLIPBOARD << 16) | 1);
  ASSERT_TRUE(OpenClipboard(nullptr));
  // The handle stays the clipboard's property, so the test must not delete it.
  HBITMAP bitmap = static_cast<HBITMAP>(GetClipboardData(CF_BITMAP));
  ASSERT_NE(bitmap, nullptr);
  BITMAPINFO info{};
  // A positive height asks for the rows bottom first, which is why the comparison below turns them
  // round.
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), 320, 180, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  std::vector<BYTE> bits(320 * 180 * 3);
  HDC screen = GetDC(nullptr);
  EXPECT_EQ(GetDIBits(screen, bitmap, 0, 180, bits.data(), &info, DIB_RGB_COLORS), 180);
  ReleaseDC(nullptr, screen);
  // Closed before the next Snapshot call, which could not open the clipboard while the test holds
  // it.
  CloseClipboard();
  const std::vector<BYTE> bgr = ConverterRgb24(Pictures()[0], CSP_RGB24);
  for (int y = 0; y < 180; ++y)
    ASSERT_TRUE(std::equal(bgr.begin() + (179 - y) * 960, bgr.begin() + (180 - y) * 960, bits.begin() + y * 960))
        << "row " << y;
  // A JPEG cannot go there: reported as done, the clipboard keeps its bitmap.
  ASSERT_EQ(graph->quarn->Snapshot(nullptr, nullptr, SNAPSHOT_CLIPBOARD, SNAPSHOT_JPEG, 0, 0, TRUE, 0), S_OK);
  EXPECT_EQ(LastSnapshotEvent().param1, (SNAPSHOT_CLIPBOARD << 16) | 1);
  ASSERT_TRUE(OpenClipboard(nullptr));
  EXPECT_EQ(GetClipboardData(CF_BITMAP), bitmap);
  CloseClipboard();
}

// One request waits for the next picture at a time: a second one is refused
// and leaves the first its folder and number; a grab at once serves the
// waiting one first, so that each request taken writes its own file.
TEST_F(Snapshots, OneRequestWaitsForTheNextPictureAndTheOthersAreRefused) {
  ASSERT_EQ(graph->quarn->Snapshot(folder.c_str(), u"wait", SNAPSHOT_GIVEN_NUMBER, SNAPSHOT_BMP, 1, 0, FALSE, 0), S_OK);
  EXPECT_EQ(graph->quarn->Snapshot(folder.c_str(), u"wait", SNAPSHOT_GIVEN_NUMBER, SNAPSHOT_BMP, 2, 0, FALSE, 0),
            S_FALSE);
  // The waiting place is shared by all modes, so a clipboard request is refused as well, though it
  // needs no file.
  EXPECT_EQ(graph->quarn->Snapshot(nullptr, nullptr, SNAPSHOT_CLIPBOARD, SNAPSHOT_BMP, 0, 0, FALSE, 0), S_FALSE);
  ASSERT_EQ(Send(1), S_OK);
  EXPECT_EQ(PendingMessages(window, WM_SNAPSHOT_SAVED), 1);
  EXPECT_EQ(LastSnapshotEvent().param1, (SNAPSHOT_GIVEN_NUMBER << 16) | 1);
  EXPECT_EQ(ReadAll(NativeFile("wait_001.bmp")).size(), 26u + 320 * 180 * 3);
  EXPECT_FALSE(std::filesystem::exists(NativeFile("wait_002.bmp")));
  // Taken again once the picture came.
  ASSERT_EQ(graph->quarn->Snapshot(folder.c_str(), u"wait", SNAPSHOT_GIVEN_NUMBER, SNAPSHOT_BMP, 2, 0, FALSE, 0), S_OK);
  // A grab at once (the player's while paused) writes the waiting request's file, then its own.
  ASSERT_EQ(graph->quarn->Snapshot(folder.c_str(), u"now", SNAPSHOT_GIVEN_NUMBER, SNAPSHOT_BMP, 3, 0, TRUE, 0), S_OK);
  // Two messages from one call: one for the waiting wait_002 and one for now_003.
  EXPECT_EQ(PendingMessages(window, WM_SNAPSHOT_SAVED), 2);
  EXPECT_EQ(ReadAll(NativeFile("wait_002.bmp")).size(), 26u + 320 * 180 * 3);
  EXPECT_EQ(ReadAll(NativeFile("now_003.bmp")).size(), 26u + 320 * 180 * 3);
  ASSERT_EQ(Send(2), S_OK);
  EXPECT_EQ(PendingMessages(window, WM_SNAPSHOT_SAVED), 0) << "nothing left waiting";
}

TEST_F(Snapshots, GrabbedPictureAndItsFrameCarryNoOverlay) {
  OsdStyle style;
  style.fontSize = 24;
  style.color = 0xFFFFFF;
  style.topMargin = 10;
  ASSERT_EQ(graph->quarn->SetOsdStyle(&style), S_OK);
  ASSERT_EQ(graph->quarn->SetOsdText(u"CH 21", FALSE), S_OK);
  // Picture 1 must not be sent before the text is drawn, or the first recorded frame could come
  // out plain and fail the comparison below.
  ASSERT_TRUE(WaitForOsd(*graph));
  // Drops what was recorded so far, picture 0 included, so that got[0], got[1] and got[2] are
  // pictures 1, 2 and 3.
  graph->sink->ClearRecord();
  ASSERT_EQ(Send(1), S_OK);  // with the OSD
  ASSERT_EQ(graph->quarn->Snapshot(folder.c_str(), u"grab", SNAPSHOT_GIVEN_NUMBER, SNAPSHOT_BMP, 1, 0, FALSE, 0), S_OK);
  EXPECT_EQ(PendingMessages(window, WM_SNAPSHOT_SAVED), 0);  // taken at the next picture
  ASSERT_EQ(Send(2), S_OK);  // grabbed, without the OSD
  ASSERT_EQ(Send(3), S_OK);  // with the OSD again
  const std::vector<RecordedSample> got = graph->sink->Samples();
  // The grabbed picture is still delivered downstream; it just goes without the OSD.
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(PendingMessages(window, WM_SNAPSHOT_SAVED), 1);
  EXPECT_EQ(LastSnapshotEvent().param1, (SNAPSHOT_GIVEN_NUMBER << 16) | 1);
  // The grabbed frame is the plain picture; the others differ from theirs.
  auto plain = [](size_t i) {
    // Turns the converter's picture into the sink's layout, bottom row first with 4 bytes a pixel:
    // the top left pixel lands at byte 179 * 320 * 4 = 229120. The fourth byte stays 0 and has no
    // meaning here.
    std::vector<BYTE> rgb32(320 * 180 * 4);
    const std::vector<BYTE> bgr = ConverterRgb24(Pictures()[i], CSP_RGB24);
    for (int y = 0; y < 180; ++y)
      for (int x = 0; x < 320; ++x)
        for (int c = 0; c < 3; ++c) rgb32[size_t(((179 - y) * 320 + x) * 4 + c)] = bgr[size_t((y * 320 + x) * 3 + c)];
    return rgb32;
  };
  // Skips the fourth byte of each pixel, which plain() does not fill in, and stops at the first
  // difference.
  auto rgbDiffers = [](const std::vector<BYTE>& a, const std::vector<BYTE>& b) {
    for (size_t p = 0; p < a.size(); p += 4)
      if (a[p] != b[p] || a[p + 1] != b[p + 1] || a[p + 2] != b[p + 2]) return true;
    return false;
  };
  EXPECT_TRUE(rgbDiffers(got[0].bytes, plain(1)));
  EXPECT_FALSE(rgbDiffers(got[1].bytes, plain(2)));
  EXPECT_TRUE(rgbDiffers(got[2].bytes, plain(3)));
  // The file and the delivered frame must both show picture 2, the first one sent after the
  // request, not picture 1 that was current when it was made.
  const std::vector<BYTE> file = ReadAll(NativeFile("grab_001.bmp"));
  ASSERT_EQ(file.size(), 26u + 320 * 180 * 3);
  const std::vector<BYTE> bgr = ConverterRgb24(Pictures()[2], CSP_RGB24);
  for (int y = 0; y < 180; ++y)
    ASSERT_TRUE(std::equal(bgr.begin() + (179 - y) * 960, bgr.begin() + (180 - y) * 960, file.begin() + 26 + y * 960))
        << "row " << y;
  // Kept for looking at by eye; nothing is checked on it. The last frame is used because it
  // carries the OSD.
  SaveRgb32Png(ArtifactPath("osd-frame.png"), got[2].bytes.data(), 320, 180);
}

}  // namespace
