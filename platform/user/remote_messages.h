// Messages to windows of other processes of the same user, over the peer's socket.
#pragma once

#include <string>

#include "base/wintypes.h"

// Whether a message may cross to another process: its parameters must be
// plain values (WM_COPYDATA is copied by the layer).
bool PelkoMessageCrossesProcesses(UINT message);
// A window names the messages it takes from other processes; any other is
// refused with ERROR_ACCESS_DENIED before a handler sees it. A window that
// named nothing takes every message that crosses. FALSE for no such window
// of this process.
PELKO_API BOOL PelkoTakeRemoteMessages(HWND hwnd, const UINT* messages, int count);
// Whether a window of this process takes a message from another process.
bool PelkoWindowTakesRemoteMessage(HWND hwnd, UINT message);
// Posts to another process's window, giving up after 5 s of the layer's
// clock; false with the error set on failure.
bool PelkoRemotePost(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Sends and waits for the answer: connecting, writing and reading all end
// within `timeoutMs` (INFINITE allowed) on the layer's clock.
bool PelkoRemoteSend(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT timeoutMs, LRESULT& result);
// Starts this process's listener once (idempotent); false, reported when the
// socket path is too long, when no socket could be made.
bool PelkoStartMessageListener();
// The socket path a process listens on.
std::string PelkoProcessSocketPath(int pid);
