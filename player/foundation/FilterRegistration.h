// Registering a filter server with our regsvr32 when its class cannot be created.
#pragma once

#include <windows.h>

// Runs "regsvr32.exe /s" on the module and waits for it; TRUE when it exits with 0.
BOOL RunRegsvr32Silent(const WCHAR* path);
// Registers the module of that bare file name from the installation folder
// ("Install_Dir" of the profile root); FALSE when it is not there.
BOOL RegisterFilterFile(const WCHAR* fileName);
