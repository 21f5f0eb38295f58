// The one test of an address the player may hand to the system's opener:
// the update check's download page and the iEPG sites.
#pragma once

#include <afx.h>

// An absolute http:// or https:// address with a host, holding no blank or
// control character; anything else (files, programs, other schemes) is not opened.
bool IsWebAddress(const CString& address);
