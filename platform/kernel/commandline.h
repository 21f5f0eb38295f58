// Windows command lines: splitting a parameter string and quoting arguments.
#pragma once

#include <string>
#include <vector>

// Splits with the Windows rules: blanks separate; double quotes group;
// 2n backslashes before a quote give n and the quote groups; 2n+1 give n and
// a literal quote; other backslashes are literal; "" inside quotes is a quote.
std::vector<std::u16string> PelkoSplitCommandLine(const std::u16string& line);
// Quotes an argument when it needs it, so that splitting gives it back.
std::u16string PelkoQuoteArgument(const std::u16string& argument);
