/*
 * Writes single string values into the registry through one helper, which creates the key when it
 * is missing and hands a registry error back to the caller.
 */
#include "install_values.h"

#include "paths/pathmap.h"
#include "registry/registry.h"

namespace {

long WriteString(HKEY root, const char16_t* keyPath, const char16_t* name, const std::u16string& text) {
  HKEY key = nullptr;
  LONG error = RegCreateKeyExW(root, keyPath, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &key, nullptr);
  if (error != ERROR_SUCCESS) return error;
  // The size is in bytes and includes the final zero: 3 characters are stored as 8 bytes.
  error = RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                         static_cast<DWORD>((text.size() + 1) * sizeof(char16_t)));
  RegCloseKey(key);
  return error;
}

}  // namespace

long WriteInstallFolder(const std::string& programFolder) {
  return WriteString(HKEY_CURRENT_USER, u"Software\\Pelko", u"Install_Dir", PelkoFromNativePath(programFolder));
}

long WriteDirectXVersion() {
  return WriteString(HKEY_LOCAL_MACHINE, u"Software\\Microsoft\\DirectX", u"Version", u"4.09.00.0904");
}
