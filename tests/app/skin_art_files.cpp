/*
 * Turns one piece of skin art into rows of COLORREF values, top row first. The file's bytes are
 * loaded whole, inflated when only the packed form is there, and then read as a BMP with three
 * bytes per pixel. A file that cannot be opened gives an empty string, which sends ReadArt on to
 * the packed form.
 */
#include "skin_art_files.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

namespace {

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

uint32_t Le32(const std::string& b, size_t at) {
  return uint8_t(b[at]) | uint8_t(b[at + 1]) << 8 | uint8_t(b[at + 2]) << 16 | uint32_t(uint8_t(b[at + 3])) << 24;
}

}  // namespace

ArtPicture ReadArt(unsigned id) {
  std::string bytes = FileBytes(std::string(PELKO_SKIN_ART_DIR) + "/" + std::to_string(id) + ".bmp");
  if (bytes.empty()) {
    const std::string packed = FileBytes(std::string(PELKO_SKIN_ART_DIR) + "/" + std::to_string(id) + ".bin");
    // The inflated size may be at most 1 MiB; length goes in as that capacity and comes back as
    // the real size.
    std::string inflated(1 << 20, '\0');
    uLongf length = inflated.size();
    EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(inflated.data()), &length,
                         reinterpret_cast<const Bytef*>(packed.data()), packed.size()),
              Z_OK)
        << id;
    inflated.resize(length);
    bytes = inflated;
  }
  ArtPicture picture;
  if (bytes.size() < 54) {
    ADD_FAILURE() << "no art file " << id;
    return picture;
  }
  const uint32_t offset = Le32(bytes, 10);
  picture.width = int(Le32(bytes, 18));
  picture.height = int(Le32(bytes, 22));
  // Stored rows are padded to a multiple of 4 bytes: a width of 5 needs 15 bytes and takes 16.
  const size_t stride = (size_t(picture.width) * 3 + 3) & ~size_t(3);
  for (int y = 0; y < picture.height; ++y) {
    // Rows are stored bottom first: with a height of 10, y = 0 reads stored row 9.
    const size_t row = offset + size_t(picture.height - 1 - y) * stride;
    for (int x = 0; x < picture.width; ++x) {
      const size_t p = row + size_t(x) * 3;
      picture.pixels.push_back(RGB(uint8_t(bytes[p + 2]), uint8_t(bytes[p + 1]), uint8_t(bytes[p])));
    }
  }
  return picture;
}

