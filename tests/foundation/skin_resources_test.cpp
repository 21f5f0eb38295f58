// Packed skin bitmaps and packed data: the growing inflate buffer, and files
// whose headers do not match their bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>

#include "SkinResources.h"
#include "runtime_resources.h"

namespace {

using foundation_test::RegisterBinaryResource;
using foundation_test::ZlibPacked;

template <typename T>
void Put(std::string& bytes, size_t offset, T value) {
  // Copied bytewise because fields such as those at offsets 2 and 10 are not aligned for their
  // type. The string must already reach past the field.
  std::memcpy(&bytes[offset], &value, sizeof value);
}

// A 24-bit bottom-up BMP file; the first `noisy` bytes of its pixel rows are
// random, the rest a pattern that packs well.
std::string BmpFile(int width, int height, size_t noisy = 0) {
  // Rows are padded to a multiple of 4 bytes: a width of 5 needs 15 and takes 16.
  const size_t stride = (size_t(width) * 3 + 3) & ~size_t(3);
  const size_t imageBytes = stride * height;
  std::string file(54 + imageBytes, '\0');
  file[0] = 'B';
  file[1] = 'M';
  Put<uint32_t>(file, 2, static_cast<uint32_t>(file.size()));
  Put<uint32_t>(file, 10, 54);
  Put<uint32_t>(file, 14, 40);
  Put<int32_t>(file, 18, width);
  Put<int32_t>(file, 22, height);
  Put<uint16_t>(file, 26, 1);
  Put<uint16_t>(file, 28, 24);
  Put<uint32_t>(file, 34, static_cast<uint32_t>(imageBytes));
  // The fixed seed gives the same bytes in every run, and so the same packing ratios.
  std::mt19937 random(7);
  // Past the noisy part, white and black pixels alternate along each row.
  for (size_t i = 0; i < imageBytes; ++i)
    file[54 + i] = static_cast<char>(i < noisy ? random() : (i % stride) / 3 % 2 ? 0xFF : 0x00);
  return file;
}

// A BMP whose zlib stream inflates to between lowRatio and highRatio times its size.
std::string PackedAtRatio(double lowRatio, double highRatio, std::string* file) {
  // More random bytes pack worse, so the ratio tends to fall as noisy grows; the first file inside
  // the window is taken. If none fits, the test fails and the result is empty.
  for (size_t noisy = 0; noisy < 64 * 64 * 3; noisy += 16) {
    *file = BmpFile(64, 64, noisy);
    const std::string packed = ZlibPacked(*file);
    const double ratio = double(file->size()) / double(packed.size());
    if (ratio > lowRatio && ratio <= highRatio) return packed;
  }
  ADD_FAILURE() << "no fixture at that ratio";
  return {};
}

// GetObjectW fills a whole DIBSECTION only for a DIB section, so another kind of bitmap, or null,
// gives an empty string. The bytes include the row padding.
std::string DibBits(HBITMAP bitmap) {
  DIBSECTION section{};
  if (GetObjectW(bitmap, sizeof section, &section) != sizeof section) return {};
  return std::string(static_cast<const char*>(section.dsBm.bmBits),
                     size_t(section.dsBm.bmWidthBytes) * section.dsBm.bmHeight);
}

// At a ratio of 9 to 11 both loaders must succeed; at 12.5 to 14 LoadCompressedResource must give
// null while LoadSkinBitmap still loads the picture.
TEST(SkinResources, TheInflateBufferGrowsThreeTimesForDataWithoutLimitForBitmaps) {
  std::string tenFile, thirteenFile;
  RegisterBinaryResource(60001, PackedAtRatio(9, 11, &tenFile));
  RegisterBinaryResource(60002, PackedAtRatio(12.5, 14, &thirteenFile));
  HDC screen = GetDC(nullptr);
  for (const auto& [id, file, dataLoads] :
       {std::tuple{60001u, tenFile, true}, std::tuple{60002u, thirteenFile, false}}) {
    SCOPED_TRACE(id);
    // A marker value: a load that fails must leave it untouched.
    DWORD length = 12345;
    std::unique_ptr<BYTE[]> data(LoadCompressedResource(id, &length));
    if (dataLoads) {
      ASSERT_NE(data, nullptr);
      EXPECT_EQ(length, file.size());
      EXPECT_EQ(std::memcmp(data.get(), file.data(), file.size()), 0);
    } else {
      EXPECT_EQ(data, nullptr);
      EXPECT_EQ(length, 12345u);
    }
    HBITMAP bitmap = LoadSkinBitmap(screen, id);
    ASSERT_NE(bitmap, nullptr);
    // The rows after the 54 header bytes are compared as stored, so the DIB has to keep their
    // bottom-up order.
    EXPECT_EQ(DibBits(bitmap), file.substr(54));
    DeleteObject(bitmap);
  }
  ReleaseDC(nullptr, screen);
}

struct DamagedRow {
  const char* name;
  std::string file;
  bool loads;
  int line;
};

// Works on its own copy, so the good file stays whole for the next row.
std::string Patched(std::string file, size_t offset, uint32_t value) {
  Put<uint32_t>(file, offset, value);
  return file;
}

TEST(SkinResources, BitmapsWhoseRowsDoNotFitTheFileOrTheDibAreRefused) {
  const std::string good = BmpFile(5, 3);  // rows of 16 bytes, 48 in all
  std::string eightBit = good.substr(0, 54);
  // The file ends right after its header, so the colour table that 8 bits per pixel call for is
  // not there.
  Put<uint16_t>(eightBit, 28, 8);
  // The good file has 102 bytes, with its rows at 54. An image size of 52 would end at 106, and
  // rows starting at 60 would end at 108. With 16 bytes added, a size of 64 fits the file exactly
  // but not the 48 bytes of the DIB. The offset 0xFFFFFFF0 plus 48 would wrap to 32 in 32-bit
  // arithmetic and seem to fit.
  const DamagedRow rows[] = {
      {"as made", good, true, __LINE__},
      {"image size left 0", Patched(good, 34, 0), true, __LINE__},
      {"image size past the file's end", Patched(good, 34, 52), false, __LINE__},
      {"image size larger than the DIB", Patched(good + std::string(16, 'x'), 34, 64), false, __LINE__},
      {"pixel offset past the end", Patched(good, 10, 0xFFFFFFF0u), false, __LINE__},
      {"rows start too late", Patched(good, 10, 60), false, __LINE__},
      {"header cut short", good.substr(0, 40), false, __LINE__},
      {"header size past the end", Patched(good, 14, 4000), false, __LINE__},
      {"colour table missing", eightBit, false, __LINE__},
      {"no width", Patched(good, 18, 0), false, __LINE__},
  };
  HDC screen = GetDC(nullptr);
  UINT id = 60100;
  for (const DamagedRow& row : rows) {
    SCOPED_TRACE(testing::Message() << row.name << " (line " << row.line << ")");
    RegisterBinaryResource(++id, ZlibPacked(row.file));
    HBITMAP bitmap = LoadSkinBitmap(screen, id);
    EXPECT_EQ(bitmap != nullptr, row.loads);
    if (bitmap != nullptr) {
      // Also holds for the file whose image size is 0: all 48 bytes must arrive.
      EXPECT_EQ(DibBits(bitmap), good.substr(54));
    }
    DeleteObject(bitmap);
  }
  ReleaseDC(nullptr, screen);
}

TEST(SkinResources, MissingEmptyOrUnpackableResourcesGiveNull) {
  RegisterBinaryResource(60201, "");
  RegisterBinaryResource(60202, BmpFile(4, 4));  // not packed
  RegisterBinaryResource(60203, ZlibPacked(BmpFile(4, 4)).substr(0, 20));
  HDC screen = GetDC(nullptr);
  // 60200 is not registered here. The last two ids hold bytes that can be locked but not unpacked,
  // hence the comparison with 60202.
  for (UINT id : {60200u, 60201u, 60202u, 60203u}) {
    SCOPED_TRACE(id);
    DWORD size = 77;
    EXPECT_EQ(LoadSkinBitmap(screen, id), nullptr);
    EXPECT_EQ(LoadCompressedResource(id, &size), nullptr);
    EXPECT_EQ(size, 77u);
    EXPECT_EQ(LockResourceData(id, u"BINARY", &size) != nullptr, id >= 60202);
  }
  ReleaseDC(nullptr, screen);
  DWORD size = 0;
  // The type name matches in either case and leads to the same address; the size may be left out
  // by passing null.
  EXPECT_EQ(LockResourceData(60202, u"BINARY", &size), LockResourceData(60202, u"binary", nullptr));
  EXPECT_EQ(size, BmpFile(4, 4).size());
}

}  // namespace
