// Small utilities of the server: trimming, the error report and recursive
// folder creation (single-byte paths).
#pragma once

#include <windows.h>

// Removes spaces at both ends in place; the new length (0 for null).
int TrimSpaces(char* text);

// Formats a report of the last error at `sourceFile`:`line` for the trace,
// which keeps nothing; -1.
int ReportLastError(const char* sourceFile, int line);

// Creates `path` and every missing parent: 0 on success (also for a drive
// root or a folder that exists), 2 when a missing folder has no parent to
// cut to, else the error of the last creation.
DWORD CreateFolderPath(const char* path);
