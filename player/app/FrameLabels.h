// The frame's two scrolling texts as the main window and the full-screen
// panel make them: the station-and-title text on the control bar (station or
// file name, then the programme title in bold) and the no-picture text over
// the picture area of a live channel without picture.
#pragma once

#include <afxwin.h>

#include <memory>

#include "FrameBars.h"
#include "SkinScrollStatic.h"

// Made hidden, as children of parent, in their colours and fonts.
std::unique_ptr<CSkinScrollStatic> CreateStationTitleLabel(CWnd* parent);
std::unique_ptr<CSkinScrollStatic> CreateNoPictureLabel(CWnd* parent);

// After the layout placed the station-and-title label (of the main window
// or the full-screen panel): where it fits and there are bars to lie on, its
// ground becomes the bars of a width x height client of the kind as they are
// painted under it, and it shows with its strips built for its new size;
// elsewhere it hides.
void PlaceStationTitleLabel(CSkinScrollStatic* label, bool fits, int kind, int width, int height,
                            const FrameMetrics& metrics, const FrameBitmaps* bitmaps);
