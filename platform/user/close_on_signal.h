// Ctrl+C in the terminal, or a polite kill, closes a program's main window as
// its close button does, so the program saves what it keeps on closing.
#pragma once

#include "base/wintypes.h"

// Blocks SIGINT and SIGTERM in the calling thread and in the threads it
// starts from now on (call it first in main) and waits for them on a thread
// of its own. Each signal posts WM_CLOSE to the window set below; with no
// window set, the program ends at once with the shell's status for the signal.
PELKO_API void PelkoCloseWindowOnTermSignals();
// The window the signals close; NULL for none.
PELKO_API void PelkoSetTermSignalWindow(HWND window);

// How a request to close the window set above went.
enum class PelkoCloseAsked {
  kPosted,
  // No window was ever set: the program has not come that far.
  kNoWindowYet,
  // The window was set and is gone or unset: its close is under way.
  kClosing,
};
// Posts WM_CLOSE to the window set above, as the signals do; also for other
// ends of the program that come from outside (the X server gone).
PELKO_API PelkoCloseAsked PelkoAskTermSignalWindowToClose();
