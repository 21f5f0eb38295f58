// Path operations of the play list, the file page and the data folders.
#pragma once

#include <afx.h>

// The text after the last backslash; the whole text when there is none.
CString GetFileNameOfPath(const WCHAR* path);
// The long form of an existing path; empty for NULL or a missing path.
CString GetLongPath(const WCHAR* path);
// Creates the folder with every missing parent; failures are ignored.
void CreateDirectoryPath(CString path);
// <My Documents>\Pelko\, created when missing; "c:\" when there is no documents folder.
CString GetDataFolder();
// Orders the paths by file name, case-insensitively.
void SortPathList(CStringList* list, BOOL descending);
int CompareFileNameAsc(const void* a, const void* b);
int CompareFileNameDesc(const void* a, const void* b);
// Takes the newest entry out of the open/save dialogs' history (all types and its own type).
void RemoveNewestOpenSaveMRU();
