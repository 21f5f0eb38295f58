// Creating bitmaps and moving their bits in and out.
#include <cstring>
#include <vector>

#include "base/errors.h"
#include "gdi/bitmaps.h"
#include "gdi/dc_object.h"
#include "gdi/gdiobj.h"

using namespace pelko::gdi;

namespace pelko::gdi {

// Builds the bitmap without registering a handle; callers do that. Rows are padded to four bytes
// in a DIB and to two in a device bitmap: 3 pixels at 24 bpp take 9 bytes, stored as 12 or 10.
// `bits` points into `storage`, so the storage must not be reallocated while the bitmap is in use.
std::shared_ptr<Bitmap> MakeBitmap(int width, int height, int bitsPerPixel, bool dib, bool topDown) {
  auto bitmap = std::make_shared<Bitmap>();
  bitmap->width = width;
  bitmap->height = height;
  bitmap->bitsPerPixel = bitsPerPixel;
  bitmap->dib = dib;
  bitmap->topDown = topDown;
  bitmap->stride = dib ? DibStride(width, bitsPerPixel) : DdbStride(width, bitsPerPixel);
  // The cast comes before the multiplication, so a large image is not sized in int arithmetic.
  bitmap->storage = PelkoPopulatedMemory(static_cast<size_t>(bitmap->stride) * height);
  bitmap->bits = bitmap->storage.data();
  return bitmap;
}

}  // namespace pelko::gdi

namespace {

bool SupportedDepth(int bpp) { return bpp == 1 || bpp == 24 || bpp == 32; }
// DIBs handed in may also be palette images of 4 and 8 bits (resource bitmaps).
bool SupportedDibDepth(int bpp) { return SupportedDepth(bpp) || bpp == 4 || bpp == 8; }

// The colour-table index of pixel x in a row of a 4 or 8 bpp DIB.
unsigned PaletteIndex(const uint8_t* row, int x, int bpp) {
  // At 4 bpp the left pixel is the high half of the byte: 0xA3 holds index 10 for x = 0 and index
  // 3 for x = 1.
  if (bpp == 8) return row[x];
  return (x & 1) ? row[x >> 1] & 0x0F : row[x >> 1] >> 4;
}

// Copies rows of a BI_RGB DIB (any of the kept depths, either direction) into
// a bitmap, converting pixels; rows [start, start + lines) counted from the
// bottom of the DIB as Windows counts scan lines.
int CopyDibIn(Bitmap& bitmap, UINT start, UINT lines, const void* bits, const BITMAPINFO* info) {
  const BITMAPINFOHEADER& h = info->bmiHeader;
  if (h.biCompression != BI_RGB || !SupportedDibDepth(h.biBitCount)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // A negative biHeight marks a top-down DIB; its magnitude is the number of rows.
  const int dibHeight = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  const bool topDown = h.biHeight < 0;
  // One scan line of the caller's bits at a time.
  Bitmap row;
  // This bitmap owns no memory: `bits` is pointed at each of the caller's rows in turn, so that
  // Read can decode them.
  row.width = h.biWidth;
  row.height = 1;
  row.bitsPerPixel = h.biBitCount;
  row.stride = DibStride(row.width, row.bitsPerPixel);
  // Palette DIB bits pick their colours from the DIB's own colour table;
  // indexes beyond a short table give black.
  const bool indexed = h.biBitCount <= 8;
  std::vector<uint32_t> palette;
  if (indexed) {
    // A biClrUsed of zero, or one too large for the depth, means a full table. At 8 bpp, 0 reads
    // 256 entries, while 16 reads 16 and leaves the other 240 black.
    const unsigned entries = h.biClrUsed && h.biClrUsed < (1u << h.biBitCount) ? h.biClrUsed : 1u << h.biBitCount;
    palette.assign(1u << h.biBitCount, 0);
    for (unsigned i = 0; i < entries; ++i)
      palette[i] = info->bmiColors[i].rgbRed << 16 | info->bmiColors[i].rgbGreen << 8 | info->bmiColors[i].rgbBlue;
  }
  const int width = row.width < bitmap.width ? row.width : bitmap.width;
  int copied = 0;
  for (UINT line = start; line < start + lines && static_cast<int>(line) < dibHeight; ++line) {
    // Scan lines count from the bottom of a bottom-up DIB.
    const int y = topDown ? static_cast<int>(line) : dibHeight - 1 - static_cast<int>(line);
    if (y >= bitmap.height) continue;
    row.bits = static_cast<uint8_t*>(const_cast<void*>(bits)) + static_cast<size_t>(line - start) * row.stride;
    for (int x = 0; x < width; ++x) {
      uint32_t v;
      if (h.biBitCount == 4 || h.biBitCount == 8) v = palette[PaletteIndex(row.bits, x, h.biBitCount)];
      else if (h.biBitCount == 1) v = palette[row.Read(x, 0) & 1];
      else v = row.Read(x, 0);
      // A monochrome target reduces the colour to one bit. Otherwise the top byte survives only
      // from a 32 bpp source, the one depth that has a fourth byte.
      if (bitmap.bitsPerPixel == 1) v = ColorToMono(PixelToColor(v));
      else if (h.biBitCount != 32) v &= 0xFFFFFF;
      bitmap.Write(x, y, v);
    }
    ++copied;
  }
  return copied;
}

}  // namespace

extern "C" HBITMAP WINAPI CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
  if (width <= 0 || height <= 0 || planes != 1 || !SupportedDepth(static_cast<int>(bitsPerPixel))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto bitmap = MakeBitmap(width, height, static_cast<int>(bitsPerPixel), false, true);
  // The copy takes the full storage size, so the caller's rows must have the word-aligned device
  // layout. A 10 by 4 monochrome bitmap needs 2 × 4 = 8 bytes.
  if (bits) std::memcpy(bitmap->bits, bits, bitmap->storage.size());
  return static_cast<HBITMAP>(RegisterObject(bitmap));
}

extern "C" HBITMAP WINAPI CreateCompatibleBitmap(HDC dcHandle, int width, int height) {
  // The lock covers both the lookup and the look at the DC's selected bitmap, so the selection
  // cannot change in between under the same lock.
  std::lock_guard<std::recursive_mutex> hold(GdiLock());
  std::shared_ptr<DeviceContext> dc = FindDC(dcHandle);
  if (!dc) return nullptr;
  if (width <= 0 || height <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // A memory DC still holding its 1x1 default gives monochrome bitmaps, as
  // in Windows; every other DC gives the one 32 bpp screen format.
  const bool mono = dc->type == OBJ_MEMDC && dc->state.bitmap && dc->state.bitmap->bitsPerPixel == 1;
  auto bitmap = MakeBitmap(width, height, mono ? 1 : 32, false, true);
  return static_cast<HBITMAP>(RegisterObject(bitmap));
}

extern "C" HBITMAP WINAPI CreateDIBSection(HDC, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                                          DWORD) {
  // The bits come from the bitmap's own storage, so a caller's file-mapping section is refused,
  // and so are palette-index colour tables.
  if (info == nullptr || section != nullptr || usage != DIB_RGB_COLORS) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const BITMAPINFOHEADER& h = info->bmiHeader;
  if (h.biWidth <= 0 || h.biHeight == 0 || h.biCompression != BI_RGB || !SupportedDepth(h.biBitCount)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const int height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  auto bitmap = MakeBitmap(h.biWidth, height, h.biBitCount, true, h.biHeight < 0);
  bitmap->dibHeader = h;
  // Callers may leave biSizeImage at 0 for BI_RGB; the kept header gets the real size, padding
  // included.
  bitmap->dibHeader.biSizeImage = static_cast<DWORD>(bitmap->storage.size());
  if (h.biBitCount == 1) {
    // Of the depths accepted here only 1 bpp has a colour table, of two entries; for the others
    // bmiColors need not exist and is not read.
    bitmap->palette[0] = info->bmiColors[0];
    bitmap->palette[1] = info->bmiColors[1];
  }
  // The caller draws straight into this memory, which belongs to the bitmap and must not be used
  // after the bitmap is gone.
  if (bits) *bits = bitmap->bits;
  return static_cast<HBITMAP>(RegisterObject(bitmap));
}

extern "C" HBITMAP WINAPI CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                                        const BITMAPINFO* info, UINT usage) {
  if (header == nullptr || header->biWidth <= 0 || header->biHeight == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const int height = header->biHeight < 0 ? -header->biHeight : header->biHeight;
  // The header decides only size and kind: 1 bpp gives a monochrome bitmap, any other depth the 32
  // bpp screen format. The depth of the initial bits is described separately by `info`.
  HBITMAP handle = header->biBitCount == 1 ? CreateBitmap(header->biWidth, height, 1, 1, nullptr)
                                           : CreateBitmap(header->biWidth, height, 1, 32, nullptr);
  if (handle && (init & CBM_INIT) && bits && info) SetDIBits(dc, handle, 0, height, bits, info, usage);
  return handle;
}

extern "C" LONG WINAPI GetBitmapBits(HBITMAP handle, LONG size, LPVOID bits) {
  std::lock_guard<std::recursive_mutex> hold(GdiLock());
  auto bitmap = FindAs<Bitmap>(handle, OBJ_BITMAP);
  if (!bitmap) return 0;
  // Device-bitmap layout: top-down rows with word alignment.
  const int stride = DdbStride(bitmap->width, bitmap->bitsPerPixel);
  const LONG total = stride * bitmap->height;
  // A null buffer asks for the size needed.
  if (bits == nullptr) return total;
  const LONG wanted = size < total ? size : total;
  uint8_t* out = static_cast<uint8_t*>(bits);
  const int rowBytes = (bitmap->width * bitmap->bitsPerPixel + 7) / 8;
  // Each round handles one row in the caller's layout. With 5 pixels at 24 bpp, a row has 15 used
  // bytes and a stride of 16. A request for 20 bytes takes 16 from row 0 and 4 from row 1.
  for (LONG done = 0, y = 0; done < wanted; ++y, done += stride) {
    const LONG n = wanted - done < stride ? wanted - done : stride;
    // Clearing first gives the padding bytes a defined value, since the copy below stops at the
    // used bytes.
    std::memset(out + done, 0, n);
    std::memcpy(out + done, bitmap->Row(y), n < rowBytes ? n : rowBytes);
  }
  return wanted;
}

extern "C" LONG WINAPI SetBitmapBits(HBITMAP handle, DWORD size, const void* bits) {
  std::lock_guard<std::recursive_mutex> hold(GdiLock());
  auto bitmap = FindAs<Bitmap>(handle, OBJ_BITMAP);
  if (!bitmap || bits == nullptr) return 0;
  const int stride = DdbStride(bitmap->width, bitmap->bitsPerPixel);
  const LONG total = stride * bitmap->height;
  const LONG wanted = static_cast<LONG>(size) < total ? static_cast<LONG>(size) : total;
  const uint8_t* in = static_cast<const uint8_t*>(bits);
  const int rowBytes = (bitmap->width * bitmap->bitsPerPixel + 7) / 8;
  for (LONG done = 0, y = 0; done < wanted; ++y, done += stride) {
    // Only used bytes are copied, while `done` moves by the whole stride and so steps over the
    // caller's padding. Going through Row(y) lets the bitmap keep a different stride of its own.
    const LONG n = wanted - done < rowBytes ? wanted - done : rowBytes;
    std::memcpy(bitmap->Row(y), in + done, n);
  }
  return wanted;
}

extern "C" int WINAPI SetDIBits(HDC, HBITMAP handle, UINT start, UINT lines, const void* bits,
                               const BITMAPINFO* info, UINT usage) {
  std::lock_guard<std::recursive_mutex> hold(GdiLock());
  auto bitmap = FindAs<Bitmap>(handle, OBJ_BITMAP);
  if (!bitmap) return 0;
  if (bits == nullptr || info == nullptr || usage != DIB_RGB_COLORS) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return CopyDibIn(*bitmap, start, lines, bits, info);
}

extern "C" int WINAPI GetDIBits(HDC, HBITMAP handle, UINT start, UINT lines, LPVOID bits, LPBITMAPINFO info,
                               UINT usage) {
  std::lock_guard<std::recursive_mutex> hold(GdiLock());
  auto bitmap = FindAs<Bitmap>(handle, OBJ_BITMAP);
  if (!bitmap) return 0;
  if (info == nullptr || usage != DIB_RGB_COLORS) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  BITMAPINFOHEADER& h = info->bmiHeader;
  // Either a null buffer or a zero depth selects the query. It fills in header fields but no
  // colour table, and reports a positive height.
  if (bits == nullptr || h.biBitCount == 0) {
    // A query: describe the bitmap.
    h.biWidth = bitmap->width;
    h.biHeight = bitmap->height;
    h.biPlanes = 1;
    h.biBitCount = static_cast<WORD>(bitmap->bitsPerPixel);
    h.biCompression = BI_RGB;
    h.biSizeImage = DibStride(bitmap->width, bitmap->bitsPerPixel) * bitmap->height;
    return bitmap->height;
  }
  if (h.biCompression != BI_RGB || (h.biBitCount != 24 && h.biBitCount != 32)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const bool topDown = h.biHeight < 0;
  const int height = topDown ? -h.biHeight : h.biHeight;
  // If the caller asks for a wider image, the extra pixels in its rows are left as they were.
  const int width = h.biWidth < bitmap->width ? h.biWidth : bitmap->width;
  // The stride follows the requested width, not the clipped one, because it describes the caller's
  // buffer.
  const int stride = DibStride(h.biWidth, h.biBitCount);
  Bitmap out;
  out.width = h.biWidth;
  out.height = 1;
  out.bitsPerPixel = h.biBitCount;
  out.stride = stride;
  int copied = 0;
  for (UINT line = start; line < start + lines && static_cast<int>(line) < height; ++line) {
    const int sy = topDown ? static_cast<int>(line) : height - 1 - static_cast<int>(line);
    if (sy >= bitmap->height) continue;
    out.bits = static_cast<uint8_t*>(bits) + static_cast<size_t>(line - start) * stride;
    for (int x = 0; x < width; ++x) {
      uint32_t v = bitmap->Read(x, sy);
      // A monochrome pixel is only an index, so it goes through the bitmap's two colours before it
      // is written at 24 or 32 bpp.
      if (bitmap->bitsPerPixel == 1) {
        const RGBQUAD& q = bitmap->palette[v & 1];
        v = q.rgbRed << 16 | q.rgbGreen << 8 | q.rgbBlue;
      }
      out.Write(x, 0, v);
    }
    ++copied;
  }
  return copied;
}

extern "C" BOOL WINAPI GetBitmapDimensionEx(HBITMAP handle, LPSIZE size) {
  auto bitmap = FindAs<Bitmap>(handle, OBJ_BITMAP);
  if (!bitmap || size == nullptr) return FALSE;
  *size = SIZE{0, 0};  // no physical dimension was ever set
  return TRUE;
}
