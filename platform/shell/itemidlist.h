// Item identifier lists: the shell's names of folders. The layer's lists name
// file-system folders only, each by its Windows path, in one item.
#pragma once

#include <string>

#include "base/wintypes.h"

#pragma pack(push, 1)
typedef struct _SHITEMID {
  USHORT cb;  // bytes of the item, cb included
  BYTE abID[1];
} SHITEMID;

typedef struct _ITEMIDLIST {
  SHITEMID mkid;  // items follow one another; an item with cb 0 ends the list
} ITEMIDLIST;
#pragma pack(pop)

typedef ITEMIDLIST* LPITEMIDLIST;
typedef const ITEMIDLIST* LPCITEMIDLIST;
typedef ITEMIDLIST* PIDLIST_ABSOLUTE;
typedef const ITEMIDLIST* PCIDLIST_ABSOLUTE;

extern "C" {
// The path (MAX_PATH characters) of a file-system item; FALSE with an empty
// path for NULL, for a list that names no file-system item and for a path
// that does not fit.
PELKO_API BOOL WINAPI SHGetPathFromIDListW(PCIDLIST_ABSOLUTE list, LPWSTR path);
// Frees a list the shell allocated (CoTaskMemFree).
PELKO_API void WINAPI ILFree(LPITEMIDLIST list);
}

// A list naming the folder at a Windows path, allocated with CoTaskMemAlloc;
// NULL when memory is short or the path is too long for one item.
PELKO_API PIDLIST_ABSOLUTE PelkoFolderIDList(const std::u16string& path);
// The path a list of the layer names; false for any other list.
PELKO_API bool PelkoPathOfIDList(PCIDLIST_ABSOLUTE list, std::u16string& path);

#define SHGetPathFromIDList SHGetPathFromIDListW
