// What the skinned controls share for panel snapshots: a control painted
// into its parent's picture at its own place.
#pragma once

#include <afxwin.h>

#include <functional>

// paint draws the control's client area into a memory picture of its size,
// compatible with parentDC; place is that area in the parent's client
// coordinates. The picture then lands at place, without its transparent-
// coloured pixels when transparent is not 0.
void PaintIntoParent(CWnd& control, CDC& parentDC, COLORREF transparent,
                     const std::function<void(CDC& memory, const CRect& place)>& paint);
