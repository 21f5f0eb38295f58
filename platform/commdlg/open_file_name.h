// The open-file dialog. A policy can play the user, as for the folder
// browser: it sees what the dialog was given and answers with the files
// chosen (Windows paths, one folder) or Cancel. Without a policy the dialog
// is a window on a display a person sees, and Cancel without one.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "base/wintypes.h"

typedef UINT_PTR(CALLBACK* LPOFNHOOKPROC)(HWND, UINT, WPARAM, LPARAM);

typedef struct tagOFNW {
  DWORD lStructSize;
  HWND hwndOwner;
  HINSTANCE hInstance;
  LPCWSTR lpstrFilter;  // pairs of description and patterns, NUL-separated, double-NUL ended
  LPWSTR lpstrCustomFilter;
  DWORD nMaxCustFilter;
  DWORD nFilterIndex;  // 1-based
  LPWSTR lpstrFile;
  DWORD nMaxFile;  // characters of lpstrFile
  LPWSTR lpstrFileTitle;
  DWORD nMaxFileTitle;
  LPCWSTR lpstrInitialDir;
  LPCWSTR lpstrTitle;
  DWORD Flags;
  WORD nFileOffset;
  WORD nFileExtension;
  LPCWSTR lpstrDefExt;
  LPARAM lCustData;
  LPOFNHOOKPROC lpfnHook;
  LPCWSTR lpTemplateName;
  void* pvReserved;
  DWORD dwReserved;
  DWORD FlagsEx;
} OPENFILENAMEW, *LPOPENFILENAMEW;
typedef OPENFILENAMEW OPENFILENAME;
typedef LPOPENFILENAMEW LPOPENFILENAME;

// The record without its last three members, as older callers size it.
#define OPENFILENAME_SIZE_VERSION_400W offsetof(OPENFILENAMEW, pvReserved)
#define OPENFILENAME_SIZE_VERSION_400 OPENFILENAME_SIZE_VERSION_400W
// What the record measures on 32-bit Windows, whole and without its last
// three members: programs made there pass these sizes.
#define PELKO_OPENFILENAME_SIZE_WIN32 88
#define PELKO_OPENFILENAME_SIZE_400_WIN32 76

#define OFN_READONLY 0x00000001
#define OFN_OVERWRITEPROMPT 0x00000002
#define OFN_HIDEREADONLY 0x00000004
#define OFN_NOCHANGEDIR 0x00000008
#define OFN_SHOWHELP 0x00000010
#define OFN_ENABLEHOOK 0x00000020
#define OFN_ENABLETEMPLATE 0x00000040
#define OFN_NOVALIDATE 0x00000100
#define OFN_ALLOWMULTISELECT 0x00000200
#define OFN_EXTENSIONDIFFERENT 0x00000400
#define OFN_PATHMUSTEXIST 0x00000800
#define OFN_FILEMUSTEXIST 0x00001000
#define OFN_CREATEPROMPT 0x00002000
#define OFN_NOREADONLYRETURN 0x00008000
#define OFN_EXPLORER 0x00080000
#define OFN_NODEREFERENCELINKS 0x00100000
#define OFN_LONGNAMES 0x00200000
#define OFN_ENABLESIZING 0x00800000
#define OFN_DONTADDTORECENT 0x02000000
#define OFN_FORCESHOWHIDDEN 0x10000000

extern "C" {
// TRUE when the user chose; the buffer then holds one full path, or (several
// files) the folder and each name, NUL-separated and double-NUL ended.
// FALSE on Cancel (CommDlgExtendedError 0) and on failure: FNERR_BUFFERTOOSMALL
// when the choice does not fit (the first character then holds the size
// needed), CDERR_STRUCTSIZE, CDERR_INITIALIZATION.
PELKO_API BOOL WINAPI GetOpenFileNameW(LPOPENFILENAMEW ofn);
}
#define GetOpenFileName GetOpenFileNameW

struct PelkoOpenFileRecord {
  HWND owner;
  std::u16string title;
  std::vector<std::pair<std::u16string, std::u16string>> filters;  // description, patterns
  DWORD filterIndex;
  std::u16string initialFolder;  // Windows path
  std::u16string defaultExtension;
  std::u16string initialFile;  // what the caller's buffer held
  DWORD flags;
  DWORD maxFile;
};

struct PelkoOpenFileAnswer {
  bool ok = false;
  std::vector<std::u16string> files;  // Windows paths in one folder; several only with OFN_ALLOWMULTISELECT
  DWORD filterIndex = 0;              // 0 keeps the caller's
};

typedef std::function<PelkoOpenFileAnswer(const PelkoOpenFileRecord& dialog)> PelkoOpenFilePolicy;
// NULL restores the default: cancel.
PELKO_API void PelkoSetOpenFilePolicy(PelkoOpenFilePolicy policy);
