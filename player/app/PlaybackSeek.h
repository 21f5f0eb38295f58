// Where the jump commands seek to, in 100 ns units.
#pragma once

#include <afx.h>

// 3 s before the end; the start for a medium shorter than that.
LONGLONG SeekToEndPosition(LONGLONG duration);
