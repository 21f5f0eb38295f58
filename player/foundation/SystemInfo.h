// Versions of the system and its DirectX, and GUID comparison by pointer.
#pragma once

#include <windows.h>

int GetOSMajorVersion();
// (minor << 8) | revision of the installed DirectX "a.b.c.d"; 0 when none is recorded.
int GetDirectXVersion();
BOOL IsEqualGUID(const GUID* a, const GUID* b);
