// Bitmap resources: a BITMAPINFOHEADER, its colour table and the bits,
// turned into a device bitmap.
#include "base/errors.h"
#include "gdi/bitmaps.h"
#include "resources/resapi.h"
#include "resources/resource_table.h"

extern "C" HBITMAP WINAPI LoadBitmapW(HINSTANCE instance, LPCWSTR name) {
  const pelko::resources::Entry* entry = pelko::resources::Find(instance, RT_BITMAP, name);
  if (entry == nullptr) return nullptr;
  if (entry->size < sizeof(BITMAPINFOHEADER)) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  const BITMAPINFO* info = reinterpret_cast<const BITMAPINFO*>(entry->data);
  const BITMAPINFOHEADER& h = info->bmiHeader;
  const DWORD colours = h.biClrUsed ? h.biClrUsed : (h.biBitCount <= 8 ? 1u << h.biBitCount : 0);
  const size_t bitsOffset = h.biSize + colours * sizeof(RGBQUAD);
  const int height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  const size_t needed = bitsOffset + static_cast<size_t>(((h.biWidth * h.biBitCount + 31) / 32) * 4) * height;
  if (h.biSize != sizeof(BITMAPINFOHEADER) || needed > entry->size) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  return CreateDIBitmap(nullptr, &h, CBM_INIT, entry->data + bitsOffset, info, DIB_RGB_COLORS);
}
