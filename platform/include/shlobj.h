// The shell's folders and folder browser: include this where the system's
// code would include <shlobj.h>.
#pragma once

#include "paths/knownfolders.h"
#include "shell/shell.h"
