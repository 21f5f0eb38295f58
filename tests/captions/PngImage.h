// 32-bit pictures (0xAARRGGBB words, top row first) to and from PNG files,
// for the golden images of the caption tests.
#pragma once

#include <png.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Row y starts at index y * width, with no padding between rows. Nothing here ties the length of
// pixels to width and height, so code that fills the struct by hand must keep it at width *
// height.
struct PngImage {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;

  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

inline bool WritePng(const std::string& path, const PngImage& image) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports an error by jumping back to this point with a nonzero result, so one cleanup
  // block serves each libpng call below. It has to stand before the first of them.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<png_byte> row(static_cast<size_t>(image.width) * 4);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const uint32_t p = image.At(x, y);
      // PNG wants the bytes in the order R, G, B, A, whatever the machine's byte order: 0x80FF4020
      // is written as FF 40 20 80.
      row[4 * x] = (p >> 16) & 0xFF;
      row[4 * x + 1] = (p >> 8) & 0xFF;
      row[4 * x + 2] = p & 0xFF;
      row[4 * x + 3] = p >> 24;
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(file);
  return true;
}

inline bool ReadPng(const std::string& path, PngImage* image) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  png_read_info(png, info);
  // Only the format WritePng produces is accepted. Palette, RGB or 16-bit files are refused
  // instead of converted, because the row buffer and the unpacking below count on four bytes a
  // pixel.
  if (png_get_color_type(png, info) != PNG_COLOR_TYPE_RGBA || png_get_bit_depth(png, info) != 8) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return false;
  }
  // Up to here a failure leaves *image as it was. From here on it is resized and zeroed, so its
  // content counts only when the result is true.
  image->width = static_cast<int>(png_get_image_width(png, info));
  image->height = static_cast<int>(png_get_image_height(png, info));
  image->pixels.assign(static_cast<size_t>(image->width) * image->height, 0);
  std::vector<png_byte> row(static_cast<size_t>(image->width) * 4);
  for (int y = 0; y < image->height; ++y) {
    png_read_row(png, row.data(), nullptr);
    // The bytes FF 40 20 80 become 0x80FF4020 again. Alpha is widened to unsigned before its
    // shift, since 0x80 << 24 does not fit a signed int.
    for (int x = 0; x < image->width; ++x)
      image->pixels[static_cast<size_t>(y) * image->width + x] =
          static_cast<uint32_t>(row[4 * x + 3]) << 24 | row[4 * x] << 16 | row[4 * x + 1] << 8 | row[4 * x + 2];
  }
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
  return true;
}
