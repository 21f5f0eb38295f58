// Where a snapshot goes: a sub-folder per station or file inside the capture
// folder, and numbered files that never overwrite an earlier snapshot.
#pragma once

#include <afx.h>

// captureFolder (with or without its closing "\") joined with the
// file-name-safe form of the picture's title.
CString CaptureFolderFor(const CString& captureFolder, const CString& safeTitle);
// "folder\title_NNN.bmp", three digits at least.
CString CaptureFilePath(const CString& folder, const CString& safeTitle, int number);
// The first number from `from` on whose file cannot be opened for reading.
int FreeCaptureNumber(const CString& folder, const CString& safeTitle, int from);
