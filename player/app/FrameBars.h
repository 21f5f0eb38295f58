// The frame's bitmaps and the drawing of its bars and side borders from them.
#pragma once

#include <windows.h>

#include <functional>

#include "FrameMetrics.h"
#include "gdi/unique_gdi_object.h"

struct FrameBitmaps {
  UniqueGdiObject<HBITMAP> topLeft;
  UniqueGdiObject<HBITMAP> topMiddle;
  UniqueGdiObject<HBITMAP> topRight;
  UniqueGdiObject<HBITMAP> bottomLeft;   // the compact bar's left piece in that kind
  UniqueGdiObject<HBITMAP> bottomMiddle;
  UniqueGdiObject<HBITMAP> bottomRight;
  UniqueGdiObject<HBITMAP> innerLeft;
  UniqueGdiObject<HBITMAP> innerMiddle;
  UniqueGdiObject<HBITMAP> innerRight;
  UniqueGdiObject<HBITMAP> leftBorder;
  UniqueGdiObject<HBITMAP> rightBorder;
  UniqueGdiObject<HBITMAP> strip;

  // The bars can be drawn: the title bar's and the control bar's pieces exist.
  bool Loaded() const;
};

// Loads the title bar, the inner plate's ends and the side borders.
void LoadTopAndSideBitmaps(FrameBitmaps& bitmaps, HDC dc);
// Loads the control bar's pieces for the kind (the compact bar for kind 0).
void LoadBottomBitmapsFor(FrameBitmaps& bitmaps, int kind, HDC dc);
// The metrics the loaded bitmaps give; the stated ones for a missing piece.
FrameMetrics MetricsOf(const FrameBitmaps& bitmaps, int kind);

// Draws the bars of a width x height client into dc: the title bar and the
// control bar (with its inner plate when there is room) for kinds 1-3, the
// single bar for the compact kind.
void DrawFrameBarPieces(HDC dc, int kind, int width, int height, const FrameMetrics& metrics,
                        const FrameBitmaps& bitmaps);
// Draws the side borders and the channel-list strip between the bars.
void DrawSideBorderPieces(HDC dc, int width, int height, bool docked, const FrameMetrics& metrics,
                          const FrameBitmaps& bitmaps);

// Paints the frame onto dc through a client-sized memory bitmap: the bars,
// then paintControls's drawing into the memory DC (the controls that sit on
// the bars), then the title and control bars (kinds 1-3) or the whole bar
// (compact) copied to dc in one piece each. False when the bars are not
// loaded or no memory bitmap can be made.
bool PaintFrameBars(HDC dc, int kind, int width, int height, const FrameMetrics& metrics, const FrameBitmaps& bitmaps,
                    const std::function<void(HDC memory)>& paintControls);
