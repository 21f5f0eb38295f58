// The iEPG site list file (iepg.ini): section "Pelko" key "numofsite", and
// sections "site0", "site1", ... with "title" and "url". It is written as
// UTF-16 into a new file that then replaces the old one, so a failed save
// leaves the old list whole.
#pragma once

#include <afx.h>

#include <vector>

#include "WebAddress.h"

struct IepgSite {
  CString title;
  CString url;
};

// The sites of the file; none when it is missing. A count that names more
// sites than the file has sections is cut to the sections there are.
std::vector<IepgSite> ReadIepgSites(LPCWSTR path);
// FALSE when the file could not be written; the old file is then unchanged.
BOOL WriteIepgSites(LPCWSTR path, const std::vector<IepgSite>& sites);
