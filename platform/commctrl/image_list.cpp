// Image lists keep their images as 32-bit pixels with a one-byte mask each;
// drawing composes the image (blended, over the background colour or with
// alpha from the mask) in a DIB section and blits that.
#include <algorithm>
#include <utility>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "commctrl/imagelist.h"
#include "gdi/gdi.h"
#include "resources/loadimage.h"

// The two vectors run in parallel: pixels[i] and masks[i] belong to the same image, so code that
// adds or removes an image has to change both.
struct _IMAGELIST {
  int cx = 0;
  int cy = 0;
  // Fixed at creation; when false, AddStrip stores its pixels as opaque whatever mask or key
  // colour the caller gave.
  bool masked = false;
  // With CLR_NONE a masked image leaves the destination showing through its transparent pixels.
  COLORREF bkColor = CLR_NONE;
  // Per image: cx * cy pixels 0x00RRGGBB and as many mask bytes (1 = transparent).
  std::vector<std::vector<uint32_t>> pixels;
  std::vector<std::vector<uint8_t>> masks;
  // Image index by overlay number, -1 for none. Slot 0 stays -1, because number 0 in a draw style
  // means no overlay.
  int overlays[16] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
};

namespace {

// Handles the layer made; anything else is refused rather than followed.
struct Lists {
  std::mutex lock;
  std::set<HIMAGELIST> live;
};

// The registry is allocated once and not deleted, so image list calls made while other statics are
// being destroyed still find it.
Lists& AllLists() {
  static Lists* lists = new Lists;
  return *lists;
}

// Compares the handle's value with the registered ones without reading through it. The lock covers
// the lookup alone, so a list must not be destroyed while another call is using it.
_IMAGELIST* Valid(HIMAGELIST list) {
  Lists& all = AllLists();
  std::lock_guard<std::mutex> hold(all.lock);
  return all.live.count(list) ? list : nullptr;
}

// A COLORREF has red in its low byte, a stored pixel in bits 16 to 23: pixel 0x00112233 becomes
// COLORREF 0x00332211.
COLORREF Rgb(uint32_t pixel) { return RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF); }
uint32_t Pixel(COLORREF c) { return (uint32_t)GetRValue(c) << 16 | (uint32_t)GetGValue(c) << 8 | GetBValue(c); }

// The bitmap's pixels, top row first, as 0x00RRGGBB.
bool ReadPixels(HBITMAP bitmap, int& width, int& height, std::vector<uint32_t>& out) {
  BITMAP info{};
  if (bitmap == nullptr || GetObjectW(bitmap, sizeof info, &info) == 0) return false;
  width = info.bmWidth;
  height = info.bmHeight;
  BITMAPINFO request{};
  request.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  request.bmiHeader.biWidth = width;
  // A negative height asks for the rows from the top down, the order in which AddStrip and
  // DrawImage index them.
  request.bmiHeader.biHeight = -height;
  request.bmiHeader.biPlanes = 1;
  request.bmiHeader.biBitCount = 32;
  request.bmiHeader.biCompression = BI_RGB;
  out.assign((size_t)width * height, 0);
  HDC dc = CreateCompatibleDC(nullptr);
  const int lines = GetDIBits(dc, bitmap, 0, (UINT)height, out.data(), &request, DIB_RGB_COLORS);
  DeleteDC(dc);
  // Clearing the unused top byte lets AddMasked compare whole pixels with its key and DrawImage
  // put its own alpha there.
  for (auto& p : out) p &= 0xFFFFFF;
  return lines == height;
}

// Splits a strip into images; `transparent` decides each pixel's mask.
template <class Transparent>
int AddStrip(_IMAGELIST& list, const std::vector<uint32_t>& strip, int width, int height, Transparent transparent) {
  if (list.cx <= 0 || width < list.cx) return -1;
  const int first = (int)list.pixels.size();
  // A taller strip is cut at the bottom; under a shorter one the rows keep the initial values set
  // below.
  const int rows = std::min(height, list.cy);
  // Columns left over at the right are dropped: a strip 50 wide with cx 16 gives three images and
  // ignores two columns.
  for (int image = 0; image < width / list.cx; ++image) {
    std::vector<uint32_t> pixels((size_t)list.cx * list.cy, 0);
    // In a masked list the mask starts transparent, so rows missing from a short strip do not
    // show; in an unmasked one they are opaque black.
    std::vector<uint8_t> mask((size_t)list.cx * list.cy, list.masked ? 1 : 0);
    for (int y = 0; y < rows; ++y)
      for (int x = 0; x < list.cx; ++x) {
        // With cx 16 and a strip 48 wide, image 1 at x 3, y 2 reads strip index 96 + 16 + 3 = 115
        // and writes index 35.
        const size_t from = (size_t)y * width + image * list.cx + x, to = (size_t)y * list.cx + x;
        const bool clear = list.masked && transparent(from);
        pixels[to] = clear ? 0 : strip[from];
        mask[to] = clear ? 1 : 0;
      }
    list.pixels.push_back(std::move(pixels));
    list.masks.push_back(std::move(mask));
  }
  return first;
}

// Mixes channel by channel in integers, rounding down: 200 and 100 with 25 percent of b give
// (15000 + 2500) / 100 = 175.
uint32_t Blend(uint32_t a, uint32_t b, int percentOfB) {
  auto mix = [&](int shift) {
    const int ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
    return (uint32_t)((ca * (100 - percentOfB) + cb * percentOfB) / 100) << shift;
  };
  return mix(16) | mix(8) | mix(0);
}

// Draws one image: pixels become premultiplied BGRA in a DIB section, then
// one AlphaBlend (transparent parts) or BitBlt (opaque) puts it on the DC.
void DrawImage(const _IMAGELIST& list, int index, HDC dc, int x, int y, int width, int height, COLORREF bk,
               UINT style) {
  // The index must be valid and width and height no larger than the list's image size, since
  // pixels and mask are read without a bounds check.
  const auto& src = list.pixels[(size_t)index];
  const auto& mask = list.masks[(size_t)index];
  const COLORREF background = bk == CLR_DEFAULT ? list.bkColor : bk;
  const bool transparent = list.masked && ((style & ILD_TRANSPARENT) || background == CLR_NONE);
  const uint32_t highlight = Pixel(GetSysColor(COLOR_HIGHLIGHT));
  // The 50 percent blend wins when both blend bits are set.
  const int blend = (style & ILD_BLEND50) ? 50 : (style & ILD_BLEND25) ? 25 : 0;

  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (dib == nullptr) return;
  auto* out = static_cast<uint32_t*>(bits);
  for (int row = 0; row < height; ++row)
    for (int col = 0; col < width; ++col) {
      // The source row is list.cx wide even when fewer columns are drawn, so a smaller size shows
      // the image's top left part.
      const size_t at = (size_t)row * list.cx + col;
      const bool clear = mask[at] != 0;
      uint32_t p;
      if (style & ILD_MASK) {
        // ILD_MASK draws the mask itself: white where the image is transparent, black where it is
        // opaque.
        p = clear ? 0xFFFFFF : 0;
      } else {
        p = clear ? (transparent ? 0 : Pixel(background)) : src[at];
        // The background colour behind transparent pixels is left unblended.
        if (blend && !clear) p = Blend(p, highlight, blend);
      }
      const bool see_through = transparent && clear && !(style & ILD_MASK);
      // AlphaBlend expects premultiplied colour, so a see-through pixel is zero throughout, while
      // alpha 255 leaves the colour as it is.
      out[(size_t)row * width + col] = see_through ? 0 : (0xFF000000u | p);
    }
  HDC memory = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(memory, dib);
  if (transparent && !(style & ILD_MASK)) {
    BLENDFUNCTION fn{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    AlphaBlend(dc, x, y, width, height, memory, 0, 0, width, height, fn);
  } else {
    BitBlt(dc, x, y, width, height, memory, 0, 0, SRCCOPY);
  }
  // The bitmap has to leave the DC before DeleteObject can free it.
  SelectObject(memory, old);
  DeleteDC(memory);
  DeleteObject(dib);
}

}  // namespace

// Of the flags, ILC_MASK alone has an effect; pixels are held in 32 bits whatever depth is asked
// for, and the grow argument is ignored.
extern "C" HIMAGELIST WINAPI ImageList_Create(int cx, int cy, UINT flags, int initial, int) {
  if (cx <= 0 || cy <= 0) return nullptr;
  auto list = std::make_unique<_IMAGELIST>();
  list->cx = cx;
  list->cy = cy;
  list->masked = (flags & ILC_MASK) != 0;
  // A negative count would turn into a huge size_t, hence the floor of zero.
  list->pixels.reserve((size_t)std::max(initial, 0));
  Lists& all = AllLists();
  std::lock_guard<std::mutex> hold(all.lock);
  return *all.live.insert(list.release()).first;
}

extern "C" BOOL WINAPI ImageList_Destroy(HIMAGELIST list) {
  Lists& all = AllLists();
  std::lock_guard<std::mutex> hold(all.lock);
  // Erasing decides ownership: an unknown or already destroyed handle returns FALSE before its
  // memory is touched.
  if (all.live.erase(list) == 0) return FALSE;
  std::unique_ptr<_IMAGELIST> owned(list);
  return TRUE;
}

extern "C" int WINAPI ImageList_GetImageCount(HIMAGELIST handle) {
  _IMAGELIST* list = Valid(handle);
  return list ? (int)list->pixels.size() : 0;
}

extern "C" BOOL WINAPI ImageList_GetIconSize(HIMAGELIST handle, int* cx, int* cy) {
  _IMAGELIST* list = Valid(handle);
  if (list == nullptr || cx == nullptr || cy == nullptr) return FALSE;
  *cx = list->cx;
  *cy = list->cy;
  return TRUE;
}

extern "C" int WINAPI ImageList_Add(HIMAGELIST handle, HBITMAP image, HBITMAP mask) {
  _IMAGELIST* list = Valid(handle);
  int width = 0, height = 0;
  std::vector<uint32_t> strip;
  if (list == nullptr || !ReadPixels(image, width, height, strip)) return -1;
  std::vector<uint32_t> maskPixels;
  int mw = 0, mh = 0;
  // A mask of another size than the image is ignored, and the strip is then added as opaque.
  const bool haveMask = mask && ReadPixels(mask, mw, mh, maskPixels) && mw == width && mh == height;
  return AddStrip(*list, strip, width, height,
                  [&](size_t at) { return haveMask && (maskPixels[at] & 0xFFFFFF) != 0; });
}

extern "C" int WINAPI ImageList_AddMasked(HIMAGELIST handle, HBITMAP image, COLORREF maskColor) {
  _IMAGELIST* list = Valid(handle);
  int width = 0, height = 0;
  std::vector<uint32_t> strip;
  if (list == nullptr || !ReadPixels(image, width, height, strip)) return -1;
  const uint32_t key = Pixel(maskColor);
  return AddStrip(*list, strip, width, height, [&](size_t at) { return strip[at] == key; });
}

extern "C" HIMAGELIST WINAPI ImageList_LoadImageW(HINSTANCE instance, LPCWSTR name, int cx, int grow,
                                                  COLORREF maskColor, UINT type, UINT flags) {
  if (type != IMAGE_BITMAP) return nullptr;
  HBITMAP bitmap = (HBITMAP)LoadImageW(instance, name, IMAGE_BITMAP, 0, 0, flags | LR_CREATEDIBSECTION);
  int width = 0, height = 0;
  std::vector<uint32_t> strip;
  // A failed load arrives here as a null bitmap, which ReadPixels refuses. Testing cx here also
  // keeps the division below from dividing by zero.
  if (!ReadPixels(bitmap, width, height, strip) || cx <= 0) {
    if (bitmap) DeleteObject(bitmap);
    return nullptr;
  }
  const bool masked = maskColor != CLR_NONE;
  HIMAGELIST list = ImageList_Create(cx, height, (masked ? ILC_MASK : 0) | ILC_COLOR24, width / cx, grow);
  // The top-left pixel goes through Rgb because ImageList_AddMasked takes a COLORREF and converts
  // it back.
  const COLORREF key = maskColor == CLR_DEFAULT && !strip.empty() ? Rgb(strip[0]) : maskColor;
  const int first = masked ? ImageList_AddMasked(list, bitmap, key) : ImageList_Add(list, bitmap, nullptr);
  DeleteObject(bitmap);
  // A bitmap narrower than cx yields no image, so the new list is destroyed rather than returned
  // empty.
  if (first < 0) {
    ImageList_Destroy(list);
    return nullptr;
  }
  return list;
}

extern "C" BOOL WINAPI ImageList_Remove(HIMAGELIST handle, int index) {
  _IMAGELIST* list = Valid(handle);
  if (list == nullptr || index < -1 || index >= (int)list->pixels.size()) return FALSE;
  if (index == -1) {
    list->pixels.clear();
    list->masks.clear();
  } else {
    // Images behind the removed one move down, so their indices drop by one.
    list->pixels.erase(list->pixels.begin() + index);
    list->masks.erase(list->masks.begin() + index);
  }
  return TRUE;
}

extern "C" COLORREF WINAPI ImageList_SetBkColor(HIMAGELIST handle, COLORREF color) {
  _IMAGELIST* list = Valid(handle);
  if (list == nullptr) return CLR_NONE;
  return std::exchange(list->bkColor, color);
}

extern "C" COLORREF WINAPI ImageList_GetBkColor(HIMAGELIST handle) {
  _IMAGELIST* list = Valid(handle);
  return list ? list->bkColor : CLR_NONE;
}

extern "C" BOOL WINAPI ImageList_SetOverlayImage(HIMAGELIST handle, int image, int overlay) {
  _IMAGELIST* list = Valid(handle);
  if (list == nullptr || overlay < 1 || overlay > 15 || image < -1 || image >= (int)list->pixels.size())
    return FALSE;
  // Image -1 clears the overlay number again.
  list->overlays[overlay] = image;
  return TRUE;
}

extern "C" BOOL WINAPI ImageList_DrawEx(HIMAGELIST handle, int index, HDC dc, int x, int y, int dx, int dy,
                                        COLORREF rgbBk, COLORREF, UINT style) {
  _IMAGELIST* list = Valid(handle);
  if (list == nullptr || dc == nullptr || index < 0 || index >= (int)list->pixels.size()) return FALSE;
  // Zero or a negative size takes the full image; a larger one is capped, which keeps DrawImage
  // inside its vectors.
  const int width = dx > 0 ? std::min(dx, list->cx) : list->cx;
  const int height = dy > 0 ? std::min(dy, list->cy) : list->cy;
  DrawImage(*list, index, dc, x, y, width, height, rgbBk, style & ~ILD_OVERLAYMASK);
  // The overlay number sits in bits 8 to 11: style 0x200 names overlay 2.
  const int overlay = (int)((style & ILD_OVERLAYMASK) >> 8);
  const int overlayImage = overlay ? list->overlays[overlay] : -1;
  // Drawn second and without a background, the overlay leaves the base image visible around it. It
  // follows a 50 percent blend but not a 25 percent one.
  if (overlayImage >= 0)
    DrawImage(*list, overlayImage, dc, x, y, width, height, CLR_NONE, ILD_TRANSPARENT | (style & ILD_BLEND50));
  return TRUE;
}

extern "C" BOOL WINAPI ImageList_Draw(HIMAGELIST handle, int index, HDC dc, int x, int y, UINT style) {
  return ImageList_DrawEx(handle, index, dc, x, y, 0, 0, CLR_DEFAULT, CLR_DEFAULT, style);
}
