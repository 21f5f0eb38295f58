/*
 * Reads the Windows version from the system call and the DirectX version from the registry, and
 * compares GUIDs byte by byte.
 */
#include "SystemInfo.h"

#include <cstring>

// The lowest byte of GetVersion holds the major number.
int GetOSMajorVersion() { return (int)(GetVersion() & 0xFF); }

int GetDirectXVersion() {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Microsoft\\DirectX", 0, KEY_READ, &key) != ERROR_SUCCESS) return 0;
  WCHAR text[128] = {};
  DWORD size = sizeof text - sizeof(WCHAR);  // room for a terminator the value may lack
  DWORD type = 0;
  const LSTATUS status = RegQueryValueExW(key, u"Version", nullptr, &type, (LPBYTE)text, &size);
  RegCloseKey(key);
  if (status != ERROR_SUCCESS || type != REG_SZ) return 0;
  int major = 0, minor = 0, revision = 0, build = 0;
  // "4.09.00.0904" gives minor 9 and revision 0, so the result is 0x900; parts missing from the
  // text stay 0.
  swscanf(text, u"%d.%d.%d.%d", &major, &minor, &revision, &build);
  return (minor << 8) | revision;
}

BOOL IsEqualGUID(const GUID* a, const GUID* b) { return memcmp(a, b, sizeof(GUID)) == 0; }
