// Attribute values of markup tags.
#pragma once

#include "base/wintypes.h"

// Reads the attribute value that starts after the separators at from (blanks,
// commas, semicolons, colons, equals signs, quotes) into value, which holds
// capacity characters with its NUL. A quoted value ends at a quote or '>', an
// unquoted one at '>', a blank, a comma, a semicolon, a colon or a quote. A
// value that does not fit is refused: value is left empty. Returns the index
// in from of the character that stopped the reading.
int ScanTagValue(WCHAR* value, int capacity, const WCHAR* from);
