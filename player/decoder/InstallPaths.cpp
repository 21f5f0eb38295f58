/*
 * Resolves the decoder's folders from the sources that can name them. The install folder starts
 * empty and takes the per-user registry value if it is a REG_SZ string, else the system directory.
 */
#include "InstallPaths.h"

#include "CpuCapsRecord.h"
#include "FileServices.h"

namespace {
const WCHAR kProfileRoot[] = u"Software\\Pomu\\Pelko";
const WCHAR kInstallDirValue[] = u"Install_Dir";
const WCHAR kCodecSuffix[] = u"\\codec";
}  // namespace

void InstallPaths::fill(HMODULE module) {
  WCHAR path[MAX_PATH] = {};
  GetModuleFileNameW(module, path, MAX_PATH);
  moduleFolder = folderOfPath(path);

  installFolder.Empty();
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kProfileRoot, 0, KEY_READ, &key) == ERROR_SUCCESS) {
    WCHAR value[MAX_PATH] = {};
    // One character is held back, so the zeroed buffer still ends the string when the stored data
    // has no terminator.
    DWORD bytes = sizeof(value) - sizeof(WCHAR);
    DWORD type = 0;
    if (RegQueryValueExW(key, kInstallDirValue, nullptr, &type, reinterpret_cast<BYTE*>(value), &bytes) ==
            ERROR_SUCCESS &&
        type == REG_SZ) {
      installFolder = CString(value) + kCodecSuffix;
    }
    RegCloseKey(key);
  }
  if (installFolder.IsEmpty()) {
    WCHAR system[MAX_PATH] = {};
    const UINT n = GetSystemDirectoryW(system, MAX_PATH);
    if (n > 0 && n < MAX_PATH) installFolder = system;
  }
  processCpuCaps();
}
