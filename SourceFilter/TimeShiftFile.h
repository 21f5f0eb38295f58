// The time-shift ring file as one filter's own. Each player names its ring
// with a number of its own (its process id), and the filter holding a ring
// keeps a lock on it for as long as it is open: another player of the user,
// whatever its runtime folder, neither empties nor reuses a ring held so.
#pragma once

#include <cstdio>
#include <string>

// Opens or makes the file at `path`, locks it for this open alone and only
// then empties it. Null when it cannot be taken, with the file untouched
// while another open (of this process or another) holds it; the thread's
// last error then says why (ERROR_LOCK_VIOLATION for a ring held so,
// ERROR_NOT_SUPPORTED where no lock can be taken).
FILE* TakeTimeShiftFile(const std::u16string& path);

// Deletes the rings beside `path` named as it is but for their number that
// no one holds: those of players that died. `path` itself is left.
void RemoveAbandonedRings(const std::u16string& path);
