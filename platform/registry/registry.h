// The registry: HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE and HKEY_CLASSES_ROOT
// (the same keys as HKEY_LOCAL_MACHINE\Software\Classes), persisted as
// REGEDIT5 text files in $XDG_CONFIG_HOME/pelko/ and shared by every process
// of the user. Key and value names compare case-insensitively and keep the
// case they were created with. Results are Win32 error codes, as on Windows.
// The single-byte ("A") forms take names and string data in the ANSI code page.
#pragma once

#include <string>
#include <vector>

#include "base/base.h"

typedef LONG LSTATUS;
typedef DWORD REGSAM;

// Predefined keys carry the values Windows gives them (sign-extended).
#define HKEY_CLASSES_ROOT ((HKEY)(ULONG_PTR)((LONG)0x80000000))
#define HKEY_CURRENT_USER ((HKEY)(ULONG_PTR)((LONG)0x80000001))
#define HKEY_LOCAL_MACHINE ((HKEY)(ULONG_PTR)((LONG)0x80000002))

#define REG_NONE 0
#define REG_SZ 1
#define REG_EXPAND_SZ 2
#define REG_BINARY 3
#define REG_DWORD 4
#define REG_DWORD_LITTLE_ENDIAN 4
#define REG_DWORD_BIG_ENDIAN 5
#define REG_LINK 6
#define REG_MULTI_SZ 7
#define REG_QWORD 11

#define KEY_QUERY_VALUE 0x0001
#define KEY_SET_VALUE 0x0002
#define KEY_CREATE_SUB_KEY 0x0004
#define KEY_ENUMERATE_SUB_KEYS 0x0008
#define KEY_NOTIFY 0x0010
#define KEY_CREATE_LINK 0x0020
#define KEY_WOW64_64KEY 0x0100
#define KEY_WOW64_32KEY 0x0200
#define KEY_READ 0x20019
#define KEY_WRITE 0x20006
#define KEY_EXECUTE 0x20019
#define KEY_ALL_ACCESS 0xF003F

#define REG_OPTION_NON_VOLATILE 0x0000
#define REG_OPTION_VOLATILE 0x0001
#define REG_CREATED_NEW_KEY 1
#define REG_OPENED_EXISTING_KEY 2

extern "C" {
PELKO_API LSTATUS WINAPI RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD reserved, LPWSTR keyClass, DWORD options,
                                         REGSAM access, LPSECURITY_ATTRIBUTES security, HKEY* result,
                                         LPDWORD disposition);
PELKO_API LSTATUS WINAPI RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD reserved, LPSTR keyClass, DWORD options,
                                         REGSAM access, LPSECURITY_ATTRIBUTES security, HKEY* result,
                                         LPDWORD disposition);
PELKO_API LSTATUS WINAPI RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD options, REGSAM access, HKEY* result);
PELKO_API LSTATUS WINAPI RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD options, REGSAM access, HKEY* result);
PELKO_API LSTATUS WINAPI RegCloseKey(HKEY key);
PELKO_API LSTATUS WINAPI RegFlushKey(HKEY key);

// Sizes are in bytes; REG_SZ data includes its terminator. A null data
// pointer asks for the size; a buffer too small gives ERROR_MORE_DATA and the
// size needed.
PELKO_API LSTATUS WINAPI RegQueryValueExW(HKEY key, LPCWSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data,
                                          LPDWORD dataSize);
PELKO_API LSTATUS WINAPI RegQueryValueExA(HKEY key, LPCSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data,
                                          LPDWORD dataSize);
PELKO_API LSTATUS WINAPI RegSetValueExW(HKEY key, LPCWSTR valueName, DWORD reserved, DWORD type, const BYTE* data,
                                        DWORD dataSize);
PELKO_API LSTATUS WINAPI RegSetValueExA(HKEY key, LPCSTR valueName, DWORD reserved, DWORD type, const BYTE* data,
                                        DWORD dataSize);
PELKO_API LSTATUS WINAPI RegDeleteValueW(HKEY key, LPCWSTR valueName);
// Deletes a key that has no subkeys (ERROR_ACCESS_DENIED otherwise).
PELKO_API LSTATUS WINAPI RegDeleteKeyW(HKEY key, LPCWSTR subKey);
// Sets a value of a subkey (null or empty: of the key itself), creating the
// subkey and its missing parents; one change of the hive, saved once.
PELKO_API LSTATUS WINAPI RegSetKeyValueW(HKEY key, LPCWSTR subKey, LPCWSTR valueName, DWORD type, LPCVOID data,
                                         DWORD dataSize);
// Deletes a subkey with everything below it in one change of the hive; with
// a null subkey, the key's own values and subkeys (the key stays).
PELKO_API LSTATUS WINAPI RegDeleteTreeW(HKEY key, LPCWSTR subKey);

// Name sizes are in characters: in, the buffer with its terminator; out, the name without it.
PELKO_API LSTATUS WINAPI RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, LPDWORD nameChars, LPDWORD reserved,
                                       LPWSTR keyClass, LPDWORD classChars, PFILETIME lastWriteTime);
PELKO_API LSTATUS WINAPI RegEnumValueW(HKEY key, DWORD index, LPWSTR valueName, LPDWORD valueNameChars,
                                       LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD dataSize);
PELKO_API LSTATUS WINAPI RegQueryInfoKeyW(HKEY key, LPWSTR keyClass, LPDWORD classChars, LPDWORD reserved,
                                          LPDWORD subKeys, LPDWORD maxSubKeyChars, LPDWORD maxClassChars,
                                          LPDWORD values, LPDWORD maxValueNameChars, LPDWORD maxValueBytes,
                                          LPDWORD securityDescriptorBytes, PFILETIME lastWriteTime);
}

// A registry file found damaged (garbage lines, or cut off inside a line):
// what was loaded of it is used and written back, the file as found kept aside.
struct PelkoRegistryDamage {
  std::u16string file;  // Windows paths
  std::u16string keptAs;  // empty when no copy could be made (the file is then left as it is)
  size_t lines = 0;       // lines skipped
};
// The damage found since the last call, for the program to tell its user.
PELKO_API std::vector<PelkoRegistryDamage> PelkoTakeRegistryDamage();

// Text is wide (TCHAR is WCHAR): the plain names are the wide functions.
#define RegCreateKeyEx RegCreateKeyExW
#define RegOpenKeyEx RegOpenKeyExW
#define RegQueryValueEx RegQueryValueExW
#define RegSetValueEx RegSetValueExW
#define RegDeleteValue RegDeleteValueW
#define RegDeleteKey RegDeleteKeyW
#define RegSetKeyValue RegSetKeyValueW
#define RegDeleteTree RegDeleteTreeW
#define RegEnumKeyEx RegEnumKeyExW
#define RegEnumValue RegEnumValueW
#define RegQueryInfoKey RegQueryInfoKeyW
