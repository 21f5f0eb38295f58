// Splitting a text at any of a set of delimiter characters, with a bound on
// the number of parts and on each part's length: it reads outside input.
#pragma once

#include <string>
#include <vector>

#include <windows.h>

// The non-empty parts of text between delimiters, at most maxParts of them,
// each cut to at most maxLength characters.
std::vector<std::u16string> SplitTokens(const WCHAR* text, const WCHAR* delimiters, size_t maxParts,
                                        size_t maxLength);
