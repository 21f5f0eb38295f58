// Messages to windows of other processes of the same user, over the peer's socket.
#pragma once

#include <string>

#include "base/wintypes.h"

// Whether a message may cross to another process: its parameters must be
// plain values (WM_COPYDATA is copied by the layer).
bool PelkoMessageCrossesProcesses(UINT message);
// Posts to another process's window; false with the error set on failure.
bool PelkoRemotePost(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Sends and waits up to `timeoutMs` (INFINITE allowed) on the layer's clock.
bool PelkoRemoteSend(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT timeoutMs, LRESULT& result);
// Starts this process's listener once (idempotent); false when no socket could be made.
bool PelkoStartMessageListener();
// The socket path a process listens on.
std::string PelkoProcessSocketPath(int pid);
