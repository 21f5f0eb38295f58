// The directory of top-level windows shared by the user's processes: each
// process publishes its own in the runtime folder; FindWindow reads them all.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "base/wintypes.h"

struct PelkoPublishedWindow {
  HWND hwnd = nullptr;
  pid_t pid = 0;
  DWORD threadId = 0;
  std::u16string className;
  std::u16string title;
};

// Top-level windows of other live processes of the user.
std::vector<PelkoPublishedWindow> PelkoReadOtherProcessesWindows();
// One window of another process, when its process still publishes it.
bool PelkoFindRemoteWindow(HWND hwnd, PelkoPublishedWindow& out);
// The folder of sockets, window lists and name locks: $XDG_RUNTIME_DIR/pelko,
// else ${TMPDIR:-/tmp}/pelko-<uid>, else $XDG_CACHE_HOME/pelko/runtime; the
// first that is this user's own, 0700, and shallow enough for the socket
// paths made in it. Empty (reported) when none is.
std::string PelkoRuntimeFolder();
