// Caption text drawn with GDI: the outline by repeating the text at small
// offsets in the outline colour and font, then the body.
#pragma once

#include "base/wintypes.h"
#include "gdi/gdi.h"

// Number of outline passes of an outline type: none for -1, the wide outline
// of 25 offsets for 1, the narrow one of 10 for any other.
int OutlinePassCount(int outlineType);
// run moved by entry index of the outline offset table.
void OutlineOffsetRect(RECT* result, int index, const RECT* run);
// The outline passes of one run, in outlineFont and outlineColour; the device
// context's font and text colour are restored.
void DrawTextOutline(int outlineType, HDC dc, const RECT* run, const WCHAR* text, int length, HFONT outlineFont,
                     COLORREF outlineColour);
// One run: laid out in run (its right and bottom edges are set), outlined,
// then drawn at run's top-left corner in the current font and colour.
void DrawOutlinedText(RECT* run, HDC dc, int length, const WCHAR* text, HFONT outlineFont, COLORREF outlineColour,
                      int outlineType);
