// The open-file dialog's answer as paths: one full path, or a folder
// followed by the names chosen in it.
#pragma once

#include <afx.h>
#include <afxtempl.h>

// The paths in the order chosen. A folder's trailing backslash (a drive's
// root) is not doubled.
void PathsOfOpenFileAnswer(const WCHAR* buffer, CStringList& paths);
