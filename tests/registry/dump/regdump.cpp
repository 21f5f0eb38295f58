// regdump HKCU|HKLM <key>: prints the key's values, one a line, as
// "<name>|<type>|<data in hex>". The registry tests run it to see what a
// process that knows only the hive files finds there.
#include <cstdio>
#include <cstring>
#include <string>

#include "base/unicode.h"
#include "registry/registry.h"

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  HKEY root = std::strcmp(argv[1], "HKLM") == 0 ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
  HKEY key = nullptr;
  std::u16string path = PelkoUtf8ToUtf16(argv[2]);
  if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return 1;
  for (DWORD i = 0;; ++i) {
    WCHAR name[256];
    BYTE data[4096];
    DWORD nameChars = 256, size = sizeof data, type = 0;
    LONG error = RegEnumValueW(key, i, name, &nameChars, nullptr, &type, data, &size);
    if (error == ERROR_NO_MORE_ITEMS) break;
    if (error != ERROR_SUCCESS) return 1;
    std::printf("%s|%u|", PelkoUtf16ToUtf8(std::u16string(name, nameChars)).c_str(), type);
    for (DWORD b = 0; b < size; ++b) std::printf("%02x", data[b]);
    std::printf("\n");
  }
  RegCloseKey(key);
  return 0;
}
