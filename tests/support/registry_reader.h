// Reading back what the code under test wrote to the registry. Header only:
// the programs that use it link the platform layer themselves.
#pragma once

#include <string>
#include <vector>

#include "registry/registry.h"

// The text of a string value, or "<no key>" / "<no value>" where there is none.
inline std::u16string RegistryText(HKEY root, const std::u16string& keyPath, const char16_t* valueName) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, keyPath.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return u"<no key>";
  DWORD type = 0, size = 0;
  LSTATUS status = RegQueryValueExW(key, valueName, nullptr, &type, nullptr, &size);
  std::vector<WCHAR> text(size / sizeof(WCHAR) + 1, 0);
  if (status == ERROR_SUCCESS)
    status = RegQueryValueExW(key, valueName, nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &size);
  RegCloseKey(key);
  if (status != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return u"<no value>";
  return std::u16string(text.data());
}

// A DWORD value, or `fallback` where there is none.
inline DWORD RegistryNumber(HKEY root, const std::u16string& keyPath, const char16_t* valueName,
                            DWORD fallback = 0xFFFFFFFF) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, keyPath.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return fallback;
  DWORD value = 0, type = 0, size = sizeof value;
  const LSTATUS status = RegQueryValueExW(key, valueName, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
  RegCloseKey(key);
  return status == ERROR_SUCCESS && type == REG_DWORD ? value : fallback;
}
