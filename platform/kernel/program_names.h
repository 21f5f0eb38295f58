// Programs by their Windows names: a name ending in ".exe" stands for the
// built program without it (a bare name in the program folder). ShellExecute
// and CreateProcess start what this finds.
#pragma once

#include "base/wintypes.h"

// TRUE when a program exists under this name, so that a check before a start
// looks where the start will.
PELKO_API BOOL PelkoProgramExists(LPCWSTR name);
