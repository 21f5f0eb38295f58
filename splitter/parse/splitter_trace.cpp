/*
 * The body is empty, but callers still evaluate their arguments.
 */
#include "parse/splitter_trace.h"

void SplitterTrace(const char*, ...) {}
