// The shell's known folders, given in Windows form ("C:\home\me\Documents"):
//   CSIDL_PERSONAL (My Documents)           the XDG documents folder (paths/xdg.h)
//   CSIDL_APPDATA, CSIDL_LOCAL_APPDATA      $XDG_DATA_HOME
//   CSIDL_PROGRAM_FILES                     the folder that holds the program folder
#pragma once

#include <string>

#include "base/errors.h"
#include "base/wintypes.h"

#define CSIDL_PERSONAL 0x0005
#define CSIDL_MYDOCUMENTS CSIDL_PERSONAL
#define CSIDL_APPDATA 0x001a
#define CSIDL_LOCAL_APPDATA 0x001c
#define CSIDL_PROGRAM_FILES 0x0026
#define CSIDL_FLAG_CREATE 0x8000
#define CSIDL_FLAG_DONT_VERIFY 0x4000
#define CSIDL_FLAG_MASK 0xFF00

#define SHGFP_TYPE_CURRENT 0
#define SHGFP_TYPE_DEFAULT 1

extern "C" {
// Fills path (MAX_PATH characters) and returns S_OK; S_FALSE when the folder
// does not exist (the path is filled all the same), unless CSIDL_FLAG_CREATE
// asked for it to be created; E_INVALIDARG for a folder it does not know.
PELKO_API HRESULT WINAPI SHGetFolderPathW(HWND owner, int folder, HANDLE token, DWORD flags, LPWSTR path);
// TRUE with the path of an existing (or, with create, created) folder.
PELKO_API BOOL WINAPI SHGetSpecialFolderPathW(HWND owner, LPWSTR path, int folder, BOOL create);
}

// The program folder, where the programs and modules are: $PELKO_PROGRAM_DIR
// when set, else the folder of the running executable. Native form.
PELKO_API std::string PelkoProgramFolder();

#define SHGetFolderPath SHGetFolderPathW
#define SHGetSpecialFolderPath SHGetSpecialFolderPathW
