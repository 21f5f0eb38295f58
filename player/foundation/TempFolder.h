// The temporary folder and temporary file names in it.
#pragma once

#include <windows.h>

// new[] path of the temporary folder (the caller frees it); "c:\" when the
// system names none; a copy of the fallback when the folder is on a CD-ROM.
WCHAR* GetTempFolder(const WCHAR* fallback);
// A new empty file in GetTempFolder(fallback) with that prefix; its name in out (MAX_PATH).
BOOL MakeTempFileName(WCHAR* out, const WCHAR* prefix, const WCHAR* fallback);
