// The resources of every module, read from their compiled .res images
// (layer-internal).
#pragma once

#include <cstdint>
#include <string>

#include "base/wintypes.h"

namespace pelko::resources {

// A type or name: a number, or a string compared without case.
struct ResId {
  bool numeric = true;
  WORD number = 0;
  std::u16string text;
};

struct Entry {
  ResId type;
  ResId name;
  WORD language = 0;
  const uint8_t* data = nullptr;
  DWORD size = 0;
};

// The entry with that type and name in a module (null = the program), or
// null with the Windows error set.
const Entry* Find(HMODULE module, LPCWSTR type, LPCWSTR name);
// The entry with that type and name compiled in the same .res image as
// another (an icon group's images), or null with the Windows error set.
const Entry* FindBeside(const Entry& sibling, LPCWSTR type, LPCWSTR name);

}  // namespace pelko::resources
