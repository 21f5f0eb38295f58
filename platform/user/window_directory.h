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
// else /tmp/pelko-<uid>; created 0700. Empty when it cannot be made.
std::string PelkoRuntimeFolder();
