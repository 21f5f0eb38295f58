// LoadImage over the bitmap and icon loaders.
#include "resources/loadimage.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <vector>

#include "base/errors.h"
#include "gdi/gdi.h"
#include "paths/pathmap.h"
#include "resources/icon_loading.h"
#include "resources/packed_dib.h"
#include "resources/resapi.h"
#include "resources/resource_table.h"

using namespace pelko::resources;

namespace {

// A BITMAPINFO with room for a monochrome bitmap's two colours.
struct TwoColourInfo {
  BITMAPINFOHEADER header;
  RGBQUAD colours[2];
  // The cast relies on the colours directly following the header, as in BITMAPINFO, which itself
  // declares room for only one.
  const BITMAPINFO* get() const { return reinterpret_cast<const BITMAPINFO*>(this); }
};

// A bitmap of the DIB's size: a DIB section (24 bpp for palette images, whose
// colour tables the layer does not keep), monochrome, or the screen format.
HBITMAP MakeBitmap(const PackedDib& dib, UINT flags) {
  // Tested first, so LR_MONOCHROME wins when LR_CREATEDIBSECTION is set as well.
  if (flags & LR_MONOCHROME) {
    HBITMAP mono = CreateBitmap(dib.Width(), dib.Height(), 1, 1, nullptr);
    if (mono) SetDIBits(nullptr, mono, 0, dib.Height(), dib.bits, dib.Info(), DIB_RGB_COLORS);
    return mono;
  }
  if (!(flags & LR_CREATEDIBSECTION))
    return CreateDIBitmap(nullptr, &dib.Header(), CBM_INIT, dib.bits, dib.Info(), DIB_RGB_COLORS);
  TwoColourInfo info{dib.Header(), {{0, 0, 0, 0}, {255, 255, 255, 0}}};
  if (info.header.biBitCount == 4 || info.header.biBitCount == 8) {
    info.header.biBitCount = 24;
    // A 24-bit section has no palette, so the source's colour count must not carry over; SetDIBits
    // below turns the indices into colours through the DIB's own table.
    info.header.biClrUsed = 0;
  } else if (info.header.biBitCount == 1) {
    info.colours[0] = dib.Info()->bmiColors[0];
    // bmiColors declares one element, so the second colour is read from the bytes behind the
    // header.
    info.colours[1] = reinterpret_cast<const RGBQUAD*>(dib.info.data() + sizeof(BITMAPINFOHEADER))[1];
  }
  // The source's byte count may not fit the new depth; 0 is allowed for uncompressed rows.
  info.header.biSizeImage = 0;
  HBITMAP section = CreateDIBSection(nullptr, info.get(), DIB_RGB_COLORS, nullptr, nullptr, 0);
  if (section) SetDIBits(nullptr, section, 0, dib.Height(), dib.bits, dib.Info(), DIB_RGB_COLORS);
  return section;
}

// The bitmap stretched to cx x cy in a new bitmap of the same kind.
HBITMAP Stretched(HBITMAP source, int cx, int cy) {
  BITMAP bm{};
  GetObjectW(source, sizeof(bm), &bm);
  HBITMAP target;
  // GetObject reports a bits pointer only for a DIB section, which is how the two kinds are told
  // apart.
  if (bm.bmBits != nullptr) {
    const TwoColourInfo info{{sizeof(BITMAPINFOHEADER), cx, cy, 1, bm.bmBitsPixel, BI_RGB, 0, 0, 0, 0, 0},
                             {{0, 0, 0, 0}, {255, 255, 255, 0}}};
    target = CreateDIBSection(nullptr, info.get(), DIB_RGB_COLORS, nullptr, nullptr, 0);
  } else {
    target = CreateBitmap(cx, cy, 1, bm.bmBitsPixel, nullptr);
  }
  if (target == nullptr) return nullptr;
  HDC from = CreateCompatibleDC(nullptr), to = CreateCompatibleDC(nullptr);
  HGDIOBJ oldFrom = SelectObject(from, source), oldTo = SelectObject(to, target);
  // When shrinking, this mode drops surplus rows and columns; the default would AND them together
  // and darken the picture.
  SetStretchBltMode(to, COLORONCOLOR);
  StretchBlt(to, 0, 0, cx, cy, from, 0, 0, bm.bmWidth, bm.bmHeight, SRCCOPY);
  // Both bitmaps are deselected before return, as a bitmap can be selected into only one DC at a
  // time and the caller goes on using them.
  SelectObject(from, oldFrom);
  SelectObject(to, oldTo);
  DeleteDC(from);
  DeleteDC(to);
  return target;
}

HANDLE LoadBitmapImage(HINSTANCE instance, LPCWSTR name, int cx, int cy, UINT flags) {
  // Declared outside the branch so that the file's bytes last until MakeBitmap has read the
  // pixels.
  std::vector<uint8_t> file;
  PackedDib dib;
  if (flags & LR_LOADFROMFILE) {
    std::ifstream in(PelkoToNativePath(name), std::ios::binary);
    if (!in) {
      SetLastError(ERROR_FILE_NOT_FOUND);
      return nullptr;
    }
    file.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // A .bmp file: the file header ("BM"), then the packed DIB.
    if (file.size() < sizeof(BITMAPFILEHEADER) || file[0] != 'B' || file[1] != 'M' ||
        !ReadPackedDib(file.data() + sizeof(BITMAPFILEHEADER), file.size() - sizeof(BITMAPFILEHEADER), dib)) {
      SetLastError(ERROR_INVALID_DATA);
      return nullptr;
    }
  } else {
    const Entry* entry = Find(instance, RT_BITMAP, name);
    if (entry == nullptr || !ReadPackedDib(entry->data, entry->size, dib)) return nullptr;
  }
  HBITMAP bitmap = MakeBitmap(dib, flags);
  if (bitmap == nullptr) return nullptr;
  // Each side falls back on its own, without keeping proportions: a 64 x 32 DIB asked for at cx
  // 128, cy 0 becomes 128 x 32.
  const int width = cx > 0 ? cx : dib.Width(), height = cy > 0 ? cy : dib.Height();
  if (width == dib.Width() && height == dib.Height()) return bitmap;
  HBITMAP stretched = Stretched(bitmap, width, height);
  // The unstretched bitmap goes even if stretching failed; the caller then gets null and nothing
  // is left over.
  DeleteObject(bitmap);
  return stretched;
}

}  // namespace

extern "C" HANDLE WINAPI LoadImageW(HINSTANCE instance, LPCWSTR name, UINT type, int cx, int cy, UINT flags) {
  if (name == nullptr || cx < 0 || cy < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // Refused before anything is loaded, and for icons and cursors too.
  if (flags & (LR_LOADTRANSPARENT | LR_LOADMAP3DCOLORS)) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return nullptr;
  }
  switch (type) {
    case IMAGE_BITMAP:
      return LoadBitmapImage(instance, name, cx, cy, flags);
    case IMAGE_ICON:
    case IMAGE_CURSOR: {
      if (flags & LR_LOADFROMFILE) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return nullptr;
      }
      // Icons are square here: the larger of the asked sides, or the system size.
      const int size = cx > 0 || cy > 0 ? std::max(cx, cy) : kSystemIconSize;
      // A request for 16 x 24 looks for the image nearest 24 x 24, and the one found is not
      // scaled. Without LR_SHARED, each load from a module gives a new handle, which DestroyIcon
      // or DestroyCursor really removes.
      return LoadIconImage(instance, name, type == IMAGE_CURSOR, size, (flags & LR_SHARED) != 0);
    }
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
  }
}
