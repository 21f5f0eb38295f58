/*
 * Turns a snapshot into a BMP file or a clipboard bitmap. Both ways share packRows(), which lays
 * out the padded rows: writeFile() leaves room for the header in front and fills it in afterwards,
 * while toClipboard() packs from offset 0 and describes the rows with a BITMAPINFO.
 */
#include "TimgExportBMP.h"

#include <cstring>

#include "ColorSpace.h"
#include "gdi/unique_gdi_object.h"
#include "kernel/unique_handle.h"

namespace {
// BMP header fields are little-endian, so the low byte goes first: 26 is stored as 1A 00.
void put16(uint8_t* p, uint32_t v) { p[0] = uint8_t(v), p[1] = uint8_t(v >> 8); }
void put32(uint8_t* p, uint32_t v) { put16(p, v), put16(p + 2, v >> 16); }
}  // namespace

void TimgFilterGrab::TimgExport::setSize(int width, int height) {
  m_width = uint16_t(width);
  m_height = uint16_t(height);
  m_initialised = true;
}

uint32_t TimgFilterGrab::TimgExportBMP::wantedCsp() const { return CSP_RGB24; }

bool TimgFilterGrab::TimgExportBMP::packRows(const Tpicture& picture, std::vector<uint8_t>& buffer, size_t offset,
                                             size_t* rowBytes) {
  const uint64_t width = uint64_t(picture.rectFull.dx), height = uint64_t(picture.rectFull.dy);
  // Rounds a row up to a multiple of four: 5 pixels take 15 bytes and are stored in 16.
  const uint64_t padded = (width * 3 + 3) & ~uint64_t(3);
  const uint64_t total = offset + padded * height;
  // The file header keeps the size in 32 bits, so a larger total is refused.
  if (width == 0 || height == 0 || total > 0xFFFFFFFFull) return false;
  // Zero filling also sets the padding bytes, which the row copies below do not touch.
  buffer.assign(size_t(total), 0);
  for (uint64_t y = 0; y < height; ++y) {
    const uint8_t* src = picture.data[0] + picture.stride[0] * ptrdiff_t(height - 1 - y);
    std::memcpy(buffer.data() + offset + y * padded, src, size_t(width * 3));
  }
  *rowBytes = size_t(padded);
  return true;
}

uint32_t TimgFilterGrab::TimgExportBMP::writeFile(const CString& path, const Tpicture& picture,
                                                  std::vector<uint8_t>& buffer, int) {
  // The core header has only 16 bits each for width and height.
  if (picture.rectFull.dx > 0xFFFF || picture.rectFull.dy > 0xFFFF) return GRAB_FILE_EXPORT_FAILED;
  size_t rowBytes = 0;
  if (!packRows(picture, buffer, kHeaderSize, &rowBytes)) return GRAB_FILE_EXPORT_FAILED;
  uint8_t* h = buffer.data();
  h[0] = 'B', h[1] = 'M';
  put32(h + 2, uint32_t(buffer.size()));
  put32(h + 6, 0);
  // Pixels begin after the 14-byte file header and the 12-byte core header, 26 bytes in.
  put32(h + 10, kHeaderSize);
  put32(h + 14, 12);
  put16(h + 18, uint32_t(picture.rectFull.dx));
  put16(h + 20, uint32_t(picture.rectFull.dy));
  put16(h + 22, 1);
  put16(h + 24, 24);
  UniqueHandle file(CreateFileW(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return GRAB_FILE_NOT_CREATED | GetLastError();
  DWORD written = 0;
  if (!WriteFile(file.Get(), buffer.data(), DWORD(buffer.size()), &written, nullptr) || written != buffer.size())
    return GRAB_FILE_EXPORT_FAILED;
  return 1;
}

bool TimgFilterGrab::TimgExportBMP::toClipboard(const Tpicture& picture, std::vector<uint8_t>& buffer) {
  size_t rowBytes = 0;
  if (!packRows(picture, buffer, 0, &rowBytes)) return false;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = picture.rectFull.dx;
  info.bmiHeader.biHeight = picture.rectFull.dy;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  info.bmiHeader.biSizeImage = DWORD(rowBytes * size_t(picture.rectFull.dy));
  HDC screen = GetDC(nullptr);
  if (!screen) return false;
  UniqueGdiObject<HBITMAP> bitmap(CreateCompatibleBitmap(screen, picture.rectFull.dx, picture.rectFull.dy));
  // SetDIBits returns the number of rows it set, so anything short of the full height counts as
  // failure.
  const bool drawn = bitmap && SetDIBits(screen, bitmap.Get(), 0, UINT(picture.rectFull.dy), buffer.data(), &info,
                                         DIB_RGB_COLORS) == picture.rectFull.dy;
  ReleaseDC(nullptr, screen);
  if (!drawn || !OpenClipboard(nullptr)) return false;
  const bool placed = EmptyClipboard() && SetClipboardData(CF_BITMAP, bitmap.Get()) != nullptr;
  CloseClipboard();
  // The clipboard has not taken the bitmap here, so it stays with its owner object.
  if (!placed) return false;
  bitmap.Release();  // the clipboard owns it now
  return true;
}
