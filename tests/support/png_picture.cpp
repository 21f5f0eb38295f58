#include "png_picture.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// The simplified reader turns every colour type into the one asked for.
std::optional<PngPicture> FinishRead(png_image& image) {
  image.format = PNG_FORMAT_BGRA;
  PngPicture picture;
  picture.pixels.resize(static_cast<size_t>(image.width) * image.height);
  if (!png_image_finish_read(&image, nullptr, picture.pixels.data(), 0, nullptr)) return std::nullopt;
  picture.width = static_cast<int>(image.width);
  picture.height = static_cast<int>(image.height);
  return picture;
}

struct FileCloser {
  void operator()(FILE* file) const { std::fclose(file); }
};

// A jump back from libpng runs no destructors, so the row is made by the
// caller before its setjmp; nothing this changes is kept across the jump.
void WriteImage(png_structp png, png_infop info, const PngPicture& picture, PngChannels channels,
                std::vector<png_byte>& row) {
  const bool alpha = channels == PngChannels::kRgba;
  const size_t step = alpha ? 4 : 3;
  png_set_IHDR(png, info, picture.width, picture.height, 8, alpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  row.resize(static_cast<size_t>(picture.width) * step);
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      const uint32_t p = picture.At(x, y);
      png_byte* out = &row[x * step];
      out[0] = (p >> 16) & 0xFF;
      out[1] = (p >> 8) & 0xFF;
      out[2] = p & 0xFF;
      if (alpha) out[3] = p >> 24;
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
}

}  // namespace

std::optional<PngPicture> ReadPng(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return std::nullopt;
  return FinishRead(image);
}

std::optional<PngPicture> DecodePng(const std::string& bytes) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return std::nullopt;
  return FinishRead(image);
}

// Written row by row rather than through the simplified writer, which adds an
// sRGB chunk: the files stay those the display layer's own writer makes.
bool WritePng(const std::string& path, const PngPicture& picture, PngChannels channels) {
  if (picture.pixels.empty()) return false;
  const std::unique_ptr<FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
  if (!file) return false;
  std::vector<png_byte> row;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file.get());
  WriteImage(png, info, picture, channels, row);
  png_destroy_write_struct(&png, &info);
  return true;
}

int DifferingPixels(const PngPicture& a, const PngPicture& b, int tolerance) {
  int differing = 0;
  for (size_t i = 0; i < a.pixels.size() && i < b.pixels.size(); ++i)
    for (int shift = 0; shift < 32; shift += 8)
      if (std::abs(static_cast<int>((a.pixels[i] >> shift) & 0xFF) - static_cast<int>((b.pixels[i] >> shift) & 0xFF)) >
          tolerance) {
        ++differing;
        break;
      }
  return differing;
}
