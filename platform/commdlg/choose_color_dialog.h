// The colour dialog as a window of the layer, for a display a person sees:
// the 48 basic colours, the 16 custom ones, the colour chosen with its red,
// green and blue values, and a button that adds it to the custom colours.
#pragma once

#include "commdlg/choose_color.h"

// Runs the window modally over the record's owner and answers what was chosen.
PELKO_API PelkoChooseColorAnswer PelkoRunChooseColorDialog(const PelkoChooseColorRecord& record);

// The control ids of the window, for tests that drive it. The two grids are
// windows of their own, eight colours a row; a click on one chooses it.
#define PELKO_CCD_BASIC 1101
#define PELKO_CCD_CUSTOM 1102
#define PELKO_CCD_CURRENT 1103
#define PELKO_CCD_RED 1104
#define PELKO_CCD_GREEN 1105
#define PELKO_CCD_BLUE 1106
#define PELKO_CCD_ADD 1107
