/*
 * Reads and writes strings and 32-bit numbers under one per-user registry key or a subkey of it.
 * The public functions go through shared helpers, except ReadRegDword, which does its own query.
 * Reads open only an existing key and fall back to an empty string or 0, while writes create a
 * missing key. Each call opens and closes its own handle, so nothing is kept between calls.
 */
#include "ProductRegistry.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr const char* kProductKey = "SOFTWARE\\Pelko";
constexpr DWORD kLargestString = 256;

std::string KeyPath(const char* subkey) {
  return subkey == nullptr ? std::string(kProductKey) : std::string(kProductKey) + "\\" + subkey;
}

std::string ReadString(const std::string& keyPath, const char* valueName) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, keyPath.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return {};
  // A longer value is read whole and cut, rather than lost.
  DWORD size = 0;
  DWORD type = 0;
  LSTATUS status = RegQueryValueExA(key, valueName, nullptr, &type, nullptr, &size);
  // One byte more than the value and filled with zeros, since the registry does not guarantee that
  // a stored string is terminated.
  std::vector<char> value(size_t(size) + 1, '\0');
  // A value that has grown since the size query fails here and reads as empty.
  if (status == ERROR_SUCCESS)
    status = RegQueryValueExA(key, valueName, nullptr, &type, reinterpret_cast<BYTE*>(value.data()), &size);
  RegCloseKey(key);
  if (status != ERROR_SUCCESS) return {};
  // Ends at the first zero or at 256 bytes, so a 300-character value gives its first 256.
  return std::string(value.data(), strnlen(value.data(), std::min<size_t>(size, kLargestString)));
}

LSTATUS WriteValue(const std::string& keyPath, const char* valueName, DWORD type, const BYTE* data, DWORD size) {
  HKEY key = nullptr;
  LSTATUS status = RegCreateKeyExA(HKEY_CURRENT_USER, keyPath.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                   KEY_WRITE, nullptr, &key, nullptr);
  if (status != ERROR_SUCCESS) return status;
  RegSetValueExA(key, valueName, 0, type, data, size);
  return RegCloseKey(key);
}

LSTATUS WriteText(const std::string& keyPath, const char* valueName, const char* text) {
  // A null pointer must not reach strlen.
  const char* value = text != nullptr ? text : "";
  // The size of a REG_SZ value includes the terminating zero: three characters are stored as 4
  // bytes.
  WriteValue(keyPath, valueName, REG_SZ, reinterpret_cast<const BYTE*>(value), DWORD(std::strlen(value) + 1));
  return ERROR_SUCCESS;
}

}  // namespace

std::string ReadRegString(const char* valueName) { return ReadString(KeyPath(nullptr), valueName); }

std::string ReadRegString(const char* subkey, const char* valueName) { return ReadString(KeyPath(subkey), valueName); }

DWORD ReadRegDword(const char* valueName) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kProductKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return 0;
  // Larger than a DWORD because the query fails on a value longer than its buffer; up to 256
  // bytes, the first four count.
  BYTE data[kLargestString] = {};
  DWORD size = sizeof data;
  DWORD type = 0;
  const LSTATUS status = RegQueryValueExA(key, valueName, nullptr, &type, data, &size);
  RegCloseKey(key);
  if (status != ERROR_SUCCESS || size < sizeof(DWORD)) return 0;
  DWORD number = 0;
  // The byte array has no promised alignment, so the number is copied out rather than read through
  // a cast.
  std::memcpy(&number, data, sizeof number);
  return number;
}

LSTATUS WriteRegDword(const char* valueName, DWORD number) {
  return WriteValue(KeyPath(nullptr), valueName, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number);
}

LSTATUS WriteRegString(const char* valueName, const char* text) { return WriteText(KeyPath(nullptr), valueName, text); }

LSTATUS WriteRegString(const char* subkey, const char* valueName, const char* text) {
  return WriteText(KeyPath(subkey), valueName, text);
}

LSTATUS WriteRegDword(const char* subkey, const char* valueName, DWORD number) {
  WriteValue(KeyPath(subkey), valueName, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number);
  return ERROR_SUCCESS;
}
