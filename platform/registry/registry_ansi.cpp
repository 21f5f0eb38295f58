// The single-byte ("A") registry functions: names and string data pass
// through the ANSI code page on their way to and from the wide functions.
#include <vector>

#include "registry/regansi.h"
#include "registry/registry.h"

namespace {

bool IsStringType(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ; }

// A null name stays null (the default value, or no subkey).
struct WideArg {
  // Records null separately from the text, because an empty string converts to an empty wide
  // string and the two could not be told apart afterwards.
  explicit WideArg(LPCSTR text) : isNull(text == nullptr), wide(text ? RegAnsiToWide(text) : std::u16string()) {}
  // The pointer leads into this object's own string, so the WideArg must outlive the wide call;
  // the callers keep it in a named local for that reason.
  LPCWSTR get() const { return isNull ? nullptr : wide.c_str(); }
  bool isNull;
  std::u16string wide;
};

}  // namespace

extern "C" {

LSTATUS WINAPI RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD reserved, LPSTR keyClass, DWORD options, REGSAM access,
                               LPSECURITY_ATTRIBUTES security, HKEY* result, LPDWORD disposition) {
  WideArg wideSubKey(subKey);
  return RegCreateKeyExW(key, wideSubKey.get(), reserved, nullptr, options, access, security, result, disposition);
}

LSTATUS WINAPI RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD options, REGSAM access, HKEY* result) {
  WideArg wideSubKey(subKey);
  return RegOpenKeyExW(key, wideSubKey.get(), options, access, result);
}

// Fetches the whole value in wide form before touching the caller's buffer, since the size in
// code-page bytes is known only after conversion. A REG_SZ "abc" stored with its terminator takes
// 8 bytes wide and comes out as 4.
LSTATUS WINAPI RegQueryValueExA(HKEY key, LPCSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data,
                                LPDWORD dataSize) {
  if (data != nullptr && dataSize == nullptr) return ERROR_INVALID_PARAMETER;
  WideArg wideName(valueName);
  DWORD wideType = 0;
  std::vector<BYTE> wide;
  LONG error;
  do {  // the value may grow in another process between the two calls
    DWORD size = 0;
    error = RegQueryValueExW(key, wideName.get(), nullptr, &wideType, nullptr, &size);
    if (error != ERROR_SUCCESS) return error;
    wide.resize(size);
    error = RegQueryValueExW(key, wideName.get(), nullptr, &wideType, wide.data(), &size);
    // Trims the buffer to what the second call reported, in case the value shrank between the two.
    wide.resize(size);
  } while (error == ERROR_MORE_DATA);
  if (error != ERROR_SUCCESS) return error;

  std::vector<BYTE> out = std::move(wide);
  if (IsStringType(wideType)) {
    // Only whole 16-bit units are converted, so an odd last byte is dropped.
    std::u16string text(out.size() / 2, u'\0');
    std::memcpy(text.data(), out.data(), text.size() * 2);
    std::string narrow = RegWideToAnsi(text);
    out.assign(narrow.begin(), narrow.end());
  }
  if (type) *type = wideType;
  if (dataSize == nullptr) return ERROR_SUCCESS;
  // The capacity has to be saved before the size needed overwrites it; ERROR_MORE_DATA then still
  // tells the caller how much to allocate.
  DWORD capacity = *dataSize;
  *dataSize = static_cast<DWORD>(out.size());
  if (data == nullptr) return ERROR_SUCCESS;
  if (capacity < out.size()) return ERROR_MORE_DATA;
  if (!out.empty()) std::memcpy(data, out.data(), out.size());
  return ERROR_SUCCESS;
}

LSTATUS WINAPI RegSetValueExA(HKEY key, LPCSTR valueName, DWORD reserved, DWORD type, const BYTE* data,
                              DWORD dataSize) {
  WideArg wideName(valueName);
  if (!IsStringType(type) || data == nullptr) return RegSetValueExW(key, wideName.get(), reserved, type, data, dataSize);
  // The view spans dataSize bytes instead of ending at the first zero, so the later strings of a
  // REG_MULTI_SZ are included.
  std::u16string text = RegAnsiToWide(std::string_view(reinterpret_cast<const char*>(data), dataSize));
  return RegSetValueExW(key, wideName.get(), reserved, type, reinterpret_cast<const BYTE*>(text.data()),
                        static_cast<DWORD>(text.size() * 2));
}

}  // extern "C"
