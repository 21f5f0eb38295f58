// The in-process clipboard of the headless display: Windows' conversions
// between the text forms and between the picture forms, who may open it, and
// the readers of other programs' data.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <thread>

#include "display/clipboard_images.h"
#include "user/clipboard.h"

using namespace pelko::display;

namespace {

// Clipboard data has to be movable global memory. Once SetClipboardData accepts the handle the
// clipboard owns it, so the tests don't free it.
HGLOBAL Global(const void* bytes, size_t size) {
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, size);
  std::memcpy(GlobalLock(memory), bytes, size);
  GlobalUnlock(memory);
  return memory;
}

// Copies the whole block, terminator included, so the result stays usable after the clipboard is
// emptied. The exact comparisons below depend on GlobalSize giving the size that was asked for.
std::string Bytes(HANDLE memory) {
  const auto* p = static_cast<const char*>(GlobalLock(memory));
  std::string out(p, GlobalSize(memory));
  GlobalUnlock(memory);
  return out;
}

// Each test starts with the clipboard open on its own thread and empty, so nothing set by an
// earlier test can answer for it. A test that closes it must open it again before TearDown.
class Clipboard : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(OpenClipboard(nullptr));
    ASSERT_TRUE(EmptyClipboard());
  }
  void TearDown() override { CloseClipboard(); }
};

TEST_F(Clipboard, TextReadsInBothFormsWhicheverWasSet) {
  const std::u16string unicode = u"日本 TV";
  const char ansi[] = "\x93\xfa\x96\x7b TV";  // the same in code page 932
  // Five UTF-16 units and the terminator make 12 bytes; the CF_TEXT form read below has 8, its
  // terminator included.
  SetClipboardData(CF_UNICODETEXT, Global(unicode.c_str(), (unicode.size() + 1) * 2));
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_BITMAP));
  EXPECT_EQ(Bytes(GetClipboardData(CF_TEXT)), std::string(ansi, sizeof ansi));

  // Now the other direction. Without emptying first, the Unicode text set above could satisfy the
  // read.
  EmptyClipboard();
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_UNICODETEXT));
  SetClipboardData(CF_TEXT, Global(ansi, sizeof ansi));
  const auto* wide = static_cast<const char16_t*>(GlobalLock(GetClipboardData(CF_UNICODETEXT)));
  EXPECT_EQ(std::u16string(wide), unicode);
}

TEST_F(Clipboard, BitmapAndDibAreOnePicture) {
  constexpr int kWidth = 3, kHeight = 2;
  const uint32_t pixels[kWidth * kHeight] = {0x102030, 0x405060, 0x708090, 0xA0B0C0, 0xD0E0F0, 0x010203};
  BITMAPINFO info{};
  // The negative height means top row first, so pixels[0] is the top left corner. The same header
  // serves GetDIBits below, which keeps both arrays in one order.
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), kWidth, -kHeight, 1, 32, BI_RGB};
  HDC screen = GetDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, kWidth, kHeight);
  SetDIBits(screen, bitmap, 0, kHeight, pixels, &info, DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  // From here the bitmap belongs to the clipboard, so the test never deletes it.
  ASSERT_EQ(SetClipboardData(CF_BITMAP, bitmap), bitmap);
  EXPECT_EQ(GetClipboardData(CF_BITMAP), bitmap);  // the clipboard's own now

  // CF_DIB: 32 bits, bottom row first.
  const std::string dib = Bytes(GetClipboardData(CF_DIB));
  // 40 bytes of header and six pixels of 4 bytes: 64 in all, with no palette or masks between
  // them.
  ASSERT_EQ(dib.size(), sizeof(BITMAPINFOHEADER) + sizeof pixels);
  BITMAPINFOHEADER header;
  std::memcpy(&header, dib.data(), sizeof header);
  EXPECT_EQ(header.biWidth, kWidth);
  EXPECT_EQ(header.biHeight, kHeight);
  EXPECT_EQ(header.biBitCount, 32);
  uint32_t firstStored;
  std::memcpy(&firstStored, dib.data() + sizeof header, 4);
  // The first stored pixel is the left one of the bottom row, pixels[3] or 0xA0B0C0. The mask
  // drops the fourth byte, which carries no colour.
  EXPECT_EQ(firstStored & 0xFFFFFF, pixels[kWidth]);

  // A DIB set by the program reads back as a bitmap with its pixels.
  EmptyClipboard();
  // The string is a copy, so it outlives the emptying above. The bitmap read next can only have
  // been made from this DIB.
  SetClipboardData(CF_DIB, Global(dib.data(), dib.size()));
  HBITMAP made = static_cast<HBITMAP>(GetClipboardData(CF_BITMAP));
  ASSERT_NE(made, nullptr);
  uint32_t back[kWidth * kHeight] = {};
  screen = GetDC(nullptr);
  EXPECT_EQ(GetDIBits(screen, made, 0, kHeight, back, &info, DIB_RGB_COLORS), kHeight);
  ReleaseDC(nullptr, screen);
  for (int i = 0; i < kWidth * kHeight; ++i) EXPECT_EQ(back[i] & 0xFFFFFF, pixels[i]) << "pixel " << i;
}

TEST_F(Clipboard, OneThreadHasItOpenAndOnlyItChangesIt) {
  // Both start as true, so the checks fail unless the thread really stored a refusal.
  bool otherOpened = true, otherSet = true;
  DWORD otherError = 0;
  std::thread other([&] {
    otherOpened = OpenClipboard(nullptr);
    otherSet = SetClipboardData(CF_TEXT, Global("x", 2)) != nullptr;
    // The last error is kept per thread, so it has to be fetched here, right after the call that
    // failed.
    otherError = GetLastError();
  });
  // The thread writes plain variables, so they may be read only after the join.
  other.join();
  EXPECT_FALSE(otherOpened);
  EXPECT_FALSE(otherSet);
  EXPECT_EQ(otherError, ERROR_CLIPBOARD_NOT_OPEN);
  // The thread that had it open gets no exception: once closed, reading and emptying are refused
  // to it as well.
  CloseClipboard();
  EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_CLIPBOARD_NOT_OPEN);
  EXPECT_FALSE(EmptyClipboard());
  // Opened again so that TearDown has something to close.
  ASSERT_TRUE(OpenClipboard(nullptr));
}

// A 40-byte header followed by pixelBytes bytes of filler. Those bytes stand for everything after
// the header, so a palette or masks have to be counted in them.
std::vector<uint8_t> Dib(int32_t width, int32_t height, uint16_t bits, uint32_t compression, size_t pixelBytes,
                         uint32_t colorsUsed = 0) {
  std::vector<uint8_t> out(40);
  BITMAPINFOHEADER h{40, width, height, 1, bits, compression};
  h.biClrUsed = colorsUsed;
  std::memcpy(out.data(), &h, 40);
  out.resize(40 + pixelBytes, 0x55);
  return out;
}

// The line is that of the row in the table, printed on failure to lead back to it.
struct ForeignRow {
  const char* what;
  std::vector<uint8_t> data;
  bool decodes;
  int line;
};

TEST(ClipboardImport, ForeignPicturesAreCheckedBeforeDecoding) {
  // Rows are padded to four bytes: two 24-bit pixels take 6, stored as 8, so 2x2 needs 16 bytes
  // and 15 are too few. With no colour count an 8-bit picture has 256 palette entries, 1024 bytes,
  // where the row gives 4. One bit allows 2 colours, not 300. The 30000x30000 picture would need
  // 3,600,000,000 bytes, more than a signed 32-bit size holds.
  const std::vector<ForeignRow> rows = {
      {"2x2 24-bit", Dib(2, 2, 24, BI_RGB, 16), true, __LINE__},
      {"rows cut short", Dib(2, 2, 24, BI_RGB, 15), false, __LINE__},
      {"top-down 32-bit", Dib(2, -2, 32, BI_RGB, 16), true, __LINE__},
      {"bit fields without masks", Dib(1, 1, 32, BI_BITFIELDS, 0), false, __LINE__},
      {"8-bit without its palette", Dib(4, 1, 8, BI_RGB, 4), false, __LINE__},
      {"a palette larger than the bits allow", Dib(8, 1, 1, BI_RGB, 4 * 300, 300), false, __LINE__},
      {"zero width", Dib(0, 5, 24, BI_RGB, 64), false, __LINE__},
      {"wider than allowed", Dib(kMaxClipboardSide + 1, 1, 24, BI_RGB, 1 << 17), false, __LINE__},
      {"huge claimed size", Dib(30000, 30000, 32, BI_RGB, 64), false, __LINE__},
      {"compressed", Dib(2, 2, 8, 1, 64), false, __LINE__},
      {"header longer than the data", {0xFF, 0, 0, 0, 1, 0, 0, 0}, false, __LINE__},
      {"empty", {}, false, __LINE__},
  };
  for (const ForeignRow& r : rows) {
    // Only acceptance is checked here, not the decoded pixels.
    const std::optional<ClipboardImage> image = ImageFromPackedDib(r.data);
    EXPECT_EQ(image.has_value(), r.decodes) << r.what << " (row at line " << r.line << ")";
  }
}

TEST(ClipboardImport, PicturesAndTextSurviveTheirExchangeForms) {
  ClipboardImage image{3, 2, {0x102030, 0x405060, 0x708090, 0xA0B0C0, 0xD0E0F0, 0x010203}};
  const std::optional<ClipboardImage> fromPng = ImageFromPng(PngOf(image));
  ASSERT_TRUE(fromPng);
  // Compared without a mask, so the top byte of each pixel must come back as zero too.
  EXPECT_EQ(fromPng->pixels, image.pixels);
  const std::optional<ClipboardImage> fromBmp = ImageFromBmpFile(BmpFileOf(image));
  ASSERT_TRUE(fromBmp);
  EXPECT_EQ(fromBmp->pixels, image.pixels);
  std::vector<uint8_t> truncated = PngOf(image);
  // The first half keeps the start of the file intact, so the refusal must come from the missing
  // rest.
  truncated.resize(truncated.size() / 2);
  EXPECT_FALSE(ImageFromPng(truncated));
  std::vector<uint8_t> bmp = BmpFileOf(image);
  // This is the lowest byte of the four-byte pixel offset, which becomes at least 240 whatever the
  // other three hold.
  bmp[10] = 0xF0;  // pixels said to start past the end
  EXPECT_FALSE(ImageFromBmpFile(bmp));

  const char utf8[] = "チャンネル\0after";
  // The length leaves out only the literal's own terminator. The converter is given 21 bytes, with
  // a zero after the first 15, and must stop at that zero.
  EXPECT_EQ(TextFromUtf8({reinterpret_cast<const uint8_t*>(utf8), sizeof utf8 - 1}), u"チャンネル");
}

}  // namespace
