/*
 * Finds resources in the running program and unpacks them with zlib, either as plain bytes or as a
 * bitmap. Both loaders go through InflateResource, which gets the packed bytes from
 * LockResourceData and guesses the output size by growing its buffer. LoadSkinBitmap then checks
 * the sizes and offsets in the inflated BMP against its length before copying the pixels into a
 * DIB section.
 */
#include "SkinResources.h"

#include <zlib.h>

#include <cstring>
#include <memory>
#include <new>

namespace {

constexpr DWORD kFileHeaderBytes = 14;

struct Inflated {
  std::unique_ptr<BYTE[]> bytes;
  uLongf length = 0;
};

// Inflates into buffers of 4 x S, 8 x S, ... bytes until one is large enough
// (at most maxTries of them; 0: no limit, deflate's own ratio ends the growth).
Inflated InflateResource(UINT id, int maxTries) {
  DWORD size = 0;
  const void* packed = LockResourceData(id, u"BINARY", &size);
  if (packed == nullptr) return {};
  for (int attempt = 1; maxTries == 0 || attempt <= maxTries; ++attempt) {
    Inflated out;
    // A packed size of 1000 gives 4000, then 8000, then 12000. Each try inflates from the start,
    // and uncompress replaces the length with the number of bytes really written.
    out.length = uLongf(size) * 4 * attempt;
    out.bytes.reset(new (std::nothrow) BYTE[out.length]);
    if (!out.bytes) return {};
    const int result = uncompress(out.bytes.get(), &out.length, static_cast<const Bytef*>(packed), size);
    if (result == Z_OK) return out;
    // Only Z_BUF_ERROR can be cured by a larger buffer; other errors would come back on every try.
    if (result != Z_BUF_ERROR) return {};
  }
  return {};
}

DWORD ColourTableBytes(const BITMAPINFOHEADER& header) {
  DWORD entries = header.biClrUsed;
  // A count of 0 means the full table: 8 bits per pixel give 256 entries, 1024 bytes. With
  // BI_BITFIELDS three colour masks of 4 bytes each follow the header instead.
  if (entries == 0 && header.biBitCount <= 8) entries = DWORD(1) << header.biBitCount;
  if (header.biCompression == BI_BITFIELDS) entries = 3;
  return entries * sizeof(RGBQUAD);
}

}  // namespace

const void* LockResourceData(UINT id, LPCWSTR type, DWORD* size) {
  HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(id), type);
  if (found == nullptr) return nullptr;
  const DWORD bytes = SizeofResource(nullptr, found);
  if (bytes == 0) return nullptr;
  HGLOBAL loaded = LoadResource(nullptr, found);
  const void* data = loaded != nullptr ? LockResource(loaded) : nullptr;
  if (data == nullptr) return nullptr;
  if (size != nullptr) *size = bytes;
  return data;
}

BYTE* LoadCompressedResource(UINT id, DWORD* length) {
  Inflated inflated = InflateResource(id, 3);
  if (!inflated.bytes) return nullptr;
  if (length != nullptr) *length = static_cast<DWORD>(inflated.length);
  return inflated.bytes.release();
}

HBITMAP LoadSkinBitmap(HDC dc, UINT id) {
  const Inflated file = InflateResource(id, 0);
  if (!file.bytes || file.length < kFileHeaderBytes + sizeof(BITMAPINFOHEADER)) return nullptr;
  DWORD pixelOffset = 0;
  // The pixel offset lies at byte 10 of the 14-byte BMP file header. It is copied out with memcpy
  // because the address need not be aligned.
  std::memcpy(&pixelOffset, file.bytes.get() + 10, 4);
  BITMAPINFOHEADER header;
  std::memcpy(&header, file.bytes.get() + kFileHeaderBytes, sizeof header);
  if (header.biSize < sizeof(BITMAPINFOHEADER) || header.biSize > file.length - kFileHeaderBytes) return nullptr;
  const uLongf infoBytes = header.biSize + ColourTableBytes(header);
  if (infoBytes > file.length - kFileHeaderBytes) return nullptr;
  // The header and its colour table, aligned for CreateDIBSection.
  std::unique_ptr<DWORD[]> info(new (std::nothrow) DWORD[(infoBytes + 3) / 4]);
  if (!info) return nullptr;
  std::memcpy(info.get(), file.bytes.get() + kFileHeaderBytes, infoBytes);

  void* pixels = nullptr;
  HBITMAP bitmap = CreateDIBSection(dc, reinterpret_cast<const BITMAPINFO*>(info.get()), DIB_RGB_COLORS, &pixels,
                                    nullptr, 0);
  if (bitmap == nullptr) return nullptr;
  DIBSECTION section{};
  const bool described = GetObjectW(bitmap, sizeof section, &section) == sizeof section;
  const uLongf dibBytes = described ? uLongf(section.dsBm.bmWidthBytes) * uLongf(section.dsBm.bmHeight) : 0;
  // An uncompressed BMP may store 0 as its image size; the DIB's own size is used then. At 24
  // bits, 10 by 10 pixels take rows of 30 bytes padded to 32, 320 in all.
  const uLongf rowBytes = header.biSizeImage != 0 ? header.biSizeImage : dibBytes;
  // The offset is compared with the length first, so the subtraction that follows cannot wrap
  // below zero.
  if (pixels == nullptr || rowBytes > dibBytes || pixelOffset > file.length || rowBytes > file.length - pixelOffset) {
    DeleteObject(bitmap);
    return nullptr;
  }
  std::memcpy(pixels, file.bytes.get() + pixelOffset, rowBytes);
  return bitmap;
}
