// The texts of the update information file "Pelko.ini" an outside updater
// leaves in the program folder, and the settings that postpone the question.
#pragma once

#include <afx.h>

#include "WebAddress.h"

struct VersionNumbers {
  int part[4] = {0, 0, 0, 0};
};

// "a.b.c.d"; parts that are not there count as 0.
VersionNumbers ParseOfferedVersion(const CString& text);
// Compared part by part, the first part first.
bool IsNewerVersion(const VersionNumbers& offered, const VersionNumbers& own);

// The question waits until 00:00 of the stored date ("%Y%m%d"); a text that
// names no date postpones nothing.
bool IsUpdatePostponed(const CString& dateText, const SYSTEMTIME& now);

// The text as one command-line argument; empty when it cannot be one.
CString AsOneArgument(const CString& text);
