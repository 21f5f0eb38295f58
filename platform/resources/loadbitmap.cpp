// Bitmap resources: a packed DIB turned into a device bitmap.
#include "base/errors.h"
#include "gdi/bitmaps.h"
#include "resources/packed_dib.h"
#include "resources/resapi.h"
#include "resources/resource_table.h"

// Finds a bitmap resource, reads it as a packed DIB and creates a device bitmap filled with its
// pixels. A missing or unreadable resource gives null; the caller deletes the bitmap.
extern "C" HBITMAP WINAPI LoadBitmapW(HINSTANCE instance, LPCWSTR name) {
  const pelko::resources::Entry* entry = pelko::resources::Find(instance, RT_BITMAP, name);
  if (entry == nullptr) return nullptr;
  pelko::resources::PackedDib dib;
  if (!pelko::resources::ReadPackedDib(entry->data, entry->size, dib)) return nullptr;
  return CreateDIBitmap(nullptr, &dib.Header(), CBM_INIT, dib.bits, dib.Info(), DIB_RGB_COLORS);
}
