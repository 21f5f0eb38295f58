// Icons and cursors. A group resource lists the images of one icon in several
// sizes; the image nearest the system's 32 x 32 is taken, as LoadIcon does.
#include "resources/icons.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "base/errors.h"
#include "gdi/bitmaps.h"
#include "kernel/modules.h"
#include "resources/icon_loading.h"
#include "resources/resource_table.h"

namespace {

// Keeps icons and cursors as numbered entries of one locked table and turns their stored images
// into bitmaps on request. LoadIconImage answers from the shared handles if it can; otherwise it
// picks an image from the group resource, copies its bytes and registers them. Stock entries hold
// no image, so they work as handles but GetIconInfo refuses them. GetIconInfo splits the stored
// DIB into a colour and a mask bitmap, and Destroy removes only entries that are not shared. The
// table's lock guards both maps and the handle counter.
struct IconObject {
  bool cursor = false;
  bool shared = false;  // stock, or loaded from a resource
  POINT hotspot{0, 0};
  std::vector<uint8_t> image;  // BITMAPINFOHEADER (doubled height), colours, XOR bits, AND mask
};

struct IconTable {
  std::mutex lock;
  std::map<uintptr_t, std::unique_ptr<IconObject>> icons;
  // (module path, cursor, resource number or name) -> its shared handle
  std::map<std::tuple<std::string, bool, std::u16string>, HICON> loaded;
  uintptr_t next = 0x50000;
};

// Created on first use and never deleted, so calls made while static objects are being destroyed
// still find it.
IconTable& Table() {
  static IconTable* table = new IconTable;
  return *table;
}

// The caller must hold table.lock. The counter moves before use, so the first handle is 0x50004,
// and a destroyed handle's number is not given out again.
HICON Register(IconTable& table, std::unique_ptr<IconObject> icon) {
  table.next += 4;
  table.icons[table.next] = std::move(icon);
  return reinterpret_cast<HICON>(table.next);
}

// The prefix keeps numbers and strings apart: resource number 101 gives "#101", a resource named
// "101" gives "$101".
std::u16string NameKey(LPCWSTR name) {
  if (IS_INTRESOURCE(name)) {
    std::u16string key = u"#";
    for (char c : std::to_string(reinterpret_cast<uintptr_t>(name))) key.push_back(static_cast<char16_t>(c));
    return key;
  }
  return std::u16string(u"$") + name;
}

bool IsStockId(LPCWSTR name, bool cursor) {
  if (!IS_INTRESOURCE(name)) return false;
  const auto id = static_cast<WORD>(reinterpret_cast<uintptr_t>(name));
  if (!cursor) return id >= 32512 && id <= 32518;
  // 32647 lies inside the second range but is not accepted.
  return (id >= 32512 && id <= 32516) || (id >= 32640 && id <= 32651 && id != 32647);
}

WORD Read16(const uint8_t* p) { return static_cast<WORD>(p[0] | p[1] << 8); }
// Bytes are joined one by one, so p needs no alignment. The top byte is widened to DWORD first,
// since shifting it as an int could reach the sign bit.
DWORD Read32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<DWORD>(p[3]) << 24; }

// The image id of the group's entry nearest size x size, deepest colour
// first; 0 when the group is malformed or empty. Images are numbered per .rc
// file, so they are looked up in the group's own compiled image.
WORD ChooseImage(const pelko::resources::Entry& group, bool cursor, int size) {
  const uint8_t* data = group.data;
  // The directory starts with three words: zero, the type (1 icon, 2 cursor) and the count.
  // Entries of 14 bytes follow.
  if (group.size < 6 || Read16(data) != 0 || Read16(data + 2) != (cursor ? 2 : 1)) return 0;
  const WORD count = Read16(data + 4);
  if (group.size < 6 + static_cast<size_t>(count) * 14) return 0;
  WORD best = 0;
  int bestDistance = 0, bestDepth = 0;
  for (WORD i = 0; i < count; ++i) {
    const uint8_t* e = data + 6 + i * 14;
    int width, height;
    if (cursor) {
      width = Read16(e);
      height = Read16(e + 2) / 2;  // a cursor entry counts the mask in its height
    } else {
      // The size is one byte here, so 256 is stored as 0.
      width = e[0] ? e[0] : 256;
      height = e[1] ? e[1] : 256;
    }
    const int depth = Read16(e + 6);
    const int distance = std::abs(width - size) + std::abs(height - size);
    // An id of 0 in `best` also means nothing is chosen yet. For size 32, a 48 x 48 image has
    // distance 32 and loses to a 32 x 32 one at 0; of two 32 x 32 images, the 8-bit one beats the
    // 4-bit one. On a full tie the earlier entry stays.
    if (best == 0 || distance < bestDistance || (distance == bestDistance && depth > bestDepth)) {
      best = Read16(e + 12);
      bestDistance = distance;
      bestDepth = depth;
    }
  }
  return best;
}

}  // namespace

namespace pelko::resources {

HICON LoadIconImage(HINSTANCE instance, LPCWSTR name, bool cursor, int wantedSize, bool shared) {
  IconTable& table = Table();
  if (instance == nullptr) {
    // Without a module only the system's icons and cursors exist.
    if (!IsStockId(name, cursor)) {
      SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
      return nullptr;
    }
    std::lock_guard<std::mutex> hold(table.lock);
    // The stock key carries no size, so one id gives the same handle whatever size is asked for. A
    // new slot starts null and is filled under the same lock.
    HICON& stock = table.loaded[{std::string(), cursor, NameKey(name)}];
    if (stock == nullptr) {
      auto icon = std::make_unique<IconObject>();
      icon->cursor = cursor;
      icon->shared = true;
      stock = Register(table, std::move(icon));
    }
    return stock;
  }
  // Shared handles are kept per resource and size.
  const auto key = std::make_tuple(PelkoModulePath(instance), cursor,
                                   NameKey(name) + u"@" + NameKey(MAKEINTRESOURCEW(wantedSize)));
  // The lock is dropped again after this look, so the resource is read and checked without holding
  // it.
  if (shared) {
    std::lock_guard<std::mutex> hold(table.lock);
    auto found = table.loaded.find(key);
    if (found != table.loaded.end()) return found->second;
  }
  const pelko::resources::Entry* group =
      pelko::resources::Find(instance, cursor ? RT_GROUP_CURSOR : RT_GROUP_ICON, name);
  if (group == nullptr) return nullptr;
  const WORD imageId = ChooseImage(*group, cursor, wantedSize);
  if (imageId == 0) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  const pelko::resources::Entry* image =
      pelko::resources::FindBeside(*group, cursor ? RT_CURSOR : RT_ICON, MAKEINTRESOURCEW(imageId));
  if (image == nullptr) return nullptr;
  auto icon = std::make_unique<IconObject>();
  icon->cursor = cursor;
  icon->shared = shared;
  const uint8_t* bits = image->data;
  size_t size = image->size;
  if (cursor) {
    if (size < 4) {
      SetLastError(ERROR_INVALID_DATA);
      return nullptr;
    }
    // A cursor resource puts its hotspot, two words, before the DIB; the rest is then read like an
    // icon's.
    icon->hotspot = POINT{Read16(bits), Read16(bits + 2)};
    bits += 4;
    size -= 4;
  }
  // Only DIB images: PNG-compressed entries serve sizes far above 32 x 32.
  if (size < sizeof(BITMAPINFOHEADER) || Read32(bits) != sizeof(BITMAPINFOHEADER)) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  // The bytes are copied, so the icon does not depend on the resource's memory afterwards.
  icon->image.assign(bits, bits + size);
  std::lock_guard<std::mutex> hold(table.lock);
  if (!shared) return Register(table, std::move(icon));
  // Another thread may have loaded the same resource since the first look. Its handle then wins
  // and this copy is dropped, so the key keeps a single handle.
  HICON& slot = table.loaded[key];
  if (slot == nullptr) slot = Register(table, std::move(icon));
  return slot;
}

}  // namespace pelko::resources

namespace {

// `cursor` only selects the error code; the entry is looked up by handle alone.
BOOL Destroy(HICON handle, bool cursor) {
  IconTable& table = Table();
  std::lock_guard<std::mutex> hold(table.lock);
  auto found = table.icons.find(reinterpret_cast<uintptr_t>(handle));
  if (found == table.icons.end()) {
    SetLastError(cursor ? ERROR_INVALID_CURSOR_HANDLE : ERROR_INVALID_ICON_HANDLE);
    return FALSE;
  }
  if (!found->second->shared) table.icons.erase(found);
  return TRUE;
}

// The bytes a DIB's rows take.
size_t DibBytes(int width, int height, int bitsPerPixel) {
  // Rows are padded to four bytes: 33 pixels at 1 bit take (33 + 31) / 32 * 4 = 8 bytes, 32 pixels
  // take 4.
  return static_cast<size_t>(((width * bitsPerPixel + 31) / 32) * 4) * height;
}

}  // namespace

extern "C" HICON WINAPI LoadIconW(HINSTANCE instance, LPCWSTR name) {
  return pelko::resources::LoadIconImage(instance, name, false, pelko::resources::kSystemIconSize, true);
}
extern "C" HCURSOR WINAPI LoadCursorW(HINSTANCE instance, LPCWSTR name) {
  return pelko::resources::LoadIconImage(instance, name, true, pelko::resources::kSystemIconSize, true);
}
extern "C" BOOL WINAPI DestroyIcon(HICON icon) { return Destroy(icon, false); }
extern "C" BOOL WINAPI DestroyCursor(HCURSOR cursor) { return Destroy(cursor, true); }

extern "C" BOOL WINAPI GetIconInfo(HICON handle, PICONINFO info) {
  IconObject icon;
  {
    IconTable& table = Table();
    std::lock_guard<std::mutex> hold(table.lock);
    auto found = table.icons.find(reinterpret_cast<uintptr_t>(handle));
    if (found == table.icons.end()) {
      SetLastError(ERROR_INVALID_ICON_HANDLE);
      return FALSE;
    }
    // A copy taken under the lock lets the conversion run without it, even if another thread
    // destroys the icon meanwhile.
    icon = *found->second;
  }
  if (info == nullptr || icon.image.empty()) {
    SetLastError(info == nullptr ? ERROR_INVALID_PARAMETER : ERROR_NOT_SUPPORTED);
    return FALSE;
  }
  BITMAPINFOHEADER header;
  std::memcpy(&header, icon.image.data(), sizeof(header));
  const int width = header.biWidth, height = header.biHeight / 2;
  const int depth = header.biBitCount;
  // A biClrUsed of 0 stands for the full palette, 256 colours at 8 bits; deeper images have none.
  const size_t colours = depth <= 8 ? (header.biClrUsed ? header.biClrUsed : 1u << depth) : 0;
  const size_t xorOffset = sizeof(header) + colours * sizeof(RGBQUAD);
  // For 32 x 32 at 8 bits with a full palette, the XOR bits start at 40 + 256 * 4 = 1064 and take
  // 1024 bytes, so the mask starts at 2088 and the image needs 2216 bytes.
  const size_t andOffset = xorOffset + DibBytes(width, height, depth);
  if (width <= 0 || height <= 0 || header.biCompression != BI_RGB ||
      andOffset + DibBytes(width, height, 1) > icon.image.size()) {
    SetLastError(ERROR_INVALID_DATA);
    return FALSE;
  }
  // The image's header describes both halves; each bitmap gets its own.
  std::vector<uint8_t> colourInfo(icon.image.begin(), icon.image.begin() + static_cast<ptrdiff_t>(xorOffset));
  reinterpret_cast<BITMAPINFOHEADER*>(colourInfo.data())->biHeight = height;
  struct {
    BITMAPINFOHEADER header;
    RGBQUAD colours[2];
  } maskInfo{header, {{0, 0, 0, 0}, {255, 255, 255, 0}}};
  maskInfo.header.biHeight = height;
  maskInfo.header.biBitCount = 1;
  maskInfo.header.biClrUsed = 2;
  info->fIcon = !icon.cursor;
  // An icon has no hotspot of its own, so its centre is given.
  info->xHotspot = icon.cursor ? icon.hotspot.x : width / 2;
  info->yHotspot = icon.cursor ? icon.hotspot.y : height / 2;
  info->hbmColor = CreateBitmap(width, height, 1, 32, nullptr);
  info->hbmMask = CreateBitmap(width, height, 1, 1, nullptr);
  SetDIBits(nullptr, info->hbmColor, 0, height, icon.image.data() + xorOffset,
            reinterpret_cast<const BITMAPINFO*>(colourInfo.data()), DIB_RGB_COLORS);
  SetDIBits(nullptr, info->hbmMask, 0, height, icon.image.data() + andOffset,
            reinterpret_cast<const BITMAPINFO*>(&maskInfo), DIB_RGB_COLORS);
  return TRUE;
}
