// Cutting caption markup into display lines.
#pragma once

#include <string>
#include <vector>

#include "base/wintypes.h"

inline constexpr size_t kMaxDisplayLineLength = 1023;

// Appends the display lines of markup to lines, each still in markup form
// (font and img tags kept, breaks, entities and other tags resolved). With
// newlineBreaks, CR and LF end a line; otherwise they become one blank. A
// display line holds at most kMaxDisplayLineLength characters: the excess is
// dropped, a tag only ever whole.
void SplitMarkupLines(const WCHAR* markup, std::vector<std::u16string>& lines, bool newlineBreaks);
