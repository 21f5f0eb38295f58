// The splitter's trace sink. Diagnostic texts are formatted by their callers
// for readability of the code but go nowhere.
#pragma once

void SplitterTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));
