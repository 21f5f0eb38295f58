// Which frame of a skinned button's strip shows, and drawing it: frames side
// by side from the left, 0 normal, 1 pressed, 2 hover, 3 disabled or latched.
#pragma once

#include <windows.h>

// 1 when pressed; else 3 when disabled or latched; else 2 when hovered;
// else 0; never past the strip's last frame.
int SkinButtonFrameIndex(bool pressed, bool disabled, BOOL latched, BOOL hover, int frames);

// Draws frame `index` of the strip at (0, 0) of dc; key colour pixels leave
// dc as it was (key 0: the frame is copied whole). Nothing without a strip.
void DrawSkinButtonFrame(HDC dc, HBITMAP strip, int frames, int index, COLORREF key);
