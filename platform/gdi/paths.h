// Paths: the outlines of what is drawn between BeginPath and EndPath, read
// back with GetPath. Text adds the outlines of its glyphs (integer device
// coordinates, cubic Béziers); lines and polygons add their figures.
#pragma once

#include "base/wintypes.h"

// Point kinds of GetPath; PT_CLOSEFIGURE marks the last point of a closed figure.
#define PT_CLOSEFIGURE 0x01
#define PT_LINETO 0x02
#define PT_BEZIERTO 0x04
#define PT_MOVETO 0x06

#ifndef ERROR_CAN_NOT_COMPLETE
#define ERROR_CAN_NOT_COMPLETE 1003L
#endif

extern "C" {
// Opens a path bracket, discarding any earlier path of the DC.
PELKO_API BOOL WINAPI BeginPath(HDC dc);
// Closes the bracket; the path stays for GetPath. FALSE without an open bracket.
PELKO_API BOOL WINAPI EndPath(HDC dc);
// Closes the figure being drawn in an open bracket.
PELKO_API BOOL WINAPI CloseFigure(HDC dc);
// Closes any bracket and discards the path.
PELKO_API BOOL WINAPI AbortPath(HDC dc);
// The points of the closed path: with size 0 their number, else the number
// copied (-1 when size is too small or there is no closed path).
PELKO_API int WINAPI GetPath(HDC dc, LPPOINT points, LPBYTE types, int size);
}
