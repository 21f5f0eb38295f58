// Reading framebuffers and saving them as PNG or BMP files.
#include <png.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "base/errors.h"
#include "base/unicode.h"
#include "display/framebuffer.h"
#include "display/window_surfaces.h"
#include "gdi/object_table.h"
#include "paths/pathmap.h"

using namespace pelko;
using namespace pelko::display;

namespace {

// Only looks the framebuffer up and gives null when there is none. The shared pointer keeps the
// bitmap alive after the lock is released, even if the window is forgotten meanwhile.
std::shared_ptr<gdi::Bitmap> ExistingFramebuffer(HWND topLevel) {
  std::lock_guard<std::recursive_mutex> hold(gdi::GdiLock());
  auto found = State().framebuffers.find(topLevel);
  return found == State().framebuffers.end() ? nullptr : found->second;
}

bool WritePng(FILE* file, const gdi::Bitmap& b) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // libpng reports an error in the calls below by jumping back here, so this one exit frees both
  // structs for failed creation and failed writing alike.
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, b.width, b.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<png_byte> row(static_cast<size_t>(b.width) * 3);
  for (int y = 0; y < b.height; ++y) {
    const uint8_t* in = b.Row(y);
    for (int x = 0; x < b.width; ++x) {
      // Rows hold B, G, R, A while PNG wants R, G, B, so bytes 2, 1 and 0 are taken in that order
      // and alpha is dropped.
      row[x * 3] = in[x * 4 + 2];
      row[x * 3 + 1] = in[x * 4 + 1];
      row[x * 3 + 2] = in[x * 4];
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

bool WriteBmp(FILE* file, const gdi::Bitmap& b) {
  // BMP rows are padded to a multiple of four bytes: a width of 5 needs 15 bytes and gets a stride
  // of 16.
  const uint32_t stride = ((b.width * 3 + 3) / 4) * 4;
  const uint32_t imageSize = stride * b.height;
  uint8_t header[54] = {'B', 'M'};
  // The fields lie at unaligned offsets, such as 2, so they are copied in bytewise instead of
  // being stored through a pointer.
  auto put32 = [&](int at, uint32_t v) { std::memcpy(header + at, &v, 4); };
  auto put16 = [&](int at, uint16_t v) { std::memcpy(header + at, &v, 2); };
  put32(2, 54 + imageSize);
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<uint32_t>(b.width));
  put32(22, static_cast<uint32_t>(b.height));  // bottom-up
  put16(26, 1);
  put16(28, 24);
  put32(34, imageSize);
  if (fwrite(header, 1, sizeof(header), file) != sizeof(header)) return false;
  std::vector<uint8_t> row(stride, 0);
  // The positive height in the header promises the bottom row first, so the loop runs upwards. The
  // padding keeps the zeros the row was created with.
  for (int y = b.height - 1; y >= 0; --y) {
    const uint8_t* in = b.Row(y);
    for (int x = 0; x < b.width; ++x) std::memcpy(&row[x * 3], in + x * 4, 3);
    if (fwrite(row.data(), 1, stride, file) != stride) return false;
  }
  return true;
}

}  // namespace

bool PelkoFramebufferPixel(HWND topLevel, int x, int y, DWORD* argb) {
  std::shared_ptr<gdi::Bitmap> fb = ExistingFramebuffer(topLevel);
  // The width and height are already outside: with a width of 10, the last valid x is 9.
  if (!fb || argb == nullptr || x < 0 || y < 0 || x >= fb->width || y >= fb->height) return false;
  std::lock_guard<std::recursive_mutex> hold(gdi::GdiLock());
  *argb = fb->Read(x, y);
  return true;
}

BOOL PelkoSaveWindowImage(HWND topLevel, LPCWSTR path) {
  std::shared_ptr<gdi::Bitmap> fb = ExistingFramebuffer(topLevel);
  if (!fb || path == nullptr) {
    SetLastError(fb ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  const std::string native = PelkoToNativePath(path);
  FILE* file = std::fopen(native.c_str(), "wb");
  if (file == nullptr) {
    SetLastError(PelkoErrorFromErrno(errno));
    return FALSE;
  }
  bool written;
  {
    // The writers read rows straight from the live bitmap, so the lock is held until the last row
    // is out.
    std::lock_guard<std::recursive_mutex> hold(gdi::GdiLock());
    // Only these two spellings choose BMP; any other ending, .Bmp included, gives a PNG.
    const bool bmp = native.size() >= 4 && (native.compare(native.size() - 4, 4, ".bmp") == 0 ||
                                            native.compare(native.size() - 4, 4, ".BMP") == 0);
    written = bmp ? WriteBmp(file, *fb) : WritePng(file, *fb);
  }
  // Closing flushes what stdio still buffers, so a full disk may show up only here.
  if (std::fclose(file) != 0) written = false;
  if (!written) SetLastError(ERROR_WRITE_FAULT);
  return written ? TRUE : FALSE;
}
