// Reading .res images: a sequence of entries, each a header (data size,
// header size, type, name, flags, language) followed by DWORD-aligned data.
#include "resources/resource_table.h"

#include <dlfcn.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <vector>

#include "base/errors.h"
#include "kernel/modules.h"
#include "resources/resapi.h"

namespace pelko::resources {
namespace {

// Registration parses an image into entries and files them under the resolved path of the module
// that carries it. Lookups walk that shared registry under its lock and hand out pointers to its
// entries, and those pointers serve as the HRSRC handles that the load and size calls read back
// without locking. Entries point into the image instead of copying its data, so the image must
// stay mapped while they are in use.
struct Image {
  std::string modulePath;  // resolved when registered
  std::deque<Entry> entries;
};

// Deques, because appending at the end leaves existing elements in place: an entry pointer handed
// out earlier survives later registrations.
struct Registry {
  std::mutex lock;
  std::deque<Image> images;
};

// Created on first use, so registration can run before main whatever the order of static
// initialisers. It is never deleted, so lookups during exit still find it.
Registry& TheRegistry() {
  static Registry* registry = new Registry;
  return *registry;
}

// Both sides of a path comparison go through here, so symbolic links and relative parts do not
// matter. A path that cannot be resolved is kept as it is.
std::string Resolved(const std::string& path) {
  char buffer[PATH_MAX];
  return realpath(path.c_str(), buffer) ? std::string(buffer) : path;
}

// Reads a type or name field; advances pos. False when it runs off the end.
bool ReadId(const uint8_t* base, size_t end, size_t& pos, ResId& id) {
  if (pos + 2 > end) return false;
  WORD first;
  std::memcpy(&first, base + pos, 2);
  if (first == 0xFFFF) {
    if (pos + 4 > end) return false;
    id.numeric = true;
    std::memcpy(&id.number, base + pos + 2, 2);
    pos += 4;
    return true;
  }
  id.numeric = false;
  // The word already peeked at is the string's first character, so the loop reads it again; an
  // empty string takes just its terminator.
  for (;;) {
    if (pos + 2 > end) return false;
    char16_t c;
    std::memcpy(&c, base + pos, 2);
    pos += 2;
    if (c == 0) return true;
    id.text.push_back(c);
  }
}

bool Parse(const uint8_t* image, size_t size, std::deque<Entry>& entries) {
  size_t pos = 0;
  while (pos + 8 <= size) {
    DWORD dataSize, headerSize;
    std::memcpy(&dataSize, image + pos, 4);
    std::memcpy(&headerSize, image + pos + 4, 4);
    // The order matters: once the header is known to fit, the subtraction in the last test cannot
    // wrap below zero.
    if (headerSize < 16 || pos + headerSize > size || dataSize > size - pos - headerSize) return false;
    const size_t headerEnd = pos + headerSize;
    size_t field = pos + 8;
    Entry entry;
    // The limit is the header's end, so a string without a terminator fails here instead of
    // running on into the data.
    if (!ReadId(image, headerEnd, field, entry.type) || !ReadId(image, headerEnd, field, entry.name)) return false;
    // With the entry at 0, a numeric type ends at 12 and the name "AB" at 18; the fixed fields
    // then start at 20 and the language is at 26.
    field = (field + 3) & ~size_t(3);
    // DataVersion (4), MemoryFlags (2), LanguageId (2), Version, Characteristics.
    if (field + 8 > headerEnd) return false;
    std::memcpy(&entry.language, image + field + 6, 2);
    entry.data = image + headerEnd;
    entry.size = dataSize;
    // The first, empty entry only marks the file as 32-bit.
    if (!(entry.type.numeric && entry.type.number == 0)) entries.push_back(std::move(entry));
    // A 32-byte header with 5 bytes of data ends at 37, so the next entry starts at 40. After the
    // last entry this may pass the image's size, which just ends the loop.
    pos = (headerEnd + dataSize + 3) & ~size_t(3);
  }
  return true;
}

bool Matches(const ResId& id, LPCWSTR wanted) {
  // Must come first: a numeric id is not an address and cannot be dereferenced as a string.
  if (IS_INTRESOURCE(wanted)) return id.numeric && id.number == static_cast<WORD>(reinterpret_cast<uintptr_t>(wanted));
  // "#123" names the number 123.
  if (wanted[0] == u'#') {
    WORD number = 0;
    for (const WCHAR* p = wanted + 1; *p >= u'0' && *p <= u'9'; ++p) number = static_cast<WORD>(number * 10 + (*p - u'0'));
    return id.numeric && id.number == number;
  }
  if (id.numeric) return false;
  size_t i = 0;
  for (; wanted[i] != 0; ++i) {
    if (i >= id.text.size()) return false;
    char16_t a = wanted[i], b = id.text[i];
    if (a >= u'a' && a <= u'z') a = static_cast<char16_t>(a - 32);
    if (b >= u'a' && b <= u'z') b = static_cast<char16_t>(b - 32);
    if (a != b) return false;
  }
  // Rejects a wanted string that is only a prefix: "ab" against "ABC" stops at 2, not 3.
  return i == id.text.size();
}

}  // namespace

const Entry* Find(HMODULE module, LPCWSTR type, LPCWSTR name) {
  if (type == nullptr || name == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const std::string path = Resolved(PelkoModulePath(module));
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> hold(registry.lock);
  // Tells the two errors apart: a known type without this name, or no such type in the module.
  bool typeSeen = false;
  for (const Image& image : registry.images) {
    // Several images may share a path; the search goes on through them in registration order and
    // the first match wins.
    if (image.modulePath != path) continue;
    for (const Entry& entry : image.entries) {
      if (!Matches(entry.type, type)) continue;
      typeSeen = true;
      if (Matches(entry.name, name)) return &entry;
    }
  }
  SetLastError(typeSeen ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND);
  return nullptr;
}

const Entry* FindBeside(const Entry& sibling, LPCWSTR type, LPCWSTR name) {
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> hold(registry.lock);
  for (const Image& image : registry.images) {
    bool holdsSibling = false;
    // Compares addresses, not contents, so the sibling must be the registry's own entry; a copy of
    // it matches no image.
    for (const Entry& entry : image.entries) holdsSibling = holdsSibling || &entry == &sibling;
    if (!holdsSibling) continue;
    for (const Entry& entry : image.entries)
      if (Matches(entry.type, type) && Matches(entry.name, name)) return &entry;
  }
  SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
  return nullptr;
}

}  // namespace pelko::resources

using namespace pelko::resources;

extern "C" void PelkoRegisterResources(const void* image, size_t size) {
  // The module that carries the image: the program, or a loaded module.
  Dl_info info{};
  std::string path;
  // A file name without a slash is not taken as a path, since resolving it would depend on the
  // current directory; the program's path is used instead.
  if (dladdr(image, &info) != 0 && info.dli_fname != nullptr && std::strchr(info.dli_fname, '/') != nullptr)
    path = Resolved(info.dli_fname);
  if (path.empty() || path == Resolved(PelkoModulePath(nullptr))) path = Resolved(PelkoModulePath(nullptr));
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> hold(registry.lock);
  registry.images.emplace_back();
  Image& entry = registry.images.back();
  entry.modulePath = path;
  // A malformed image is dropped whole, with the entries read before the error. The lock has been
  // held since it was added, so no lookup can have returned one of them.
  if (!Parse(static_cast<const uint8_t*>(image), size, entry.entries)) registry.images.pop_back();
}

extern "C" HRSRC WINAPI FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type) {
  return reinterpret_cast<HRSRC>(const_cast<Entry*>(Find(module, type, name)));
}

// Type and name come in the opposite order to FindResourceW, and the language plays no part in the
// choice.
extern "C" HRSRC WINAPI FindResourceExW(HMODULE module, LPCWSTR type, LPCWSTR name, WORD) {
  return FindResourceW(module, name, type);
}

extern "C" HGLOBAL WINAPI LoadResource(HMODULE, HRSRC resource) {
  if (resource == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  // Resource data is part of the module image: the handle is its address.
  return const_cast<uint8_t*>(reinterpret_cast<const Entry*>(resource)->data);
}

extern "C" LPVOID WINAPI LockResource(HGLOBAL data) { return data; }

// The size from the entry's header, without alignment padding: 5 bytes of data give 5, not 8.
extern "C" DWORD WINAPI SizeofResource(HMODULE, HRSRC resource) {
  if (resource == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  return reinterpret_cast<const Entry*>(resource)->size;
}

extern "C" BOOL WINAPI FreeResource(HGLOBAL) { return FALSE; }  // nothing to free, as in Win32
