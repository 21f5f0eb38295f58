// Comparing what a test painted with its reviewed picture, a golden PNG.
// PELKO_UPDATE_GOLDEN=1 has the tests write their goldens anew instead; look
// at every one that changed before it is kept.
#pragma once

#include <windows.h>

#include <string>

#include "png_picture.h"

bool UpdatingGoldens();

// At most `allowed` pixels of the picture may have a channel more than
// tolerance off the golden; `shown` names where the picture was left for a look.
void ExpectLikeGolden(const PngPicture& picture, const std::string& golden, const std::string& shown,
                      int tolerance = 0, int allowed = 0);

// A top-level window's picture, saved at `shown`, against the golden pixel for
// pixel; when updating, the picture is saved as the golden.
void ExpectWindowLikeGolden(HWND topLevel, const std::string& golden, const std::string& shown);
