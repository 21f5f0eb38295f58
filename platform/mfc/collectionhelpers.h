// The element helpers the template collections call: CompareElements (Find,
// Lookup) and HashKey (CMap). Specialise them for key types of your own.
#pragma once

#include <cstdint>
#include <type_traits>

#include "base/wintypes.h"

template <class TYPE, class ARG_TYPE>
BOOL CompareElements(const TYPE* pElement1, const ARG_TYPE* pElement2) {
  return *pElement1 == *pElement2;
}

template <class ARG_KEY>
UINT HashKey(ARG_KEY key) {
  using Key = std::remove_cv_t<std::remove_reference_t<ARG_KEY>>;
  uint64_t value;
  if constexpr (std::is_pointer_v<Key>) {
    // Heap addresses share their low bits; drop them.
    value = reinterpret_cast<uintptr_t>(key) >> 4;
  } else {
    value = static_cast<uint64_t>(key);
  }
  value *= 0x9E3779B97F4A7C15ull;  // spread neighbouring keys over the buckets
  return static_cast<UINT>(value >> 32);
}

// Strings hash by their characters, so equal texts in different buffers meet.
template <>
inline UINT HashKey<LPCWSTR>(LPCWSTR key) {
  UINT nHash = 0;
  if (key != nullptr) {
    while (*key != 0) nHash = (nHash << 5) + nHash + *key++;
  }
  return nHash;
}

template <>
inline UINT HashKey<LPCSTR>(LPCSTR key) {
  UINT nHash = 0;
  if (key != nullptr) {
    while (*key != 0) nHash = (nHash << 5) + nHash + static_cast<BYTE>(*key++);
  }
  return nHash;
}
