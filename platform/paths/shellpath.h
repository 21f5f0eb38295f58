// The shell's path helpers, on Windows paths ("\" separators, drive letters),
// in place on buffers of MAX_PATH characters as on Windows. Only the
// existence checks look at the file system, through the path mapping.
#pragma once

#include "base/wintypes.h"


extern "C" {
PELKO_API BOOL WINAPI PathFileExistsW(LPCWSTR path);
// FILE_ATTRIBUTE_DIRECTORY (0x10) for a folder, else FALSE.
PELKO_API BOOL WINAPI PathIsDirectoryW(LPCWSTR path);
PELKO_API BOOL WINAPI PathIsRelativeW(LPCWSTR path);

// Joins more to path with one backslash between (leading backslashes of more
// are skipped) and removes "." and ".."; FALSE when the result would not fit.
PELKO_API BOOL WINAPI PathAppendW(LPWSTR path, LPCWSTR more);
// dest = folder joined with file; an absolute file replaces the folder, a
// file starting with "\" goes below the folder's drive. NULL when it does not fit.
PELKO_API LPWSTR WINAPI PathCombineW(LPWSTR dest, LPCWSTR folder, LPCWSTR file);
// Removes "." and ".." names; ".." never climbs above the root.
PELKO_API BOOL WINAPI PathCanonicalizeW(LPWSTR dest, LPCWSTR path);

// The file name part: after the last "\" that is followed by more ("C:\a\b" gives "b").
PELKO_API LPWSTR WINAPI PathFindFileNameW(LPCWSTR path);
// The last "." of the file name part, or the terminator when it has none.
PELKO_API LPWSTR WINAPI PathFindExtensionW(LPCWSTR path);
PELKO_API void WINAPI PathRemoveExtensionW(LPWSTR path);
// ext includes its dot; FALSE when the result would not fit.
PELKO_API BOOL WINAPI PathRenameExtensionW(LPWSTR path, LPCWSTR ext);
// "C:\a\b.txt" becomes "C:\a", "C:\a.txt" becomes "C:\"; TRUE when something was removed.
PELKO_API BOOL WINAPI PathRemoveFileSpecW(LPWSTR path);
PELKO_API void WINAPI PathStripPathW(LPWSTR path);
// The terminator after the added (or present) backslash; NULL when it does not fit.
PELKO_API LPWSTR WINAPI PathAddBackslashW(LPWSTR path);
// Removes one trailing backslash unless it ends a root ("C:\", "\"); points at
// the terminator when one was removed, else at the last character.
PELKO_API LPWSTR WINAPI PathRemoveBackslashW(LPWSTR path);
// Puts the path in double quotes when it holds a space; TRUE when it did.
PELKO_API BOOL WINAPI PathQuoteSpacesW(LPWSTR path);
}

#define PathFileExists PathFileExistsW
#define PathIsDirectory PathIsDirectoryW
#define PathIsRelative PathIsRelativeW
#define PathAppend PathAppendW
#define PathCombine PathCombineW
#define PathCanonicalize PathCanonicalizeW
#define PathFindFileName PathFindFileNameW
#define PathFindExtension PathFindExtensionW
#define PathRemoveExtension PathRemoveExtensionW
#define PathRenameExtension PathRenameExtensionW
#define PathRemoveFileSpec PathRemoveFileSpecW
#define PathStripPath PathStripPathW
#define PathAddBackslash PathAddBackslashW
#define PathRemoveBackslash PathRemoveBackslashW
#define PathQuoteSpaces PathQuoteSpacesW
