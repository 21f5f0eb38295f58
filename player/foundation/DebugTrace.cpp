/*
 * Takes the format and its arguments and drops them unread.
 */
#include "DebugTrace.h"

void DebugTrace(const WCHAR*, ...) {}
