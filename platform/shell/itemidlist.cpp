/*
 * Packs a folder's path into a one-item identifier list and unpacks it again, with a tag by which
 * PelkoPathOfIDList, and SHGetPathFromIDListW through it, refuse lists that don't carry it.
 */
#include "shell/itemidlist.h"

#include <cstring>

#include "com/comapi.h"

namespace {

// The item starts with this tag, then the path's UTF-16 units and a terminator.
constexpr char kTag[4] = {'P', 'K', 'F', 'S'};
constexpr size_t kHeader = sizeof(USHORT) + sizeof kTag;

}  // namespace

PIDLIST_ABSOLUTE PelkoFolderIDList(const std::u16string& path) {
  const size_t itemSize = kHeader + (path.size() + 1) * sizeof(char16_t);
  // cb has 16 bits: a path of 32763 units makes 6 + 32764 * 2 = 65534 bytes and fits, one unit
  // more makes 65536 and is refused.
  if (itemSize > 0xFFFF) return nullptr;
  auto* bytes = static_cast<BYTE*>(CoTaskMemAlloc(itemSize + sizeof(USHORT)));
  if (bytes == nullptr) return nullptr;
  const USHORT cb = (USHORT)itemSize, end = 0;
  memcpy(bytes, &cb, sizeof cb);
  memcpy(bytes + sizeof cb, kTag, sizeof kTag);
  memcpy(bytes + kHeader, path.c_str(), (path.size() + 1) * sizeof(char16_t));
  memcpy(bytes + itemSize, &end, sizeof end);
  return reinterpret_cast<PIDLIST_ABSOLUTE>(bytes);
}

bool PelkoPathOfIDList(PCIDLIST_ABSOLUTE list, std::u16string& path) {
  if (list == nullptr) return false;
  const auto* bytes = reinterpret_cast<const BYTE*>(list);
  USHORT cb = 0;
  memcpy(&cb, bytes, sizeof cb);
  // The least is 8 bytes, the header and a terminator, so path.back() below has a unit to read.
  if (cb < kHeader + sizeof(char16_t) || (cb - kHeader) % sizeof(char16_t) != 0) return false;
  if (memcmp(bytes + sizeof cb, kTag, sizeof kTag) != 0) return false;
  const size_t units = (cb - kHeader) / sizeof(char16_t);
  path.resize(units);
  memcpy(path.data(), bytes + kHeader, units * sizeof(char16_t));
  if (path.back() != 0) return false;
  path.pop_back();
  // A zero inside the path is refused, since readers of C strings would stop there and see another
  // folder.
  return path.find(u'\0') == std::u16string::npos;
}

extern "C" BOOL WINAPI SHGetPathFromIDListW(PCIDLIST_ABSOLUTE list, LPWSTR path) {
  if (path == nullptr) return FALSE;
  path[0] = 0;
  std::u16string found;
  if (!PelkoPathOfIDList(list, found) || found.size() >= MAX_PATH) return FALSE;
  memcpy(path, found.c_str(), (found.size() + 1) * sizeof(char16_t));
  return TRUE;
}

extern "C" void WINAPI ILFree(LPITEMIDLIST list) { CoTaskMemFree(list); }
