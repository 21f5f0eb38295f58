// The shell's folder browser. On a display a person sees, it is a window of
// the layer (browse_folder_dialog.h). Where a policy is set, or without such
// a display, it is a hidden stand-in window: the caller's callback hears
// BFFM_INITIALIZED on it and may move the selection with BFFM_SETSELECTIONW;
// then the policy plays the user, pressing OK (keeping the selection or
// choosing another folder) or Cancel. With no policy set, the user cancels.
#pragma once

#include <functional>
#include <string>

#include "base/wintypes.h"
#include "shell/itemidlist.h"
#include "user/messages.h"

typedef int(CALLBACK* BFFCALLBACK)(HWND dialog, UINT message, LPARAM lParam, LPARAM data);

typedef struct _browseinfoW {
  HWND hwndOwner;
  PCIDLIST_ABSOLUTE pidlRoot;  // must be NULL: the browser starts at the desktop
  LPWSTR pszDisplayName;       // MAX_PATH characters: the chosen folder's name
  LPCWSTR lpszTitle;
  UINT ulFlags;
  BFFCALLBACK lpfn;
  LPARAM lParam;  // the callback's data
  int iImage;
} BROWSEINFOW, *PBROWSEINFOW, *LPBROWSEINFOW;

#define BIF_RETURNONLYFSDIRS 0x00000001
#define BIF_DONTGOBELOWDOMAIN 0x00000002
#define BIF_STATUSTEXT 0x00000004
#define BIF_EDITBOX 0x00000010
#define BIF_VALIDATE 0x00000020
#define BIF_NEWDIALOGSTYLE 0x00000040
#define BIF_USENEWUI (BIF_NEWDIALOGSTYLE | BIF_EDITBOX)
#define BIF_NONEWFOLDERBUTTON 0x00000200

// Callback messages.
#define BFFM_INITIALIZED 1
#define BFFM_SELCHANGED 2

// Messages to the browser: wParam TRUE with a path in lParam, FALSE with an
// item identifier list.
#define BFFM_SETSELECTIONW (WM_USER + 103)

extern "C" {
// The chosen folder's list (free it with CoTaskMemFree or ILFree); NULL when
// the user cancels, and when the browser cannot start (ERROR_NOT_SUPPORTED
// for a root list, ERROR_INVALID_PARAMETER for no BROWSEINFOW).
PELKO_API PIDLIST_ABSOLUTE WINAPI SHBrowseForFolderW(LPBROWSEINFOW info);
}

#define SHBrowseForFolder SHBrowseForFolderW
#define BROWSEINFO BROWSEINFOW

// What the policy sees: the browser once its callback has initialised it.
struct PelkoBrowseFolderRecord {
  HWND owner;
  HWND dialog;
  std::u16string title;
  UINT flags;
  std::u16string selection;  // Windows path; empty when nothing is selected
};

struct PelkoBrowseFolderAnswer {
  bool ok = false;
  std::u16string folder;  // with ok: the folder chosen, empty for the selection
};

typedef std::function<PelkoBrowseFolderAnswer(const PelkoBrowseFolderRecord& browser)> PelkoBrowseFolderPolicy;
// NULL restores the default: the window on a display a person sees, else cancel.
PELKO_API void PelkoSetBrowseFolderPolicy(PelkoBrowseFolderPolicy policy);
